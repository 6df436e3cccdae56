// The file endpoint over real HTTP: a file goes up and down as it is, the module's guards, a
// client that stops reading a large download holds back no write of the same database, and large
// uploads hold back no read while they write.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

using namespace std::chrono_literals;

class FileEndpoint : public ServerProcessWithDatabase {
protected:
    void SetUp() override {
        ServerProcessWithDatabase::SetUp();
        if (HasFatalFailure()) return;
        Uid = Connect();
        ASSERT_FALSE(Uid.empty());
        Files = Root / "Data" / "Demo" / "Files";
        fs::create_directories(Files);
    }

    // A request to /file/ with the session and, for PUT, the body; the whole answer as received.
    // announced: a body of that length is announced and none sent, for answers from the header alone.
    std::string Raw(const std::string& method, const std::string& target, const std::string& body = "",
                    size_t announced = 0) {
        const int client = test::Connect(Port);
        if (client < 0) return "";
        timeval timeout{30, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                              (Uid.empty() ? "" : "Authorization: Uid " + Uid + "\r\n");
        if (method == "PUT")
            request += "Content-Length: " + std::to_string(announced ? announced : body.size()) + "\r\n";
        request += "\r\n" + (announced ? std::string() : body);
        std::string answer;
        if (::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            for (ssize_t got; (got = ::recv(client, buffer, sizeof(buffer), 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(got));
        }
        ::close(client);
        return answer;
    }

    std::string Uid;
    fs::path Files;
};

TEST_F(FileEndpoint, UploadAndDownloadKeepTheBytes) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
    const std::string put = Raw("PUT", "/file/?File=data/blob.bin", bytes);
    EXPECT_EQ(put.substr(0, put.find("\r\n")), "HTTP/1.1 200 OK") << put;
    EXPECT_NE(put.find("Content-Length: 0\r\n"), std::string::npos) << put;

    const std::string get = Raw("GET", "/file/?File=data%2Fblob.bin");
    ASSERT_EQ(get.substr(0, get.find("\r\n")), "HTTP/1.1 200 OK") << get.substr(0, 300);
    EXPECT_NE(get.find("Content-Type: application/octet-stream\r\n"), std::string::npos);
    EXPECT_NE(get.find("Content-Length: 300000\r\n"), std::string::npos);
    EXPECT_TRUE(get.substr(get.find("\r\n\r\n") + 4) == bytes);

    const std::string head = Raw("HEAD", "/file/?File=data/blob.bin");
    EXPECT_NE(head.find("Content-Length: 300000\r\n"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;

    const std::string missing = Raw("GET", "/file/?File=data/none.bin");
    EXPECT_EQ(missing.substr(0, missing.find("\r\n")), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(missing.ends_with("\r\n\r\nError: File not found.\r\nFile=data/none.bin")) << missing;
}

TEST_F(FileEndpoint, ModuleGuards) {
    const std::string post = Raw("POST", "/file/?File=a");
    EXPECT_EQ(post.substr(0, post.find("\r\n")), "HTTP/1.1 405 Method Not Allowed");
    EXPECT_NE(post.find("Allow: GET, HEAD, PUT\r\n"), std::string::npos) << post;
    const std::string deep = Raw("GET", "/file/a/b?File=a");
    EXPECT_EQ(deep.substr(0, deep.find("\r\n")), "HTTP/1.1 404 Not Found");

    // An upload that names no live session is refused without its body being read, and one that
    // names none at all may carry no more than an anonymous request.
    const size_t large = 2 << 20;
    const std::string live = Uid;
    Uid = std::string(64, 'A');
    const std::string stranger = Raw("PUT", "/file/?File=a", "", large);
    Uid = "";
    const std::string anonymous = Raw("PUT", "/file/?File=a", "", large);
    Uid = live;
    EXPECT_TRUE(stranger.ends_with("\r\n\r\nError: Not connected.")) << stranger.substr(0, 300);
    EXPECT_EQ(anonymous.substr(0, anonymous.find("\r\n")), "HTTP/1.1 413 Payload Too Large") << anonymous;
    EXPECT_FALSE(fs::exists(Files / "a"));
}

// The client asks for a file far larger than the socket buffers and then reads nothing: its answer
// stalls half-way, and a write of the same database must be answered all the same.
TEST_F(FileEndpoint, AStalledDownloadHoldsBackNoWrite) {
    const std::pair<std::string, std::string> steps[] = {
        {"Create%20Dimension", "Dimension=Customer"},
        {"Create%20Items", "Dimension=Customer\nItem=C1"},
        {"Create%20Table", "Table=Sales\nDimension=Customer\nDouble=Amount"},
    };
    for (const auto& [command, body] : steps) {
        const TResponse answer = Send(Port, "POST", "/api/" + command, "Uid=" + Uid + "\n" + body);
        ASSERT_EQ(answer.StatusLine, "HTTP/1.1 200 OK") << command << "\n" << answer.Body;
    }
    {
        std::ofstream big(Files / "big.bin", std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 256; ++i) big << block;
    }
    const int stalled = test::Connect(Port);
    ASSERT_GE(stalled, 0);
    const int small = 4096;
    ::setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    const std::string request =
        "GET /file/?File=big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Uid " + Uid + "\r\n\r\n";
    ASSERT_EQ(::send(stalled, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // The answer has begun: the download has passed its checks and is sending.
    char first[16];
    ASSERT_GT(::recv(stalled, first, sizeof(first), 0), 0);
    std::this_thread::sleep_for(300ms);

    const auto asked = std::chrono::steady_clock::now();
    const TResponse write = Send(Port, "POST", "/api/Set%20Record",
                                 "Uid=" + Uid + "\nTable=Sales\nItem=[Customer].[C1]\nValue=[Amount].[5]");
    const auto took = std::chrono::steady_clock::now() - asked;
    ::close(stalled);
    EXPECT_EQ(write.StatusLine, "HTTP/1.1 200 OK") << write.Body;
    // Loose: a download under the lock would hold the write until the client's timeout.
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// Three uploads of 250 MB at once: each body is written and synced before the database's lock is
// taken, so a read command of the same database is answered at once all the while.
TEST_F(FileEndpoint, LargeUploadsHoldBackNoRead) {
    const std::string body(size_t{250} << 20, 'u');
    std::atomic<int> running{3};
    std::vector<std::string> answers(3);
    std::vector<std::thread> uploads;
    for (int i = 0; i < 3; ++i)
        uploads.emplace_back([&, i] {
            answers[i] = Raw("PUT", "/file/?File=big" + std::to_string(i) + ".bin", body);
            --running;
        });
    std::chrono::steady_clock::duration slowest{};
    int reads = 0;
    while (running > 0) {
        const auto asked = std::chrono::steady_clock::now();
        const TResponse shown = Send(Port, "POST", "/api/Show%20Variables", "Uid=" + Uid);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - asked);
        EXPECT_EQ(shown.StatusLine, "HTTP/1.1 200 OK") << shown.Body;
        ++reads;
        std::this_thread::sleep_for(20ms);
    }
    for (std::thread& upload : uploads) upload.join();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i].substr(0, answers[i].find("\r\n")), "HTTP/1.1 200 OK") << answers[i].substr(0, 300);
        EXPECT_EQ(fs::file_size(Files / ("big" + std::to_string(i) + ".bin")), body.size());
    }
    EXPECT_GT(reads, 0);
    // Loose: under the lock, the uploads' writes and syncs one after another held reads for seconds.
    EXPECT_LT(slowest, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms";
}

}  // namespace
}  // namespace molvex::test
