// What a large request costs the server before anything has trusted it: the peak resident memory of
// the server process while it answers bodies of twenty megabytes, with and without a session.
#include <cstdlib>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

constexpr size_t kBodyBytes = 20 * 1024 * 1024;

// A value of /proc/<pid>/status in kilobytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKilobytes(pid_t pid, const std::string& key) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// One POST with headers of its own; the answer is read to the end of the connection.
TResponse Post(uint16_t port, const std::string& path, const std::string& headers, const std::string& body) {
    TResponse response;
    const int client = Connect(port);
    if (client < 0) return response;
    timeval timeout{60, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(client, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(client, buffer, sizeof(buffer), 0)) > 0;)
        answer.append(buffer, static_cast<size_t>(got));
    ::close(client);
    response.StatusLine = answer.substr(0, answer.find("\r\n"));
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd != std::string::npos) response.Body = answer.substr(headEnd + 4);
    return response;
}

// A body of lines of the same text, to about kBodyBytes.
std::string Lines(const std::string& start, const std::string& line) {
    std::string body = start;
    body.reserve(kBodyBytes + line.size() + 2);
    while (body.size() < kBodyBytes) body += line + "\r\n";
    return body;
}

class RequestFront : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        // The sanitizer of the test build keeps freed blocks in quarantine; its default would count
        // a quarter gigabyte of memory the server has given back.
        const char* options = std::getenv("ASAN_OPTIONS");
        FAsanOptions = options ? options : "";
        FHadAsanOptions = options != nullptr;
        ::setenv("ASAN_OPTIONS", (FAsanOptions + (FAsanOptions.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(),
                 1);
        // The control file's cap reaches the request front; a tenth of the default keeps the run of
        // a body under the cap short.
        std::ofstream(Root / "Control.txt", std::ios::app) << "[Built-In Server]\nBuiltInMaxRequestLines=100000\n";
        ServerProcessWithDatabase::BeforeStart();
    }
    void TearDown() override {
        if (FHadAsanOptions)
            ::setenv("ASAN_OPTIONS", FAsanOptions.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
        ServerProcessWithDatabase::TearDown();
    }

    // The growth of the server's peak resident memory, in bytes, while it answers one request. The
    // peak is reset first where the system allows it, so each request is measured on its own.
    long PeakGrowth(const std::string& path, const std::string& headers, const std::string& body, TResponse& answer) {
        std::ofstream("/proc/" + std::to_string(Pid) + "/clear_refs") << "5";
        const long before = StatusKilobytes(Pid, "VmHWM");
        answer = Post(Port, path, headers, body);
        const long after = StatusKilobytes(Pid, "VmHWM");
        EXPECT_GT(before, 0);
        return (after - before) * 1024;
    }

private:
    std::string FAsanOptions;
    bool FHadAsanOptions = false;
};

// The requests go from the cheapest to the dearest: memory a request has given back stays with the
// process and would hide what a later, smaller one takes.
TEST_F(RequestFront, LargeBodiesCostAFewTimesTheirSizeAtMost) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const std::string text = "Content-Type: text/plain\r\n";
    TResponse answer;

    // Beyond the cap: counted on the raw bytes and refused, never split.
    const std::string shortLines = Lines("", "A=1");
    const long refused = PeakGrowth("/api/Test", text, shortLines, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("\"Error: Too many parameter lines.\",\"Lines=4194304\",\"Limit=100000\""),
              std::string::npos)
        << answer.Body.substr(0, 300);
    EXPECT_LT(refused, static_cast<long>(10 * kBodyBytes));

    // Within the cap, a header session that names none is refused before the body is split.
    const std::string comments = Lines("Do=2\r\n", "Comment=" + std::string(200, 'c'));
    const long notConnected = PeakGrowth("/api/Test", text + "Authorization: Uid nobody\r\n", comments, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("Not connected."), std::string::npos) << answer.Body.substr(0, 300);
    EXPECT_LT(notConnected, static_cast<long>(4 * kBodyBytes));

    // A JSON body that would flatten into more lines than the cap: reading stops there.
    std::string json = "[";
    for (int i = 0; i < 200000; ++i) json += "1,";
    json += "1]";
    const long jsonRefused = PeakGrowth("/api/Test", "Content-Type: application/json\r\n", json, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("\"Error: Too many parameter lines.\",\"Lines=100001\",\"Limit=100000\""),
              std::string::npos)
        << answer.Body.substr(0, 300);
    EXPECT_LT(jsonRefused, static_cast<long>(10 * kBodyBytes));
    const TResponse rpc = Post(Port, "/rpc/", "Content-Type: application/json\r\n",
                               R"({"jsonrpc": "2.0", "id": 9, "method": "Test", "params": )" + json + "}");
    EXPECT_EQ(rpc.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(rpc.Body.find(R"("id":9,"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request.","data":)"
                            R"(["Error: Too many parameter lines.","Lines=100001","Limit=100000"])"),
              std::string::npos)
        << rpc.Body.substr(0, 300);

    // The session in the body: the lines are split and run, at a few times the body's size.
    const long run = PeakGrowth("/api/Test", text, "Uid=" + uid + "\r\n" + comments, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 200 OK") << answer.Body.substr(0, 300);
    EXPECT_NE(answer.Body.find("[\"Do2\"]"), std::string::npos) << answer.Body.substr(0, 300);
    EXPECT_LT(run, static_cast<long>(10 * kBodyBytes));
}

}  // namespace
}  // namespace molvex::test
