// The engine's guards against clients that hold on to the server, as the control file sets them:
// the request deadline, the share of connections of one client address, answers delayed without a
// request thread, bodies of a transfer coding the engine cannot delimit, and answers their clients
// do not read.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "api/process/RawClient.h"
#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

std::string Post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: text/plain\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// One request thread, one second per request and eight connections per client address.
class EngineProcess : public ServerProcess {
protected:
    void BeforeStart() override {
        std::ofstream(Root / "Control.txt", std::ios::app)
            << "[Data Service]\nBuiltInThreadPool=1\nBuiltInRequestSeconds=1\nBuiltInMaxConnectionsPerIp=8\n";
    }
};

TEST_F(EngineProcess, ASlowClientIsCutOffAtTheRequestDeadlineWhileOthersAreServed) {
    TRawClient slow(Port);
    ASSERT_TRUE(slow.Send("POST /api/Ping HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n"));
    const auto start = TClock::now();
    bool othersServed = false, cut = false;
    // A byte every 200 ms renews no timer: the request had one second from its first byte.
    while (!cut && TClock::now() - start < 10s) {
        cut = slow.Closed(200ms) || !slow.Send("x");
        if (!othersServed) othersServed = Send(Port, "POST", "/api/Ping", "").StatusLine == "HTTP/1.1 200 OK";
    }
    EXPECT_TRUE(cut);
    EXPECT_GE(TClock::now() - start, 900ms);
    EXPECT_LT(TClock::now() - start, 5s);
    EXPECT_TRUE(othersServed);
}

TEST_F(EngineProcess, OneClientAddressHoldsAtMostItsShareOfConnections) {
    // The fixture's probes of the port have ended on the server's side too.
    std::this_thread::sleep_for(200ms);
    std::vector<std::unique_ptr<TRawClient>> held;
    for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<TRawClient>(Port));
    TRawClient refused(Port);
    ASSERT_TRUE(refused.Connected());
    EXPECT_TRUE(refused.Closed(2s));
    for (const auto& client : held) EXPECT_FALSE(client->Closed(0ms));

    // Another client address is served meanwhile.
    TRawClient other(Port, "127.0.0.2");
    ASSERT_TRUE(other.Connected());
    ASSERT_TRUE(other.Send(Post("/api/Ping", "")));
    EXPECT_EQ(StatusLine(other.ReadToEnd()), "HTTP/1.1 200 OK");

    // A freed place is the address's again.
    held.front().reset();
    bool served = false;
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        TRawClient next(Port);
        served = next.Send(Post("/api/Ping", "")) && StatusLine(next.ReadToEnd()) == "HTTP/1.1 200 OK";
        if (!served) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(served);
}

// Pings and failed logons are answered late, but the one request thread serves others meanwhile:
// a request sent after them is answered before any of them.
TEST_F(EngineProcess, DelayedAnswersHoldNoRequestThread) {
    std::array<std::unique_ptr<TRawClient>, 6> delayed;
    std::array<TClock::time_point, 6> sent;
    for (size_t i = 0; i < delayed.size(); ++i) {
        delayed[i] = std::make_unique<TRawClient>(Port);
        sent[i] = TClock::now();
        ASSERT_TRUE(delayed[i]->Send(i % 2 == 0 ? Post("/api/Ping", "")
                                                : Post("/api/Connect", "Database=None\nUser=Admin\nPassword=x")));
    }
    EXPECT_EQ(Send(Port, "GET", "/api/Ping", "").StatusLine, "HTTP/1.1 405 Method Not Allowed");
    for (const auto& client : delayed) EXPECT_FALSE(client->Readable(0ms));

    for (size_t i = 0; i < delayed.size(); ++i) {
        const std::string answer = delayed[i]->ReadToEnd();
        EXPECT_GE(TClock::now() - sent[i], 100ms);
        EXPECT_EQ(StatusLine(answer), i % 2 == 0 ? "HTTP/1.1 200 OK" : "HTTP/1.1 400 Bad Request") << answer;
    }
}

TEST_F(EngineProcess, ABodyOfAnotherCodingThanChunkedIsRefused) {
    TRawClient client(Port);
    ASSERT_TRUE(
        client.Send("POST /api/Ping HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: xchunked\r\n\r\n"
                    "POST /api/Connect HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"));
    const std::string answer = client.ReadToEnd();
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 400 Bad Request");
    // One answer: the body's bytes never ran as a request.
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
}

// The default hundred request threads, the web port with a large file, and room for a thousand
// connections from one address.
class IdleReaders : public ServerProcess {
protected:
    static constexpr size_t kLargeFile = 8 << 20;

    void BeforeStart() override {
        // The server inherits the test's limit of open files.
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 4096) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        WebPortNumber = FreePort();
        fs::create_directory(Root / "web");
        std::ofstream(Root / "web" / "large.bin", std::ios::binary) << std::string(kLargeFile, 'w');
        std::ofstream(Root / "Control.txt", std::ios::app)
            << "[Web Service]\nWebService=True\nWebServicePort=" << WebPortNumber
            << "\nWebServiceDirectory=" << (Root / "web").string() << "\n[Data Service]\nBuiltInMaxConnections=4000\n";
    }

    // Whether every client has begun to get its answer within the wait.
    static bool AllAnswering(const std::vector<std::unique_ptr<TRawClient>>& clients, std::chrono::seconds wait) {
        const auto deadline = TClock::now() + wait;
        for (const auto& client : clients) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            if (!client->Readable(std::max(left, 0ms))) return false;
        }
        return true;
    }

    uint16_t WebPortNumber = 0;

private:
    const TSmallQuarantine FQuarantine;
};

// More clients than request threads ask for a large file and never read it: a request on the data
// port is still answered at once, and a client that reads at last gets its file whole.
TEST_F(IdleReaders, ClientsThatDoNotReadHoldNoRequestThread) {
    constexpr int kIdle = 110;
    const std::string get = "GET /large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::vector<std::unique_ptr<TRawClient>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<TRawClient>(WebPortNumber, "127.0.0.1", true));
        ASSERT_TRUE(idle.back()->Connected());
        ASSERT_TRUE(idle.back()->Send(get));
    }
    EXPECT_TRUE(AllAnswering(idle, 10s));

    TRawClient probe(Port);
    const auto start = TClock::now();
    ASSERT_TRUE(probe.Send(Post("/api/Ping", "")));
    const bool answered = probe.Readable(5s);
    const auto waited = TClock::now() - start;
    ASSERT_TRUE(answered);
    EXPECT_LT(waited, 1s);
    EXPECT_EQ(StatusLine(probe.ReadToEnd()), "HTTP/1.1 200 OK");

    const std::string answer = idle.back()->ReadToEnd();
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    const size_t headEnd = answer.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    EXPECT_EQ(answer.size() - headEnd - 4, kLargeFile);
    EXPECT_EQ(answer.find_first_not_of('w', headEnd + 4), std::string::npos);
}

// The OpenRPC document of rpc.discover (about half a megabyte) is held back a little for each
// client; the held answers of a thousand clients that do not read share the one cached document, so
// the server grows by far less than a thousand copies of it.
TEST_F(IdleReaders, HeldDiscoveryAnswersShareTheCachedDocument) {
    const std::string body = R"({"jsonrpc":"2.0","method":"rpc.discover","id":1})";
    const std::string discover =
        "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    TRawClient reader(Port);
    ASSERT_TRUE(reader.Send(discover));
    const std::string whole = reader.ReadToEnd();
    ASSERT_EQ(StatusLine(whole), "HTTP/1.1 200 OK");
    ASSERT_GT(whole.size(), 400u * 1024);

    const long before = StatusKilobytes(Pid, "VmRSS");
    ASSERT_GT(before, 0);
    constexpr int kIdle = 1000;
    std::vector<std::unique_ptr<TRawClient>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<TRawClient>(Port, "127.0.0.1", true));
        ASSERT_TRUE(idle.back()->Connected()) << i;
        ASSERT_TRUE(idle.back()->Send(discover)) << i;
    }
    ASSERT_TRUE(AllAnswering(idle, 30s));
    const long after = StatusKilobytes(Pid, "VmRSS");
    EXPECT_LT(after - before, 100 * 1024) << before << " kB before, " << after << " kB after";

    EXPECT_EQ(idle.front()->ReadToEnd(), whole);
}

}  // namespace
}  // namespace molvex::test
