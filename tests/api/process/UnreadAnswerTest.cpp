// Large answers that their clients read late or never, as the control file bounds them: two at once
// from one client address both go out whole and keep their sessions, and many unread ones from many
// addresses keep the server within its bound of answer bytes waiting.

#include <memory>
#include <string_view>

#include "api/process/RawClient.h"
#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

using namespace std::chrono_literals;

std::string Post(const std::string& command, const std::string& uid, const std::string& body) {
    return "POST /api/" + command + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Uid " + uid +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string StatusOf(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// A server whose database has the text Big: six lines of a megabyte each, so that "Get Text"
// answers about six megabytes.
class UnreadAnswers : public ServerProcessWithDatabase {
protected:
    static constexpr size_t kLines = 6;
    static constexpr size_t kLineLength = 1 << 20;

    void BeforeStart() override {
        ServerProcessWithDatabase::BeforeStart();
        std::ofstream(Root / "Control.txt", std::ios::app) << "[Data Service]\n" << Settings() << "\n";
    }
    // The control file lines of the test.
    virtual std::string Settings() const = 0;

    // Makes the text Big; the session that made it.
    std::string MakeText() {
        const std::string uid = Connect();
        TRawClient client(Port, "127.0.0.1");
        EXPECT_TRUE(client.Send(Post("Create%20Text", uid, "Text=Big")));
        EXPECT_EQ(StatusOf(client.ReadToEnd()), "HTTP/1.1 200 OK");
        std::string lines = "Text=Big";
        for (size_t i = 0; i < kLines; ++i) lines += "\nLine=" + std::string(kLineLength, static_cast<char>('a' + i));
        TRawClient writer(Port, "127.0.0.1");
        EXPECT_TRUE(writer.Send(Post("Set%20Text", uid, lines)));
        EXPECT_EQ(StatusOf(writer.ReadToEnd()), "HTTP/1.1 200 OK");
        return uid;
    }

    // Whether the answer is the whole text.
    static bool WholeText(const std::string& answer) {
        if (StatusOf(answer) != "HTTP/1.1 200 OK" || answer.size() < kLines * kLineLength) return false;
        for (size_t i = 0; i < kLines; ++i)
            if (answer.find("\"" + std::string(kLineLength, static_cast<char>('a' + i)) + "\"") == std::string::npos)
                return false;
        return true;
    }

    // Whether the session still answers a command that needs it.
    bool SessionKept(const std::string& uid, const char* source) {
        TRawClient client(Port, source);
        return client.Send(Post("Show%20Text", uid, "Text=Big")) &&
               client.ReadToEnd().find("\"records\":[[\"Big\"") != std::string::npos;
    }

private:
    const TSmallQuarantine FQuarantine;
};

// One client address may hold a megabyte of answers waiting.
class UnreadAnswersOfOneAddress : public UnreadAnswers {
protected:
    std::string Settings() const override { return "BuiltInMaxUnreadMegabytesPerIp=1"; }
};

// Two users behind one address ask for the text at once; the first reads only after the second
// has its answer. Both answers go out whole, and both sessions go on.
TEST_F(UnreadAnswersOfOneAddress, TwoLargeAnswersAtOnceGoOutWholeAndKeepTheirSessions) {
    const std::string first = MakeText();
    const std::string second = Connect();
    TRawClient late(Port, "127.0.0.1", true);
    ASSERT_TRUE(late.Send(Post("Get%20Text", first, "Text=Big")));
    ASSERT_TRUE(late.Readable(30s));

    TRawClient reader(Port, "127.0.0.1");
    ASSERT_TRUE(reader.Send(Post("Get%20Text", second, "Text=Big")));
    EXPECT_TRUE(WholeText(reader.ReadToEnd()));
    EXPECT_TRUE(WholeText(late.ReadToEnd()));
    EXPECT_TRUE(SessionKept(first, "127.0.0.1"));
    EXPECT_TRUE(SessionKept(second, "127.0.0.1"));
}

// The answers of all clients together may hold twelve megabytes waiting, two texts; a session
// may be used from any address.
class UnreadAnswersOfManyAddresses : public UnreadAnswers {
protected:
    std::string Settings() const override { return "BuiltInMaxUnreadMegabytes=12\nDynamicClientIp=True"; }
};

// Clients on 32 addresses each ask for the text and do not read it: the server's memory grows by
// about its bound rather than by 32 answers (nearly 200 MB), the answers it has no room for are
// answered 503, the session stays, and a held answer still goes out whole.
TEST_F(UnreadAnswersOfManyAddresses, TheServerHoldsAtMostItsBoundOfUnreadAnswers) {
    const std::string uid = MakeText();
    {
        TRawClient warm(Port, "127.0.0.1");
        ASSERT_TRUE(warm.Send(Post("Get%20Text", uid, "Text=Big")));
        ASSERT_TRUE(WholeText(warm.ReadToEnd()));
    }
    const long before = StatusKilobytes(Pid, "VmRSS");
    ASSERT_GT(before, 0);
    constexpr int kClients = 32;
    std::vector<std::unique_ptr<TRawClient>> unread;
    for (int i = 0; i < kClients; ++i) {
        const std::string source = "127.0.2." + std::to_string(i + 1);
        unread.push_back(std::make_unique<TRawClient>(Port, source.c_str(), true));
        ASSERT_TRUE(unread.back()->Send(Post("Get%20Text", uid, "Text=Big"))) << i;
    }
    int held = 0, refused = 0;
    for (const auto& client : unread) {
        ASSERT_TRUE(client->Readable(60s));
        const std::string status = client->StatusLine();
        held += status == "HTTP/1.1 200 OK";
        refused += status == "HTTP/1.1 503 Service Unavailable";
    }
    const long after = StatusKilobytes(Pid, "VmRSS");
    // Loose: the bound of 12 MB, what the sanitizer keeps of freed memory, and room besides.
    EXPECT_LT(after - before, 80 * 1024) << before << " kB before, " << after << " kB after";
    EXPECT_EQ(held + refused, kClients);
    EXPECT_GE(held, 1);
    EXPECT_GE(refused, kClients - 4);
    EXPECT_TRUE(SessionKept(uid, "127.0.0.1"));
    for (const auto& client : unread)
        if (client->StatusLine() == "HTTP/1.1 200 OK") {
            EXPECT_TRUE(WholeText(client->ReadToEnd()));
            break;
        }
}

}  // namespace
}  // namespace molvex::test
