#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/UtilString.h"
#include "server/HttpEngine.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

using namespace std::chrono_literals;

std::string Utf8(const TString& text) { return StrToUtf8(text); }

// ---- A small blocking HTTP client over a real socket, plain or TLS ----------------------------

struct TResponse {
    int Status = 0;
    std::string Reason;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    std::string Header(std::string_view name) const {
        for (const auto& [key, value] : Headers)
            if (strcasecmp(key.c_str(), std::string(name).c_str()) == 0) return value;
        return {};
    }
    int HeaderCount(std::string_view name) const {
        int count = 0;
        for (const auto& [key, value] : Headers) count += strcasecmp(key.c_str(), std::string(name).c_str()) == 0;
        return count;
    }
};

// source: the client's own address, when not the system's choice; receiveBuffer: the socket's
// receive buffer, when not the system's (set before connecting, so the window offered stays small,
// with the segments of a real network rather than loopback's 64 kB, on which the server's send
// buffer would grow to take megabytes).
int ConnectTo(uint16_t port, const char* source = nullptr, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) {
        const int segment = 1460;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof(segment));
    }
    if (source != nullptr) {
        sockaddr_in own{};
        own.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &own.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(own)) != 0) {
            ::close(fd);
            return -1;
        }
    }
    // Only a guard against a hanging server; no test depends on it.
    const timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class TClient {
public:
    explicit TClient(uint16_t port, SSL_CTX* tls = nullptr, const char* source = nullptr, int receiveBuffer = 0)
        : FFd(ConnectTo(port, source, receiveBuffer)) {
        if (FFd < 0 || tls == nullptr) return;
        FSsl = SSL_new(tls);
        SSL_set_fd(FSsl, FFd);
        ERR_clear_error();
        if (SSL_connect(FSsl) != 1) {
            FHandshakeError = ERR_peek_last_error();
            SSL_free(FSsl);
            FSsl = nullptr;
            FHandshakeFailed = true;
        }
    }
    ~TClient() { Close(); }
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    bool Connected() const { return FFd >= 0 && !FHandshakeFailed; }
    unsigned long HandshakeError() const { return FHandshakeError; }
    // A read that waits longer fails.
    void LimitReads(std::chrono::seconds limit) {
        const timeval value{static_cast<time_t>(limit.count()), 0};
        ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value));
    }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = FSsl ? SSL_write(FSsl, bytes.data(), static_cast<int>(bytes.size()))
                                      : ::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // One response; false when the stream ends or fails before it is complete.
    bool Read(TResponse& response, bool head = false) {
        response = TResponse();
        size_t end;
        while ((end = FBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!Fill()) return false;
        const std::string block = FBuffer.substr(0, end + 2);
        FBuffer.erase(0, end + 4);
        size_t lineEnd = block.find("\r\n");
        const std::string statusLine = block.substr(0, lineEnd);
        if (statusLine.rfind("HTTP/1.", 0) != 0 || statusLine.size() < 12) return false;
        response.Status = std::stoi(statusLine.substr(9, 3));
        response.Reason = statusLine.size() > 13 ? statusLine.substr(13) : std::string();
        for (size_t start = lineEnd + 2; start < block.size(); start = lineEnd + 2) {
            lineEnd = block.find("\r\n", start);
            const std::string line = block.substr(start, lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) return false;
            const size_t valueStart = line.find_first_not_of(' ', colon + 1);
            response.Headers.emplace_back(line.substr(0, colon),
                                          valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        if (head || response.Status < 200 || response.Status == 204 || response.Status == 304) return true;
        const std::string length = response.Header("Content-Length");
        if (length.empty()) {
            while (Fill()) {
            }
            response.Body = std::move(FBuffer);
            FBuffer.clear();
            return true;
        }
        const size_t size = std::stoul(length);
        while (FBuffer.size() < size)
            if (!Fill()) return false;
        response.Body = FBuffer.substr(0, size);
        FBuffer.erase(0, size);
        return true;
    }

    bool Request(std::string_view bytes, TResponse& response, bool head = false) {
        return Send(bytes) && Read(response, head);
    }

    // Whether the server has sent something (or closed) within the wait, without reading it.
    bool Arrived(std::chrono::milliseconds wait) {
        pollfd target{FFd, POLLIN, 0};
        return !FBuffer.empty() || ::poll(&target, 1, static_cast<int>(wait.count())) > 0;
    }

    // Whether the server has closed the connection with nothing more to read.
    bool AtEnd() { return FBuffer.empty() && !Fill(); }
    // The same without waiting: false while the connection is open and quiet.
    bool ClosedNow() {
        char byte;
        const ssize_t got = ::recv(FFd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // With reset, the peer sees a reset instead of an orderly close.
    void Close(bool reset = false) {
        if (FSsl) {
            if (!reset) SSL_shutdown(FSsl);
            SSL_free(FSsl);
            FSsl = nullptr;
        }
        if (FFd >= 0) {
            if (reset) {
                const linger hard{1, 0};
                ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
            }
            ::close(FFd);
            FFd = -1;
        }
    }

private:
    bool Fill() {
        if (FFd < 0) return false;
        char chunk[16384];
        const ssize_t got = FSsl ? SSL_read(FSsl, chunk, sizeof(chunk)) : ::recv(FFd, chunk, sizeof(chunk), 0);
        if (got <= 0) return false;
        FBuffer.append(chunk, static_cast<size_t>(got));
        return true;
    }

    int FFd = -1;
    SSL* FSsl = nullptr;
    bool FHandshakeFailed = false;
    unsigned long FHandshakeError = 0;
    std::string FBuffer;
};

std::string Get(std::string_view path, std::string_view extra = "") {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: localhost\r\n" + std::string(extra) + "\r\n";
}

std::string Post(std::string_view path, std::string_view body, std::string_view extra = "") {
    return "POST " + std::string(path) +
           " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extra) + "\r\n" + std::string(body);
}

// A file of `size` bytes whose every byte tells its position, for an answer that must carry a
// range of it unchanged.
std::string FileBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Answers the part of the file that the path names as "/<offset>/<length>".
TRequestHandler FileHandler(const std::string& fileName) {
    return [fileName](THttpServerContext& context) {
        const std::string path = context.RequestPath();
        const size_t slash = path.find('/', 1);
        const uint64_t offset = std::stoull(path.substr(1, slash - 1));
        const uint64_t length = std::stoull(path.substr(slash + 1));
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        context.SendFileResponse("application/octet-stream", fd, offset, length);
        ::close(fd);
    };
}

// A receive buffer so small that a client that does not read leaves the answer in the server.
constexpr int kSmallReceiveBuffer = 4096;
constexpr size_t kLargeAnswer = 16 << 20;

// Answers larger than the socket buffers: at "/copy" a text of the handler's own, which the engine
// must copy to keep; at "/shared" a shared text, held back a little; at "/file" a file. Every other
// path gets itself as text. It notes the outcome of each large answer once the handler returns.
class TLargeAnswers {
public:
    explicit TLargeAnswers(const std::filesystem::path& dir)
        : FCopy(FileBytes(kLargeAnswer)),
          FShared(std::make_shared<const std::string>(std::string(kLargeAnswer, 's'))),
          FFileName((dir / "large.bin").string()) {
        std::FILE* file = std::fopen(FFileName.c_str(), "wb");
        std::fwrite(FCopy.data(), 1, FCopy.size(), file);
        std::fclose(file);
    }

    // What each path's answer carries.
    const std::string& Body(std::string_view path) const { return path == "/shared" ? *FShared : FCopy; }

    TRequestHandler Handler() {
        return [this](THttpServerContext& context) {
            const std::string path = context.RequestPath();
            bool sent = false;
            if (path == "/copy") {
                sent = context.SendResponse("application/octet-stream", std::string(FCopy));
            } else if (path == "/shared") {
                context.DelayResponse(10ms);
                sent = context.SendSharedResponse("text/plain", {FShared, nullptr});
            } else if (path == "/file") {
                const int fd = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
                sent = context.SendFileResponse("application/octet-stream", fd, 0, FCopy.size());
                ::close(fd);
            } else {
                context.SendResponse("text/plain", path);
                return;
            }
            std::lock_guard lock(FMutex);
            FOutcomes.push_back(sent);
            FChanged.notify_all();
        };
    }

    // Whether that many large answers have been handed over within a few seconds.
    bool WaitForAnswers(size_t count) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, 5s, [&] { return FOutcomes.size() >= count; });
    }
    std::vector<bool> Outcomes() {
        std::lock_guard lock(FMutex);
        return FOutcomes;
    }

private:
    const std::string FCopy;
    const std::shared_ptr<const std::string> FShared;
    const std::string FFileName;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<bool> FOutcomes;
};

// With one worker, clients that do not read a copied text, a shared one or a file leave it free:
// each request's handler returns at once, the next client is served meanwhile, and each answer
// arrives whole once its client reads, on a connection that goes on.
void ExpectClientsThatDoNotReadHoldNoWorker(uint16_t port, SSL_CTX* tls, TLargeAnswers& answers) {
    const std::vector<std::string> paths = {"/copy", "/shared", "/file"};
    std::vector<std::unique_ptr<TClient>> idle;
    for (const std::string& path : paths) {
        idle.push_back(std::make_unique<TClient>(port, tls, nullptr, kSmallReceiveBuffer));
        ASSERT_TRUE(idle.back()->Connected());
        ASSERT_TRUE(idle.back()->Send(Get(path)));
        ASSERT_TRUE(answers.WaitForAnswers(idle.size())) << path << ": the worker is still writing";
    }
    TClient probe(port, tls);
    probe.LimitReads(5s);
    TResponse response;
    ASSERT_TRUE(probe.Request(Get("/probe"), response));
    EXPECT_EQ(response.Body, "/probe");
    ASSERT_TRUE(probe.Request("HEAD /shared HTTP/1.1\r\nHost: localhost\r\n\r\n", response, true));
    EXPECT_EQ(response.Header("Content-Length"), std::to_string(kLargeAnswer));
    for (size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(idle[i]->Read(response)) << paths[i];
        EXPECT_TRUE(response.Body == answers.Body(paths[i])) << paths[i];
        ASSERT_TRUE(idle[i]->Request(Get("/after"), response)) << paths[i];
        EXPECT_EQ(response.Body, "/after");
    }
    EXPECT_EQ(answers.Outcomes(), std::vector<bool>(paths.size() + 1, true));
}

// Answers "/<size>" with that many bytes of the handler's own, which the engine must copy to keep,
// and "/late/<size>" the same held back a little. It notes how each answer went once its handler
// returns: sent, refused, or cut off by the server.
class TSizedAnswers {
public:
    enum class TOutcome { oSent, oFailed, oCut };

    static std::string Body(size_t size) { return FileBytes(size); }

    TRequestHandler Handler() {
        return [this](THttpServerContext& context) {
            std::string path = context.RequestPath();
            if (path.rfind("/late/", 0) == 0) {
                context.DelayResponse(20ms);
                path.erase(0, 5);
            }
            const bool sent = context.SendResponse("application/octet-stream", Body(std::stoul(path.substr(1))));
            std::lock_guard lock(FMutex);
            FOutcomes.push_back(sent ? TOutcome::oSent : context.CutByServer() ? TOutcome::oCut : TOutcome::oFailed);
            FChanged.notify_all();
        };
    }

    // Whether that many answers have been handed over within a few seconds.
    bool WaitForAnswers(size_t count) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, 10s, [&] { return FOutcomes.size() >= count; });
    }
    std::vector<TOutcome> Outcomes() {
        std::lock_guard lock(FMutex);
        return FOutcomes;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<TOutcome> FOutcomes;
};
using TOutcome = TSizedAnswers::TOutcome;

// Two answers larger than the bound of one client address at once from that address: the first
// client reads only after a pause, the second at once (its answer held back a little when late is
// set), and both get their answers whole, with no answer cut.
void ExpectTwoLargeAnswersOfOneAddressGoOutWhole(uint16_t port, SSL_CTX* tls, TSizedAnswers& answers, bool late) {
    constexpr size_t kSize = 4 << 20;
    TClient first(port, tls, "127.0.0.1", kSmallReceiveBuffer);
    ASSERT_TRUE(first.Send(Get("/" + std::to_string(kSize))));
    ASSERT_TRUE(first.Arrived(5s));
    TClient second(port, tls, "127.0.0.1");
    TResponse response;
    ASSERT_TRUE(second.Request(Get((late ? "/late/" : "/") + std::to_string(kSize)), response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_TRUE(response.Body == TSizedAnswers::Body(kSize));
    ASSERT_TRUE(first.Read(response));
    EXPECT_TRUE(response.Body == TSizedAnswers::Body(kSize));
    ASSERT_TRUE(answers.WaitForAnswers(2));
    EXPECT_EQ(answers.Outcomes(), std::vector<TOutcome>(2, TOutcome::oSent));
}

// ---- The engine under test ---------------------------------------------------------------------

class HttpEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

    static TEngineOptions Options() {
        TEngineOptions options;
        options.Bindings = {{"127.0.0.1", 0, false}};
        options.ThreadPool = 4;
        options.IdleTimeout = 60s;
        options.ServerName = "TestServer/1.0";
        return options;
    }

    void Start(const TEngineOptions& options, TRequestHandler handler) {
        TString error;
        ASSERT_TRUE(Engine.Start(options, std::move(handler), error)) << Utf8(error);
        ASSERT_TRUE(Engine.Running());
        ASSERT_FALSE(Engine.BoundPorts().empty());
        Port = Engine.BoundPorts()[0];
        ASSERT_NE(Port, 0);
    }

    // A handler that answers the request path as text.
    static TRequestHandler Echo() {
        return [](THttpServerContext& context) { context.SendResponse("text/plain", context.RequestPath()); };
    }

    THttpEngine Engine;
    uint16_t Port = 0;
};

TEST_F(HttpEngineTest, HandlerSeesTheRequestAndItsResponseGoesOut) {
    struct TSeen {
        TString Method, Client, Peer, ForwardedClient, ForwardedPeer, Host;
        int Port = 0;
        std::string Path, Url, ForwardedUrl, Body, FirstHeader;
        std::vector<std::pair<std::string, std::string>> Headers;
        TStringList Segments;
        bool Sent = false, SentTwice = true;
        std::string Reason;
    } seen;
    std::promise<void> finished;
    Start(Options(), [&seen, &finished](THttpServerContext& context) {
        seen.Method = context.Method();
        seen.Client = context.ClientAddress();
        seen.Peer = context.PeerAddress();
        seen.Host = context.UriHost();
        seen.Port = context.UriPort();
        seen.Path = context.RequestPath();
        seen.Url = context.RequestUrl();
        seen.Body = std::string(context.RequestBody());
        seen.FirstHeader = context.RequestHeader("x-FIRST");
        seen.Headers = context.RequestHeaders();
        seen.Segments = context.PathSegments();
        context.SetStatusCode(201);
        context.SetResponseHeader("X-Answer", "1");
        context.SetResponseHeader("x-answer", "2\r\nInjected: yes");
        seen.Reason = context.StatusReason();
        context.SetClientAddress(u"10.9.8.7");
        seen.ForwardedClient = context.ClientAddress();
        seen.ForwardedPeer = context.PeerAddress();
        context.SetForwardedOrigin("https", u"example.org");
        seen.ForwardedUrl = context.RequestUrl();
        seen.Sent = context.SendResponse("text/plain; charset=utf-8", "created");
        seen.SentTwice = context.SendResponse("text/plain", "again");
        finished.set_value();
    });

    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(
        client.Request("post /api/Show%20Items?x=1 HTTP/1.1\r\nHost: localhost:1234\r\nX-First: a\r\nX-Second: b\r\n"
                       "Content-Length: 3\r\n\r\nabc",
                       response));
    finished.get_future().wait();

    EXPECT_EQ(seen.Method, u"POST");
    EXPECT_EQ(seen.Path, "/api/Show%20Items");
    EXPECT_EQ(seen.Segments, (TStringList{u"api", u"Show Items"}));
    EXPECT_EQ(seen.Url, "http://localhost:1234/api/Show%20Items?x=1");
    EXPECT_EQ(seen.Host, u"localhost");
    EXPECT_EQ(seen.Port, 1234);
    EXPECT_EQ(seen.Body, "abc");
    EXPECT_EQ(seen.FirstHeader, "a");
    const std::vector<std::pair<std::string, std::string>> received = {
        {"Host", "localhost:1234"}, {"X-First", "a"}, {"X-Second", "b"}, {"Content-Length", "3"}};
    EXPECT_EQ(seen.Headers, received);
    EXPECT_EQ(seen.Client, u"127.0.0.1");
    EXPECT_EQ(seen.Peer, u"127.0.0.1");
    EXPECT_EQ(seen.ForwardedClient, u"10.9.8.7");
    EXPECT_EQ(seen.ForwardedPeer, u"127.0.0.1");
    // The origin a proxy reports replaces scheme and host; the query stays, since it carries the
    // parameters of the file endpoint.
    EXPECT_EQ(seen.ForwardedUrl, "https://example.org:1234/api/Show%20Items?x=1");
    EXPECT_TRUE(seen.Sent);
    // One response per request.
    EXPECT_FALSE(seen.SentTwice);
    EXPECT_EQ(seen.Reason, "Created");

    EXPECT_EQ(response.Status, 201);
    EXPECT_EQ(response.Reason, "Created");
    EXPECT_EQ(response.Body, "created");
    EXPECT_EQ(response.Header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(response.Header("Content-Length"), "7");
    EXPECT_EQ(response.Header("Server"), "TestServer/1.0");
    EXPECT_EQ(response.HeaderCount("X-Answer"), 1);
    EXPECT_EQ(response.Header("X-Answer"), "2Injected: yes");
    EXPECT_EQ(response.HeaderCount("Injected"), 0);
}

// A middleware's rewrite is what the module and the log see; the parsed request keeps the rest.
TEST_F(HttpEngineTest, RewrittenRequestHeadersAndRequestData) {
    struct TSeen {
        std::string Authorization, Added, Kept;
        std::vector<std::pair<std::string, std::string>> Headers;
        bool DataBefore = true, DataAfter = false, OtherData = true;
    } seen;
    std::promise<void> finished;
    Start(Options(), [&seen, &finished](THttpServerContext& context) {
        seen.DataBefore = context.HasData("Cors");
        context.SetRequestHeader("authorization", "Uid=first");
        context.SetRequestHeader("AUTHORIZATION", "Uid=PQ");
        context.SetRequestHeader("X-Added", "new");
        context.SetData("Cors", "https://app.example");
        seen.DataAfter = context.HasData("Cors");
        seen.OtherData = context.HasData("Other");
        seen.Authorization = context.RequestHeader("Authorization");
        seen.Added = context.RequestHeader("x-added");
        seen.Kept = context.RequestHeader("X-Kept");
        seen.Headers = context.RequestHeaders();
        context.SendResponse("text/plain", "ok");
        finished.set_value();
    });

    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(
        client.Request(Get("/", "Authorization: Basic a\r\nX-Kept: k\r\nauthorization: Basic b\r\n"), response));
    finished.get_future().wait();

    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(seen.Authorization, "Uid=PQ");
    EXPECT_EQ(seen.Added, "new");
    EXPECT_EQ(seen.Kept, "k");
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Host", "localhost"}, {"Authorization", "Uid=PQ"}, {"X-Kept", "k"}, {"X-Added", "new"}};
    EXPECT_EQ(seen.Headers, headers);
    EXPECT_FALSE(seen.DataBefore);
    EXPECT_TRUE(seen.DataAfter);
    EXPECT_FALSE(seen.OtherData);
}

TEST_F(HttpEngineTest, UriHostAndPortComeFromTheRequestOrTheSocket) {
    Start(Options(), [](THttpServerContext& context) {
        context.SendResponse("text/plain", Utf8(context.UriHost()) + "|" + std::to_string(context.UriPort()) + "|" +
                                               context.RequestPath() + "|" + context.RequestUrl());
    });
    const std::string port = std::to_string(Port);
    struct TCase {
        std::string Request, Expected;
    } cases[] = {
        {"GET /a HTTP/1.1\r\nHost: example.org\r\n\r\n", "example.org|" + port + "|/a|http://example.org/a"},
        {"GET /a?q HTTP/1.1\r\nHost: [::1]:99\r\n\r\n", "[::1]|99|/a|http://[::1]:99/a?q"},
        {"GET /a HTTP/1.1\r\nHost: example.org:notaport\r\n\r\n",
         "example.org|" + port + "|/a|http://example.org:notaport/a"},
        // No Host header: the address and port the client reached.
        {"GET /b HTTP/1.0\r\n\r\n", "127.0.0.1|" + port + "|/b|http://127.0.0.1:" + port + "/b"},
        // An absolute target names the host itself.
        {"GET http://other:81/x/y?z HTTP/1.1\r\nHost: ignored\r\n\r\n", "other|81|/x/y|http://other:81/x/y?z"},
    };
    for (const TCase& c : cases) {
        TClient client(Port);
        TResponse response;
        ASSERT_TRUE(client.Request(c.Request, response)) << c.Request;
        EXPECT_EQ(response.Body, c.Expected) << c.Request;
    }
}

TEST_F(HttpEngineTest, KeepAliveCarriesRequestsUntilEitherSideAsksToClose) {
    std::atomic<int> calls{0};
    Start(Options(), [&calls](THttpServerContext& context) {
        ++calls;
        if (context.RequestPath() == "/bye") context.SetResponseHeader("Connection", "close");
        context.SendResponse("text/plain", context.RequestPath());
    });
    TResponse response;
    {
        TClient client(Port);
        ASSERT_TRUE(client.Request(Get("/1"), response));
        EXPECT_EQ(response.Body, "/1");
        EXPECT_EQ(response.Header("Connection"), "");
        ASSERT_TRUE(client.Request(Get("/2"), response));
        EXPECT_EQ(response.Body, "/2");
        ASSERT_TRUE(client.Request(Get("/3", "Connection: close\r\n"), response));
        EXPECT_EQ(response.Body, "/3");
        EXPECT_EQ(response.Header("Connection"), "close");
        EXPECT_TRUE(client.AtEnd());
    }
    {
        // Two requests sent at once are answered in order.
        TClient client(Port);
        ASSERT_TRUE(client.Send(Get("/p1") + Get("/p2")));
        ASSERT_TRUE(client.Read(response));
        EXPECT_EQ(response.Body, "/p1");
        ASSERT_TRUE(client.Read(response));
        EXPECT_EQ(response.Body, "/p2");
    }
    {
        TClient client(Port);
        ASSERT_TRUE(client.Request(Get("/bye"), response));
        EXPECT_EQ(response.Header("Connection"), "close");
        EXPECT_TRUE(client.AtEnd());
    }
    {
        TClient client(Port);
        ASSERT_TRUE(client.Request("GET /old HTTP/1.0\r\n\r\n", response));
        EXPECT_EQ(response.Body, "/old");
        EXPECT_TRUE(client.AtEnd());
    }
    {
        TClient client(Port);
        ASSERT_TRUE(client.Request("GET /old1 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", response));
        EXPECT_EQ(response.Header("Connection"), "keep-alive");
        ASSERT_TRUE(client.Request("GET /old2 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", response));
        EXPECT_EQ(response.Body, "/old2");
    }
    EXPECT_EQ(calls.load(), 9);
}

TEST_F(HttpEngineTest, HeadAnswersTheLengthWithoutTheBody) {
    Start(Options(), [](THttpServerContext& context) { context.SendResponse("text/plain", "hello"); });
    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(client.Request("HEAD /x HTTP/1.1\r\nHost: localhost\r\n\r\n", response, true));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Header("Content-Length"), "5");
    EXPECT_EQ(response.Header("Content-Type"), "text/plain");
    // Had the body gone out, it would stand in front of the next response.
    ASSERT_TRUE(client.Request(Get("/x"), response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Body, "hello");
}

TEST_F(HttpEngineTest, AFileGoesOutWholeOrInPartOverKeepAlive) {
    const std::filesystem::path dir = test::MakeTempDir("engine-file");
    const std::string fileName = (dir / "data.bin").string();
    const std::string bytes = FileBytes(3 * 1024 * 1024 + 17);
    {
        std::FILE* file = std::fopen(fileName.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    Start(Options(), FileHandler(fileName));
    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(client.Request(Get("/0/" + std::to_string(bytes.size())), response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Header("Content-Type"), "application/octet-stream");
    EXPECT_TRUE(response.Body == bytes);
    ASSERT_TRUE(client.Request(Get("/1048570/100"), response));
    EXPECT_TRUE(response.Body == bytes.substr(1048570, 100));
    ASSERT_TRUE(client.Request("HEAD /5/10 HTTP/1.1\r\nHost: localhost\r\n\r\n", response, true));
    EXPECT_EQ(response.Header("Content-Length"), "10");
    ASSERT_TRUE(client.Request(Get("/0/0"), response));
    EXPECT_EQ(response.Header("Content-Length"), "0");
    EXPECT_TRUE(response.Body.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(HttpEngineTest, EngineAnswersOversizedAndMalformedRequestsItself) {
    std::atomic<int> calls{0};
    TEngineOptions options = Options();
    options.MaxBodyBytes = 16;
    Start(options, [&calls](THttpServerContext& context) {
        ++calls;
        context.SendResponse("text/plain", std::string(context.RequestBody()));
    });
    TResponse response;
    {
        TClient client(Port);
        ASSERT_TRUE(client.Request(Post("/", std::string(16, 'a')), response));
        EXPECT_EQ(response.Status, 200);
        EXPECT_EQ(response.Body, std::string(16, 'a'));
    }
    struct TCase {
        std::string Request;
        int Status;
    } cases[] = {
        {Post("/", std::string(17, 'a')), 413},
        {"POST / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n"
         "10\r\naaaaaaaaaaaaaaaa\r\n10\r\naaaaaaaaaaaaaaaa\r\n0\r\n\r\n",
         413},
        {"this is not http\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: localhost\r\nContent-Length: many\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'b') + "\r\n\r\n", 431},
    };
    for (const TCase& c : cases) {
        TClient client(Port);
        ASSERT_TRUE(client.Request(c.Request, response)) << c.Request.substr(0, 60);
        EXPECT_EQ(response.Status, c.Status) << c.Request.substr(0, 60);
        EXPECT_EQ(response.Header("Server"), "TestServer/1.0");
        EXPECT_EQ(response.Header("Connection"), "close");
        EXPECT_TRUE(client.AtEnd());
    }
    EXPECT_EQ(calls.load(), 1);

    // A client that waits for leave to send its body gets it before the body is read.
    TClient client(Port);
    ASSERT_TRUE(client.Request(
        "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n", response));
    EXPECT_EQ(response.Status, 100);
    ASSERT_TRUE(client.Request("body", response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Body, "body");
}

// The server judges a request by its header before the body is read: a smaller body limit is
// answered 413 with no body read, and a request answered from its header alone reaches the handler
// with its body unread (never sent here) and closes its connection. Both also for a request that
// follows another on a kept-alive connection.
TEST_F(HttpEngineTest, TheHeaderCheckBoundsTheBodyOrLeavesItUnread) {
    std::atomic<int> calls{0};
    TEngineOptions options = Options();
    options.HeaderCheck = [](const THttpServerContext& header) {
        THttpHeaderVerdict verdict;
        if (header.RequestPath() == "/small") verdict.MaxBodyBytes = 8;
        if (header.RequestPath() == "/unread") verdict.WithoutBody = true;
        EXPECT_EQ(header.RequestBody(), "");
        return verdict;
    };
    Start(options, [&calls](THttpServerContext& context) {
        ++calls;
        context.SendResponse("text/plain", context.RequestPath() + "=" + std::string(context.RequestBody()) +
                                               (context.BodyUnread() ? " unread" : ""));
    });
    const std::string unread = "POST /unread HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100000000\r\n\r\n";
    const std::string chunked =
        "POST /small HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\naaaaa\r\n5\r\naaaaa\r\n0\r\n\r\n";
    struct TCase {
        std::string Request;
        int Status;
        std::string Body;  // of a response of the handler
    } cases[] = {
        {Post("/small", std::string(9, 'a')), 413, ""},
        {chunked, 413, ""},
        {unread, 200, "/unread= unread"},
        {"POST /unread HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100\r\nExpect: 100-continue\r\n\r\n", 200,
         "/unread= unread"},
    };
    for (const bool afterAnother : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Request.substr(0, 40) + (afterAnother ? " after another" : ""));
            TClient client(Port);
            TResponse response;
            if (afterAnother) {
                ASSERT_TRUE(client.Send(Post("/small", "12345678") + c.Request));
                ASSERT_TRUE(client.Read(response));
                EXPECT_EQ(response.Body, "/small=12345678");
            } else {
                ASSERT_TRUE(client.Send(c.Request));
            }
            ASSERT_TRUE(client.Read(response));
            EXPECT_EQ(response.Status, c.Status);
            EXPECT_EQ(response.Body, c.Body);
            EXPECT_EQ(response.Header("Connection"), "close");
            EXPECT_TRUE(client.AtEnd());
        }
    }
    // The two unread requests alone, and after another the four requests before them.
    EXPECT_EQ(calls.load(), 2 + 4 + 2);
}

// Only a lone "chunked" coding delimits a body the engine can read; with any other coding the
// body's bytes could be taken for a request of their own.
TEST_F(HttpEngineTest, TransferEncodingOtherThanChunkedIsRefused) {
    std::atomic<int> calls{0};
    Start(Options(), [&calls](THttpServerContext& context) {
        ++calls;
        context.SendResponse("text/plain", context.RequestPath() + "=" + std::string(context.RequestBody()));
    });
    const std::string head = "POST /te HTTP/1.1\r\nHost: localhost\r\n";
    const std::string chunks = "3\r\nabc\r\n0\r\n\r\n";
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: localhost\r\n\r\n";
    struct TCase {
        std::string Fields, Body;
    } cases[] = {
        {"Transfer-Encoding: xchunked\r\n", smuggled},
        {"Transfer-Encoding: xchunked\r\n", chunks},
        {"Transfer-Encoding: identity\r\n", smuggled},
        {"Transfer-Encoding: gzip, chunked\r\n", chunks},
        {"Transfer-Encoding: chunked, chunked\r\n", chunks},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunks},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fields);
        TClient client(Port);
        TResponse response;
        ASSERT_TRUE(client.Request(head + c.Fields + "\r\n" + c.Body, response));
        EXPECT_EQ(response.Status, 400);
        EXPECT_EQ(response.Header("Connection"), "close");
        EXPECT_TRUE(client.AtEnd());
    }
    EXPECT_EQ(calls.load(), 0);

    // The one coding, trimmed and in any case, is read as chunks.
    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(client.Request(head + "Transfer-Encoding:  ChunKed \r\n\r\n" + chunks, response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Body, "/te=abc");
}

TEST_F(HttpEngineTest, HandlerThatSendsNothingGetsItsStatusSentAndAFailingOneGets500) {
    Start(Options(), [](THttpServerContext& context) {
        if (context.RequestPath() == "/throw") throw std::runtime_error("unexpected");
        context.SetStatusCode(403);
    });
    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(client.Request(Get("/refused"), response));
    EXPECT_EQ(response.Status, 403);
    EXPECT_EQ(response.Header("Content-Length"), "0");
    ASSERT_TRUE(client.Request(Get("/throw"), response));
    EXPECT_EQ(response.Status, 500);
    EXPECT_EQ(response.Header("Server"), "TestServer/1.0");
    EXPECT_TRUE(client.AtEnd());
}

class HttpEngineLoadTest : public HttpEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(HttpEngineLoadTest, ManyConcurrentConnectionsAreAllAnswered) {
    TEngineOptions options = Options();
    options.ThreadPool = GetParam();
    std::atomic<int> calls{0};
    Start(options, [&calls](THttpServerContext& context) {
        ++calls;
        context.SendResponse("text/plain", context.RequestPath());
    });
    constexpr int kClients = 50, kRequests = 20;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            TClient client(Port);
            for (int r = 0; r < kRequests; ++r) {
                const std::string path = "/" + std::to_string(c) + "/" + std::to_string(r);
                TResponse response;
                if (!client.Request(Get(path), response)) return;
                if (response.Status == 200 && response.Body == path) ++answered;
            }
        });
    for (std::thread& thread : clients) thread.join();
    EXPECT_EQ(answered.load(), kClients * kRequests);
    EXPECT_EQ(calls.load(), kClients * kRequests);
}

// A pool of four, and a thread per connection.
INSTANTIATE_TEST_SUITE_P(ThreadPool, HttpEngineLoadTest, ::testing::Values(4, 0));

TEST_F(HttpEngineTest, ConnectionsBeyondTheLimitAreClosedAtOnce) {
    TEngineOptions options = Options();
    options.MaxConnections = 1;
    Start(options, Echo());
    TResponse response;
    auto first = std::make_unique<TClient>(Port);
    ASSERT_TRUE(first->Request(Get("/first"), response));
    {
        TClient second(Port);
        EXPECT_FALSE(second.Request(Get("/second"), response));
    }
    ASSERT_TRUE(first->Request(Get("/again"), response));
    EXPECT_EQ(response.Body, "/again");
    first.reset();

    // The freed place is taken by the next connection once the server has seen the close.
    bool answered = false;
    for (int attempt = 0; attempt < 500 && !answered; ++attempt) {
        TClient next(Port);
        answered = next.Request(Get("/next"), response) && response.Body == "/next";
        if (!answered) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(answered);
}

// A request has its deadline from its first byte, in the header or in the body: the idle time
// alone would start anew with every byte of a sender that trickles them in.
TEST_F(HttpEngineTest, ARequestThatTricklesInIsCutOffAtItsDeadlineWhileOthersAreServed) {
    TEngineOptions options = Options();
    options.RequestTimeout = 600ms;
    std::atomic<int> calls{0};
    Start(options, [&calls](THttpServerContext& context) {
        ++calls;
        context.SendResponse("text/plain", context.RequestPath());
    });
    struct TCase {
        const char* Name;
        std::string Begin;
    } cases[] = {
        {"header", "POST /slow HTTP/1.1\r\nHost: localhost\r\nX-Slow: "},
        {"body", "POST /slow HTTP/1.1\r\nHost: localhost\r\nContent-Length: 1000\r\n\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClient slow(Port);
        ASSERT_TRUE(slow.Send(c.Begin));
        const auto start = std::chrono::steady_clock::now();
        bool othersServed = false, cut = false;
        while (!cut && std::chrono::steady_clock::now() - start < 10s) {
            std::this_thread::sleep_for(100ms);
            cut = slow.ClosedNow() || !slow.Send("x");
            if (!othersServed) {
                TClient other(Port);
                TResponse response;
                othersServed = other.Request(Get("/other"), response) && response.Body == "/other";
            }
        }
        EXPECT_TRUE(cut);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
        EXPECT_TRUE(othersServed);
    }
    EXPECT_EQ(calls.load(), 2);

    // A keep-alive connection that waits between requests longer than a request may take is not
    // cut: the next request's clock starts with its first byte.
    TClient client(Port);
    TResponse response;
    ASSERT_TRUE(client.Request(Get("/first"), response));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(client.Request(Get("/later"), response));
    EXPECT_EQ(response.Body, "/later");
}

TEST_F(HttpEngineTest, OneClientAddressHoldsAtMostItsShareOfConnections) {
    TEngineOptions options = Options();
    options.MaxConnectionsPerIp = 2;
    Start(options, Echo());
    TResponse response;
    auto first = std::make_unique<TClient>(Port);
    TClient second(Port);
    ASSERT_TRUE(first->Request(Get("/first"), response));
    ASSERT_TRUE(second.Request(Get("/second"), response));
    {
        TClient third(Port);
        EXPECT_FALSE(third.Request(Get("/third"), response));
    }
    {
        // Another address is served meanwhile.
        TClient other(Port, nullptr, "127.0.0.2");
        ASSERT_TRUE(other.Connected());
        ASSERT_TRUE(other.Request(Get("/other"), response));
        EXPECT_EQ(response.Body, "/other");
    }
    ASSERT_TRUE(first->Request(Get("/again"), response));
    EXPECT_EQ(response.Body, "/again");
    first.reset();

    // The freed place is the address's again once the server has seen the close.
    bool answered = false;
    for (int attempt = 0; attempt < 500 && !answered; ++attempt) {
        TClient next(Port);
        answered = next.Request(Get("/next"), response) && response.Body == "/next";
        if (!answered) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(answered);
}

// A delayed answer waits on a timer, not on the worker: with one worker thread a second client is
// answered while the first one's answer is still held back.
TEST_F(HttpEngineTest, ADelayedAnswerHoldsNoWorker) {
    TEngineOptions options = Options();
    options.ThreadPool = 1;
    std::promise<void> held;
    Start(options, [&held](THttpServerContext& context) {
        const bool delayed = context.RequestPath() == "/delayed";
        if (delayed) {
            // The delays of one request add up.
            context.DelayResponse(300ms);
            context.DelayResponse(200ms);
        }
        context.SendResponse("text/plain", context.RequestPath());
        if (delayed) held.set_value();
    });
    std::mutex mutex;
    std::vector<std::string> order;
    const auto answered = [&mutex, &order](const std::string& body) {
        std::lock_guard lock(mutex);
        order.push_back(body);
    };
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration delayedAfter{};
    std::thread delayed([&] {
        TClient client(Port);
        TResponse response;
        if (!client.Request(Get("/delayed"), response)) return;
        delayedAfter = std::chrono::steady_clock::now() - start;
        answered(response.Body);
        // The connection goes on after the held answer.
        if (client.Request(Get("/next"), response)) answered(response.Body);
    });
    held.get_future().wait();
    {
        TClient client(Port);
        TResponse response;
        if (client.Request(Get("/fast"), response)) answered(response.Body);
    }
    delayed.join();
    EXPECT_EQ(order, (std::vector<std::string>{"/fast", "/delayed", "/next"}));
    EXPECT_GE(delayedAfter, 500ms);

    // A stop lets a held answer go out before the connections close.
    std::promise<void> heldAgain;
    Engine.Stop();
    Start(options, [&heldAgain](THttpServerContext& context) {
        context.DelayResponse(200ms);
        context.SendResponse("text/plain", context.RequestPath());
        heldAgain.set_value();
    });
    TClient client(Port);
    ASSERT_TRUE(client.Send(Get("/held")));
    heldAgain.get_future().wait();
    Engine.Stop();
    TResponse response;
    ASSERT_TRUE(client.Read(response));
    EXPECT_EQ(response.Body, "/held");
    EXPECT_TRUE(client.AtEnd());
}

TEST_F(HttpEngineTest, StopWaitsForTheRunningRequestAndRefusesNewConnections) {
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    Start(Options(), [&](THttpServerContext& context) {
        entered.set_value();
        released.wait();
        context.SendResponse("text/plain", "done");
        finished = true;
    });
    TClient busy(Port);
    ASSERT_TRUE(busy.Send(Get("/slow")));
    entered.get_future().wait();

    auto stopped = std::async(std::launch::async, [this] { Engine.Stop(); });
    bool refused = false;
    for (int attempt = 0; attempt < 2000 && !refused; ++attempt) {
        const int fd = ConnectTo(Port);
        refused = fd < 0;
        if (fd >= 0) ::close(fd);
        if (!refused) std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(Engine.Running());
    EXPECT_EQ(stopped.wait_for(0s), std::future_status::timeout);

    release.set_value();
    stopped.get();
    EXPECT_TRUE(finished);
    TResponse response;
    ASSERT_TRUE(busy.Read(response));
    EXPECT_EQ(response.Body, "done");
    EXPECT_EQ(response.Header("Connection"), "close");
    EXPECT_TRUE(Engine.BoundPorts().empty());

    // The same engine starts again.
    Start(Options(), Echo());
    TClient client(Port);
    ASSERT_TRUE(client.Request(Get("/back"), response));
    EXPECT_EQ(response.Body, "/back");
}

TEST_F(HttpEngineTest, SendResponseReportsAClientThatWentAway) {
    std::promise<void> entered, gone;
    std::shared_future<void> clientGone = gone.get_future().share();
    std::promise<bool> sent;
    Start(Options(), [&](THttpServerContext& context) {
        entered.set_value();
        clientGone.wait();
        // More than the socket buffers hold, so the write meets the reset even if it is late.
        sent.set_value(context.SendResponse("application/octet-stream", std::string(16 << 20, 'x')));
    });
    TClient client(Port);
    ASSERT_TRUE(client.Send(Get("/big")));
    entered.get_future().wait();
    client.Close(true);
    gone.set_value();
    EXPECT_FALSE(sent.get_future().get());
}

TEST_F(HttpEngineTest, ClientsThatDoNotReadHoldNoWorker) {
    const std::filesystem::path dir = test::MakeTempDir("engine-idle");
    TLargeAnswers answers(dir);
    TEngineOptions options = Options();
    options.ThreadPool = 1;
    Start(options, answers.Handler());
    ExpectClientsThatDoNotReadHoldNoWorker(Port, nullptr, answers);
    Engine.Stop();
    std::filesystem::remove_all(dir);
}

// Copies of answers that one client address does not read are bounded, and the answers that find
// no room go out from their workers while their clients read.
TEST_F(HttpEngineTest, AnswersWithoutRoomOfTheirAddressGoOutWhileTheirClientsRead) {
    TEngineOptions options = Options();
    options.MaxAnswerBytesPerIp = 1 << 20;
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late);
        TSizedAnswers answers;
        Start(options, answers.Handler());
        ExpectTwoLargeAnswersOfOneAddressGoOutWhole(Port, nullptr, answers, late);
        Engine.Stop();
    }
}

// Shared texts count against no address, copies do, each whole before it is taken: with three
// shared answers and a copy within the bound held for clients that do not read, an answer that
// would pass the bound stays with its worker, which cuts it off once its client has taken nothing
// for the wait, and says that the server did so. The held answers still go out whole.
TEST_F(HttpEngineTest, AnAnswerWithoutRoomWhoseClientDoesNotReadIsCutOff) {
    const std::filesystem::path dir = test::MakeTempDir("engine-bound");
    TLargeAnswers shared(dir);
    TSizedAnswers sized;
    TEngineOptions options = Options();
    options.MaxAnswerBytesPerIp = 1 << 20;
    options.AnswerWait = 500ms;
    Start(options, [&](THttpServerContext& context) {
        if (context.RequestPath() == "/shared")
            shared.Handler()(context);
        else
            sized.Handler()(context);
    });
    std::vector<std::unique_ptr<TClient>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<TClient>(Port, nullptr, "127.0.0.1", kSmallReceiveBuffer));
        ASSERT_TRUE(idle.back()->Send(Get("/shared")));
    }
    ASSERT_TRUE(shared.WaitForAnswers(3));
    constexpr size_t kHeld = 640 << 10, kLarge = 8 << 20;
    idle.push_back(std::make_unique<TClient>(Port, nullptr, "127.0.0.1", kSmallReceiveBuffer));
    ASSERT_TRUE(idle.back()->Send(Get("/" + std::to_string(kHeld))));
    ASSERT_TRUE(sized.WaitForAnswers(1));

    TClient unread(Port, nullptr, "127.0.0.1", kSmallReceiveBuffer);
    ASSERT_TRUE(unread.Send(Get("/" + std::to_string(kLarge))));
    ASSERT_TRUE(sized.WaitForAnswers(2));
    EXPECT_EQ(sized.Outcomes(), (std::vector<TOutcome>{TOutcome::oSent, TOutcome::oCut}));
    TResponse response;
    EXPECT_FALSE(unread.Read(response));
    for (size_t i = 0; i < idle.size(); ++i) {
        ASSERT_TRUE(idle[i]->Read(response)) << i;
        EXPECT_TRUE(response.Body == (i < 3 ? shared.Body("/shared") : TSizedAnswers::Body(kHeld))) << i;
    }
    Engine.Stop();
    std::filesystem::remove_all(dir);
}

// Answer bytes waiting across the server are bounded: a large answer that finds no room within
// the wait is answered 503 before any of it goes out, and says that the server refused it; once
// the held answer has been read, the next one goes out. Small answers go out meanwhile.
TEST_F(HttpEngineTest, ALargeAnswerWithoutRoomAcrossTheServerIsAnswered503) {
    TSizedAnswers answers;
    TEngineOptions options = Options();
    options.MaxAnswerBytes = 3 << 20;
    options.AnswerWait = 300ms;
    Start(options, answers.Handler());
    const std::string large = Get("/" + std::to_string(2 << 20));
    TClient held(Port, nullptr, "127.0.0.2", kSmallReceiveBuffer);
    ASSERT_TRUE(held.Send(large));
    ASSERT_TRUE(answers.WaitForAnswers(1));

    TResponse response;
    {
        TClient refused(Port, nullptr, "127.0.0.3");
        ASSERT_TRUE(refused.Request(large, response));
        EXPECT_EQ(response.Status, 503);
        EXPECT_EQ(response.Header("Connection"), "close");
        EXPECT_TRUE(refused.AtEnd());
    }
    TClient small(Port, nullptr, "127.0.0.3");
    ASSERT_TRUE(small.Request(Get("/1000"), response));
    EXPECT_TRUE(response.Body == TSizedAnswers::Body(1000));
    ASSERT_TRUE(answers.WaitForAnswers(3));
    EXPECT_EQ(answers.Outcomes(), (std::vector<TOutcome>{TOutcome::oSent, TOutcome::oCut, TOutcome::oSent}));

    ASSERT_TRUE(held.Read(response));
    EXPECT_TRUE(response.Body == TSizedAnswers::Body(2 << 20));
    TClient next(Port, nullptr, "127.0.0.3");
    ASSERT_TRUE(next.Request(large, response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_TRUE(response.Body == TSizedAnswers::Body(2 << 20));
}

TEST_F(HttpEngineTest, BindingsShareASocketPerAddressAndPortAndReportTheirFailures) {
    TString error;
    {
        // "" listens on every address; an IPv4 client is seen as IPv4.
        TEngineOptions options = Options();
        options.Bindings = {{"", 0, false}};
        Start(options,
              [](THttpServerContext& context) { context.SendResponse("text/plain", Utf8(context.ClientAddress())); });
        TClient client(Port);
        TResponse response;
        ASSERT_TRUE(client.Request(Get("/"), response));
        EXPECT_EQ(response.Body, "127.0.0.1");
        Engine.Stop();
    }
    const uint16_t port = Port;
    {
        TEngineOptions options = Options();
        options.Bindings = {{"127.0.0.1", port, false}, {"127.0.0.1", port, false}};
        Start(options, Echo());
        EXPECT_EQ(Engine.BoundPorts(), (std::vector<uint16_t>{port, port}));
        EXPECT_FALSE(Engine.Start(options, Echo(), error));
        Engine.Stop();
    }

    // A port another socket listens on.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(other, 1), 0);
    socklen_t length = sizeof(address);
    ::getsockname(other, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t taken = ntohs(address.sin_port);

    TEngineOptions options = Options();
    options.Bindings = {{"127.0.0.1", 0, false}, {"127.0.0.1", taken, false}};
    EXPECT_FALSE(Engine.Start(options, Echo(), error));
    EXPECT_EQ(Utf8(error).rfind("Could not bind socket on 127.0.0.1:" + std::to_string(taken), 0), 0u) << Utf8(error);
    EXPECT_FALSE(Engine.Running());
    ::close(other);

    options.Bindings = {{"no address", 0, false}};
    EXPECT_FALSE(Engine.Start(options, Echo(), error));
    EXPECT_EQ(error, u"Invalid address 'no address'.");

    // A link-local address that no interface carries cannot be bound and is left out.
    options.Bindings = {{"fe80::1:2:3:4", 0, false}};
    EXPECT_FALSE(Engine.Start(options, Echo(), error));
    EXPECT_EQ(error, u"No Ips.");
    options.Bindings = {{"fe80::1:2:3:4", 0, false}, {"127.0.0.1", 0, false}};
    ASSERT_TRUE(Engine.Start(options, Echo(), error)) << Utf8(error);
    ASSERT_EQ(Engine.BoundPorts().size(), 2u);
    EXPECT_EQ(Engine.BoundPorts()[0], 0);
    EXPECT_NE(Engine.BoundPorts()[1], 0);
}

// ---- TLS ---------------------------------------------------------------------------------------

// A self-signed certificate with an encrypted key, and DH parameters, written for the engine.
class HttpEngineTlsTest : public HttpEngineTest {
protected:
    static constexpr char kPassword[] = "key password";

    void SetUp() override {
        Dir = test::MakeTempDir("engine-tls");
        CertificateFile = (Dir / "server.crt").string();
        KeyFile = (Dir / "server.key").string();
        DhFile = (Dir / "dh.pem").string();

        EVP_PKEY* key = EVP_EC_gen("P-256");
        ASSERT_NE(key, nullptr);
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        ASSERT_GT(X509_sign(certificate, key, EVP_sha256()), 0);

        BIO* out = BIO_new_file(CertificateFile.c_str(), "w");
        PEM_write_bio_X509(out, certificate);
        BIO_free(out);
        out = BIO_new_file(KeyFile.c_str(), "w");
        PEM_write_bio_PrivateKey(out, key, EVP_aes_256_cbc(), nullptr, 0, nullptr, const_cast<char*>(kPassword));
        BIO_free(out);
        X509_free(certificate);
        EVP_PKEY_free(key);

        EVP_PKEY_CTX* parameters = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
        ASSERT_GT(EVP_PKEY_paramgen_init(parameters), 0);
        char group[] = "ffdhe2048";
        const OSSL_PARAM settings[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
                                       OSSL_PARAM_construct_end()};
        ASSERT_GT(EVP_PKEY_CTX_set_params(parameters, settings), 0);
        EVP_PKEY* dh = nullptr;
        ASSERT_GT(EVP_PKEY_paramgen(parameters, &dh), 0);
        out = BIO_new_file(DhFile.c_str(), "w");
        PEM_write_bio_Parameters(out, dh);
        BIO_free(out);
        EVP_PKEY_free(dh);
        EVP_PKEY_CTX_free(parameters);
    }
    void TearDown() override {
        Engine.Stop();
        std::filesystem::remove_all(Dir);
    }

    TEngineOptions TlsOptions() const {
        TEngineOptions options = Options();
        options.Bindings = {{"127.0.0.1", 0, true}};
        options.Tls = {CertificateFile, KeyFile, kPassword, CertificateFile, DhFile};
        return options;
    }

    // A client that would speak every version from TLS 1.0 up to the given one.
    static std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ClientContext(int maxVersion) {
        std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
        SSL_CTX_set_security_level(context.get(), 0);
        SSL_CTX_set_cipher_list(context.get(), "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(context.get(), TLS1_VERSION);
        SSL_CTX_set_max_proto_version(context.get(), maxVersion);
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
        return context;
    }

    std::filesystem::path Dir;
    std::string CertificateFile, KeyFile, DhFile;
};

TEST_F(HttpEngineTlsTest, ServesTls12AndRefusesOlderVersions) {
    Start(TlsOptions(), [](THttpServerContext& context) { context.SendResponse("text/plain", context.RequestUrl()); });
    {
        auto context = ClientContext(TLS1_2_VERSION);
        TClient client(Port, context.get());
        ASSERT_TRUE(client.Connected()) << ERR_reason_error_string(client.HandshakeError());
        TResponse response;
        ASSERT_TRUE(client.Request(Get("/secure"), response));
        EXPECT_EQ(response.Status, 200);
        EXPECT_EQ(response.Body, "https://localhost/secure");
        ASSERT_TRUE(client.Request(Get("/again", "Connection: close\r\n"), response));
        EXPECT_EQ(response.Body, "https://localhost/again");
        EXPECT_TRUE(client.AtEnd());
    }
    {
        // The server itself refuses: the client hears the server's protocol version alert.
        auto context = ClientContext(TLS1_1_VERSION);
        TClient client(Port, context.get());
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(ERR_GET_REASON(client.HandshakeError()), SSL_R_TLSV1_ALERT_PROTOCOL_VERSION)
            << ERR_reason_error_string(client.HandshakeError());
    }
    {
        // Plain HTTP on the TLS port gets no answer.
        TClient client(Port);
        TResponse response;
        EXPECT_FALSE(client.Request(Get("/plain"), response));
    }
}

TEST_F(HttpEngineTlsTest, AFileGoesOutInBlocksThroughTls) {
    const std::string fileName = (Dir / "data.bin").string();
    const std::string bytes = FileBytes(2 * 1024 * 1024 + 5);
    {
        std::FILE* file = std::fopen(fileName.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    Start(TlsOptions(), FileHandler(fileName));
    auto context = ClientContext(TLS1_2_VERSION);
    TClient client(Port, context.get());
    ASSERT_TRUE(client.Connected());
    TResponse response;
    ASSERT_TRUE(client.Request(Get("/3/" + std::to_string(bytes.size() - 3)), response));
    EXPECT_EQ(response.Status, 200);
    EXPECT_TRUE(response.Body == bytes.substr(3));
    // A file shorter than promised cannot complete its answer: the connection ends.
    EXPECT_FALSE(client.Request(Get("/0/" + std::to_string(bytes.size() + 10)), response));
}

TEST_F(HttpEngineTlsTest, ClientsThatDoNotReadHoldNoWorker) {
    TLargeAnswers answers(Dir);
    TEngineOptions options = TlsOptions();
    options.ThreadPool = 1;
    Start(options, answers.Handler());
    auto context = ClientContext(TLS1_2_VERSION);
    ExpectClientsThatDoNotReadHoldNoWorker(Port, context.get(), answers);
}

TEST_F(HttpEngineTlsTest, AnswersWithoutRoomOfTheirAddressGoOutWhileTheirClientsRead) {
    TSizedAnswers answers;
    TEngineOptions options = TlsOptions();
    options.MaxAnswerBytesPerIp = 1 << 20;
    Start(options, answers.Handler());
    auto context = ClientContext(TLS1_2_VERSION);
    ExpectTwoLargeAnswersOfOneAddressGoOutWhole(Port, context.get(), answers, false);
}

TEST_F(HttpEngineTlsTest, TlsFilesAreCheckedWithTheirOwnErrors) {
    const std::string missing = (Dir / "missing.pem").string();
    const std::string garbage = (Dir / "garbage.pem").string();
    {
        std::FILE* file = std::fopen(garbage.c_str(), "w");
        std::fputs("not a certificate\n", file);
        std::fclose(file);
    }
    struct TCase {
        TEngineTls Tls;
        std::string Error;  // the start of the error
    } cases[] = {
        {{"", KeyFile, kPassword, "", ""}, "TLS public certificate is empty."},
        {{"  ", KeyFile, kPassword, "", ""}, "TLS public certificate is empty."},
        {{missing, KeyFile, kPassword, "", ""}, "TLS certificate file '" + missing + "' not found."},
        {{CertificateFile, "", kPassword, "", ""}, "TLS key file is empty."},
        {{CertificateFile, missing, kPassword, "", ""}, "TLS key file '" + missing + "' not found."},
        {{CertificateFile, KeyFile, kPassword, missing, ""}, "TLS root certificate file '" + missing + "' not found."},
        {{CertificateFile, KeyFile, kPassword, "", missing}, "TLS DH parameters file '" + missing + "' not found."},
        {{garbage, KeyFile, kPassword, "", ""}, "TLS certificate file '" + garbage + "' not loaded"},
        {{CertificateFile, KeyFile, "wrong password", "", ""}, "TLS key file '" + KeyFile + "' not loaded"},
        {{CertificateFile, KeyFile, kPassword, garbage, ""}, "TLS root certificate file '" + garbage + "' not loaded"},
        {{CertificateFile, KeyFile, kPassword, "", garbage}, "TLS DH parameters file '" + garbage + "' not loaded"},
    };
    for (const TCase& c : cases) {
        TEngineOptions options = TlsOptions();
        options.Tls = c.Tls;
        TString error;
        EXPECT_FALSE(Engine.Start(options, Echo(), error)) << c.Error;
        EXPECT_EQ(Utf8(error).substr(0, c.Error.size()), c.Error);
        EXPECT_FALSE(Engine.Running());
    }

    // Without a TLS binding the files are not looked at.
    TEngineOptions options = Options();
    options.Tls = {missing, missing, "", missing, missing};
    TString error;
    EXPECT_TRUE(Engine.Start(options, Echo(), error)) << Utf8(error);
}

}  // namespace
}  // namespace molvex
