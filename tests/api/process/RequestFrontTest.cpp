// What a large request costs the server before anything has trusted it: the peak resident memory of
// the server process while it answers bodies of twenty megabytes, with and without a session.
#include <algorithm>
#include <cstdlib>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

constexpr size_t kBodyBytes = 20 * 1024 * 1024;

void SplitAnswer(const std::string& answer, TResponse& response) {
    const size_t lineEnd = answer.find("\r\n");
    const size_t headEnd = answer.find("\r\n\r\n");
    response.StatusLine = answer.substr(0, lineEnd);
    if (headEnd == std::string::npos) return;
    response.Head = answer.substr(lineEnd + 2, headEnd - lineEnd);
    response.Body = answer.substr(headEnd + 4);
}

// A header's value in the header lines of an answer; empty when it is not there.
std::string HeaderValue(const std::string& head, const std::string& name) {
    const size_t at = head.find(name + ": ");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 2;
    return head.substr(from, head.find("\r\n", from) - from);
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
    SplitAnswer(answer, response);
    return response;
}

// Sends the header of a POST that announces a body of `length` bytes, and waits up to ten seconds
// for the answer, with none of the body sent. Then, with sendBody, sends the body, as far as the
// server takes it.
TResponse AnswerBeforeBody(uint16_t port, const std::string& path, const std::string& headers, size_t length,
                           bool sendBody = true) {
    TResponse response;
    const int client = Connect(port);
    if (client < 0) return response;
    timeval timeout{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    const std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                             "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    std::string answer;
    if (::send(client, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
        char buffer[4096];
        for (ssize_t got; (got = ::recv(client, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(got));
        const std::string chunk(1024 * 1024, 'x');
        for (size_t sent = 0; sendBody && sent < length;) {
            const ssize_t n = ::send(client, chunk.data(), std::min(chunk.size(), length - sent), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }
    ::close(client);
    SplitAnswer(answer, response);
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
        // The control file's cap reaches the request front; a tenth of the default keeps the run of
        // a body under the cap short.
        std::ofstream(Root / "Control.txt", std::ios::app) << "[Built-In Server]\nBuiltInMaxRequestLines=100000\n";
        ServerProcessWithDatabase::BeforeStart();
    }
    // The growth of the server's peak resident memory, in bytes, while it answers one request. The
    // peak is reset first where the system allows it, so each request is measured on its own.
    long PeakGrowth(const std::string& path, const std::string& headers, const std::string& body, TResponse& answer) {
        return PeakGrowthOf([&] { answer = Post(Port, path, headers, body); });
    }
    template <typename TSend>
    long PeakGrowthOf(TSend&& send) {
        std::ofstream("/proc/" + std::to_string(Pid) + "/clear_refs") << "5";
        const long before = StatusKilobytes(Pid, "VmHWM");
        send();
        const long after = StatusKilobytes(Pid, "VmHWM");
        EXPECT_GT(before, 0);
        return (after - before) * 1024;
    }

private:
    const TSmallQuarantine FQuarantine;
};

// The requests go from the cheapest to the dearest: memory a request has given back stays with the
// process and would hide what a later, smaller one takes.
TEST_F(RequestFront, LargeBodiesCostAFewTimesTheirSizeAtMost) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const std::string text = "Content-Type: text/plain\r\n";
    TResponse answer;

    // Beyond the cap: counted on the raw bytes and refused, never split.
    const std::string session = "Authorization: Uid " + uid + "\r\n";
    const std::string shortLines = Lines("", "A=1");
    const long refused = PeakGrowth("/api/Test", text + session, shortLines, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("\"Error: Too many parameter lines.\",\"Lines=4194304\",\"Limit=100000\""),
              std::string::npos)
        << answer.Body.substr(0, 300);
    EXPECT_LT(refused, static_cast<long>(10 * kBodyBytes));

    // Within the cap, a header session that names none is refused before the body is read.
    const std::string comments = Lines("Do=2\r\n", "Comment=" + std::string(200, 'c'));
    const long notConnected = PeakGrowth("/api/Test", text + "Authorization: Uid nobody\r\n", comments, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("Not connected."), std::string::npos) << answer.Body.substr(0, 300);
    EXPECT_LT(notConnected, static_cast<long>(4 * kBodyBytes));

    // A JSON body that would flatten into more lines than the cap: reading stops there.
    std::string json = "[";
    for (int i = 0; i < 200000; ++i) json += "1,";
    json += "1]";
    const long jsonRefused = PeakGrowth("/api/Test", "Content-Type: application/json\r\n" + session, json, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("\"Error: Too many parameter lines.\",\"Lines=100001\",\"Limit=100000\""),
              std::string::npos)
        << answer.Body.substr(0, 300);
    EXPECT_LT(jsonRefused, static_cast<long>(10 * kBodyBytes));
    const TResponse rpc = Post(Port, "/rpc/", "Content-Type: application/json\r\n" + session,
                               R"({"jsonrpc": "2.0", "id": 9, "method": "Test", "params": )" + json + "}");
    EXPECT_EQ(rpc.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(rpc.Body.find(R"("id":9,"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request.","data":)"
                            R"(["Error: Too many parameter lines.","Lines=100001","Limit=100000"])"),
              std::string::npos)
        << rpc.Body.substr(0, 300);

    // With its session: the lines are split and run, at a few times the body's size.
    const long run = PeakGrowth("/api/Test", text + session, comments, answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 200 OK") << answer.Body.substr(0, 300);
    EXPECT_NE(answer.Body.find("[\"Do2\"]"), std::string::npos) << answer.Body.substr(0, 300);
    EXPECT_LT(run, static_cast<long>(10 * kBodyBytes));
}

// What the server takes from a request that no session vouches for: one that names a session that
// does not exist is answered before a byte of its body is read, and one that names none may send
// DataServiceMaxAnonymousBody bytes (1 MB here) at most, refused 413 unread beyond.
TEST_F(RequestFront, ARequestNoSessionVouchesForIsAnsweredBeforeItsBodyIsRead) {
    constexpr size_t kLarge = 250 * 1024 * 1024;
    const std::string text = "Content-Type: text/plain\r\n";
    TResponse answer;
    const long bogus = PeakGrowthOf(
        [&] { answer = AnswerBeforeBody(Port, "/api/Test", text + "Authorization: Uid nobody\r\n", kLarge); });
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("\"Error: Not connected.\""), std::string::npos) << answer.Body;
    EXPECT_EQ(HeaderValue(answer.Head, "Connection"), "close") << answer.Head;
    // Loose: the body sent after the answer is read and dropped while the connection closes, and
    // the sanitizer's quarantine keeps some of what that costs.
    EXPECT_LT(bogus, static_cast<long>(kLarge / 3));

    // A session cookie and CSRF header that make the key of no session are no better.
    answer = AnswerBeforeBody(Port, "/api/Show%20Dimensions",
                              text + "Cookie: MolvexServer_Demo=abc\r\nX-CSRF-Token: def\r\n", kLarge, false);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(answer.Body.find("\"Error: Not connected.\""), std::string::npos) << answer.Body;

    struct TCase {
        const char* Title;
        std::string Path, Headers;
    } anonymous[] = {
        {"no session", "/api/Connect", text},
        {"no such session, a command that needs none", "/api/Connect", text + "Authorization: Uid nobody\r\n"},
        {"no such session, JSON-RPC names its command in the body", "/rpc/",
         "Content-Type: application/json\r\nAuthorization: Uid nobody\r\n"},
    };
    for (const TCase& c : anonymous) {
        SCOPED_TRACE(c.Title);
        for (const size_t length : {kLarge, static_cast<size_t>(1024 * 1024 + 1)}) {
            answer = AnswerBeforeBody(Port, c.Path, c.Headers, length, false);
            EXPECT_EQ(answer.StatusLine, "HTTP/1.1 413 Payload Too Large") << length;
        }
    }
    // Up to the limit the request is read and answered as always.
    std::string body = "Database=Demo\r\nUser=Admin\r\nPassword=secret\r\n#";
    body.resize(1024 * 1024, 'c');
    const TResponse connect = Post(Port, "/api/Connect", text, body);
    EXPECT_EQ(connect.StatusLine, "HTTP/1.1 200 OK") << connect.Body.substr(0, 300);
}

// A session cookie vouches for a request as the header does: a large body is read and run.
TEST_F(RequestFront, ASessionCookieVouchesForALargeBody) {
    const TResponse connect = Post(Port, "/api/Connect", "Content-Type: text/plain\r\n",
                                   "Database=Demo\nUser=Admin\nPassword=secret\nSetCookie=True");
    ASSERT_EQ(connect.StatusLine, "HTTP/1.1 200 OK") << connect.Body;
    const std::string cookie = HeaderValue(connect.Head, "Set-Cookie");
    const std::string csrf = HeaderValue(connect.Head, "CSRF-Token");
    ASSERT_FALSE(csrf.empty()) << connect.Head;
    const std::string headers = "Content-Type: text/plain\r\nCookie: " + cookie.substr(0, cookie.find(';')) +
                                "\r\nX-CSRF-Token: " + csrf + "\r\n";
    const std::string body = Lines("Do=2\r\n", "# " + std::string(2000, 'c'));
    const TResponse test = Post(Port, "/api/Test", headers, body);
    EXPECT_EQ(test.StatusLine, "HTTP/1.1 200 OK") << test.Body.substr(0, 300);
    EXPECT_NE(test.Body.find("[\"Do2\"]"), std::string::npos) << test.Body.substr(0, 300);

    // The body cannot vouch for itself: a session given in it alone is not seen before the body is.
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const TResponse inBody = Post(Port, "/api/Test", "Content-Type: text/plain\r\n", "Uid=" + uid + "\r\n" + body);
    EXPECT_EQ(inBody.StatusLine, "HTTP/1.1 413 Payload Too Large");
}

// An unknown command reads no parameter, so the texts of its body are never converted: a body of
// one long JSON string costs the server about its own size, whichever endpoint names the command.
TEST_F(RequestFront, AnUnknownCommandsBodyIsNotConverted) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const std::string headers = "Content-Type: application/json\r\nAuthorization: Uid " + uid + "\r\n";
    const std::string text(kBodyBytes, 'x');
    TResponse answer;
    const long rest = PeakGrowth("/api/Nothing", headers, R"({"A": ")" + text + R"("})", answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 404 Not Found");
    EXPECT_NE(answer.Body.find("Unknown command"), std::string::npos) << answer.Body.substr(0, 300);
    EXPECT_LT(rest, static_cast<long>(2 * kBodyBytes));

    const long rpc =
        PeakGrowth("/rpc/", headers,
                   R"({"jsonrpc": "2.0", "id": 1, "method": "Nothing", "params": {"A": ")" + text + R"("}})", answer);
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(answer.Body.find("-32601"), std::string::npos) << answer.Body.substr(0, 300);
    EXPECT_LT(rpc, static_cast<long>(2 * kBodyBytes));
}

}  // namespace
}  // namespace molvex::test
