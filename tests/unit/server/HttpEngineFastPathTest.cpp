/*
 * Runs a real engine on a loopback port and talks to it over plain blocking sockets, so that
 * requests can be cut at any byte. A test calls Start once, then opens clients on the port the
 * engine reports. Each client keeps the bytes it has received but not used, which lets Read split
 * two answers that arrive together. Several tests send a first request and read its answer, so
 * that what follows meets a kept-alive connection.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/UtilString.h"
#include "server/HttpEngine.h"

// A worker that answered a keep-alive request reads the next one itself while it is arriving and
// gives the connection back to the I/O threads otherwise. The pauses below only make the next
// request arrive in pieces, so that the hand-back happens in every parsing state.

namespace molvex {
namespace {

using namespace std::chrono_literals;

class TPlainClient {
public:
    // A failed connect sets the descriptor to -1. Nothing is reported here, but the first Send
    // then fails and the test with it. The receive limit of 30 seconds turns a missing answer into
    // a failed read instead of a test that hangs.
    explicit TPlainClient(uint16_t port) : FFd(::socket(AF_INET, SOCK_STREAM, 0)) {
        const timeval limit{30, 0};
        ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TPlainClient() {
        if (FFd >= 0) ::close(FFd);
    }
    TPlainClient(const TPlainClient&) = delete;
    TPlainClient& operator=(const TPlainClient&) = delete;

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // The call may take only part of a large request, so the loop drops what went out and
            // goes on with the rest. MSG_NOSIGNAL makes a closed connection return an error
            // instead of raising SIGPIPE.
            const ssize_t sent = ::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // The status and the body of one response (which carries a length), or status 0.
    std::pair<int, std::string> Read() {
        size_t end;
        while ((end = FBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!Fill()) return {0, ""};
        const std::string head = FBuffer.substr(0, end + 2);
        FBuffer.erase(0, end + 4);
        if (head.size() < 12) return {0, ""};
        // In "HTTP/1.1 200 OK" the code begins at offset 9 and is three characters long, hence the
        // minimum of 12 above.
        const int status = std::stoi(head.substr(9, 3));
        size_t length = 0;
        const size_t field = head.find("Content-Length: ");
        // The field name with its colon and space is 16 characters long and must match in case.
        // Without it the length stays 0, which is what an interim 100 answer needs.
        if (field != std::string::npos) length = std::stoul(head.substr(field + 16));
        while (FBuffer.size() < length)
            if (!Fill()) return {0, ""};
        std::string body = FBuffer.substr(0, length);
        FBuffer.erase(0, length);
        return {status, body};
    }

    // Bytes left over from an earlier read make this false, so an unexpected extra answer fails
    // the check even when the connection is closed after it.
    bool AtEnd() { return FBuffer.empty() && !Fill(); }
    int Fd() const { return FFd; }

private:
    bool Fill() {
        char chunk[65536];
        const ssize_t got = ::recv(FFd, chunk, sizeof(chunk), 0);
        if (got <= 0) return false;
        FBuffer.append(chunk, static_cast<size_t>(got));
        return true;
    }

    int FFd;
    std::string FBuffer;
};

// The extra text goes in as it is before the blank line, so each header in it must bring its own
// CRLF.
std::string Post(std::string_view path, std::string_view body, std::string_view extra = "") {
    return "POST " + std::string(path) +
           " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extra) + "\r\n" + std::string(body);
}

class HttpEngineFastPathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

    void Start(int threadPool, size_t maxBody, TRequestHandler handler) {
        TEngineOptions options;
        // Port 0 lets the system choose a free port, which BoundPorts returns after the start.
        options.Bindings = {{"127.0.0.1", 0, false}};
        options.ThreadPool = threadPool;
        options.MaxBodyBytes = maxBody;
        TString error;
        ASSERT_TRUE(Engine.Start(options, std::move(handler), error)) << StrToUtf8(error);
        Port = Engine.BoundPorts()[0];
    }

    // Answers the path and the body.
    static TRequestHandler Echo() {
        return [](THttpServerContext& context) {
            context.SendResponse("text/plain", context.RequestPath() + "=" + std::string(context.RequestBody()));
        };
    }

    // Lives in the fixture and so outlasts a test's local variables. A handler that still uses
    // such locals after sending its answer needs Engine.Stop() before the test returns.
    THttpEngine Engine;
    uint16_t Port = 0;
};

TEST_F(HttpEngineFastPathTest, NextRequestArrivingInPiecesIsReadWhereverTheWorkerStopped) {
    Start(4, 1024, Echo());
    struct TCase {
        const char* Name;
        std::vector<std::string> Pieces;
        int Status;
        std::string Body;
    };
    const std::string split = Post("/split", "abcdef");
    const TCase cases[] = {
        {"whole", {Post("/whole", "xy")}, 200, "/whole=xy"},
        {"inside the start line", {"POST /sl HT", "TP/1.1\r\nContent-Length: 2\r\n\r\nok"}, 200, "/sl=ok"},
        {"inside the body", {split.substr(0, split.size() - 3), "def"}, 200, "/split=abcdef"},
        {"between header and body", {"POST /later HTTP/1.1\r\nContent-Length: 3\r\n\r\n", "xyz"}, 200, "/later=xyz"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlainClient client(Port);
        // The first answer leaves a worker waiting for this connection's next request.
        ASSERT_TRUE(client.Send(Post("/first", "1")));
        EXPECT_EQ(client.Read(), std::make_pair(200, std::string("/first=1")));
        for (size_t i = 0; i < c.Pieces.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(30ms);
            ASSERT_TRUE(client.Send(c.Pieces[i]));
        }
        EXPECT_EQ(client.Read(), std::make_pair(c.Status, c.Body));
        // And the connection goes on.
        ASSERT_TRUE(client.Send(Post("/last", "z")));
        EXPECT_EQ(client.Read(), std::make_pair(200, std::string("/last=z")));
    }
}

// A large body's rest comes in large reads, on the worker that reads the next request and on the
// I/O threads alike: every byte arrives in its place whatever pieces it is sent in, and a body cut
// off gets no answer.
TEST_F(HttpEngineFastPathTest, LargeBodyArrivesWholeInAnyPiecesAndCutOffGetsNoAnswer) {
    Start(4, 4 << 20, Echo());
    std::string body(3 << 20, ' ');
    // The step of 7 alone would repeat every 26 bytes and hide a block that landed 26 bytes off.
    // The term i / 4093 shifts the pattern: index 4093 gives 28651 + 1 = 28652, a multiple of 26,
    // so 'a' instead of 'z'.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    const std::string request = Post("/large", body);
    const std::string answer = "/large=" + body;
    const size_t head = request.size() - body.size();
    const struct {
        const char* Name;
        bool AfterAnswer;
        // Offsets into the whole request, header included. They must rise, because cut - from is
        // unsigned and would wrap. An empty list sends everything in one go.
        std::vector<size_t> Cuts;
    } cases[] = {
        {"first request, whole", false, {}},
        {"first request, header then body in pieces", false, {head, head + 1, head + 70000, head + 2000000}},
        {"after an answer, whole", true, {}},
        {"after an answer, pieces across the first read",
         true,
         {head - 5, head + 16000, head + 16400, request.size() - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlainClient client(Port);
        if (c.AfterAnswer) {
            ASSERT_TRUE(client.Send(Post("/first", "1")));
            EXPECT_EQ(client.Read(), std::make_pair(200, std::string("/first=1")));
        }
        size_t from = 0;
        for (const size_t cut : c.Cuts) {
            ASSERT_TRUE(client.Send(std::string_view(request).substr(from, cut - from)));
            std::this_thread::sleep_for(20ms);
            from = cut;
        }
        ASSERT_TRUE(client.Send(std::string_view(request).substr(from)));
        const auto [status, echoed] = client.Read();
        EXPECT_EQ(status, 200);
        EXPECT_TRUE(echoed == answer) << "echoed " << echoed.size() << " bytes of " << answer.size();
        ASSERT_TRUE(client.Send(Post("/last", "z")));
        EXPECT_EQ(client.Read(), std::make_pair(200, std::string("/last=z")));
    }
    {
        SCOPED_TRACE("cut off");
        TPlainClient client(Port);
        ASSERT_TRUE(client.Send(std::string_view(request).substr(0, head + 1500000)));
        ::shutdown(client.Fd(), SHUT_WR);
        // Only the sending side is shut, so an answer could still arrive and would make this fail.
        EXPECT_TRUE(client.AtEnd());
    }
    TPlainClient after(Port);
    ASSERT_TRUE(after.Send(Post("/after", "ok")));
    EXPECT_EQ(after.Read(), std::make_pair(200, std::string("/after=ok")));
}

TEST_F(HttpEngineFastPathTest, RequestsFollowingAnAnswerGetTheEnginesOwnAnswers) {
    // The body limit of 16 bytes makes the 17-byte body below just one byte too long, hence its
    // 413.
    Start(4, 16, Echo());
    const struct {
        std::string Second;
        int Status;
    } cases[] = {
        {Post("/big", std::string(17, 'a')), 413},
        {"this is not http\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'b') + "\r\n\r\n", 431},
        // The body of an unknown coding would otherwise be read as the next request.
        {"POST /te HTTP/1.1\r\nTransfer-Encoding: xchunked\r\n\r\nGET /smuggled HTTP/1.1\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        // Pipelined, the second request can already lie in the engine's buffer when the first is
        // answered; otherwise it is sent only after that answer. Both ways must end alike.
        for (const bool pipelined : {true, false}) {
            TPlainClient client(Port);
            if (pipelined) {
                ASSERT_TRUE(client.Send(Post("/ok", "1") + c.Second));
                EXPECT_EQ(client.Read().first, 200);
            } else {
                ASSERT_TRUE(client.Send(Post("/ok", "1")));
                EXPECT_EQ(client.Read().first, 200);
                ASSERT_TRUE(client.Send(c.Second));
            }
            EXPECT_EQ(client.Read().first, c.Status);
            // Each of these errors ends the connection. For the unknown coding this also shows
            // that the GET behind it got no answer.
            EXPECT_TRUE(client.AtEnd());
        }
    }

    // A client that waits for its go-ahead gets it on a connection that already carried a request.
    TPlainClient client(Port);
    ASSERT_TRUE(client.Send(Post("/ok", "1")));
    EXPECT_EQ(client.Read().first, 200);
    ASSERT_TRUE(client.Send("POST /wait HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n"));
    // The interim answer must come before the body, since the client holds "abc" back until then.
    EXPECT_EQ(client.Read().first, 100);
    ASSERT_TRUE(client.Send("abc"));
    EXPECT_EQ(client.Read(), std::make_pair(200, std::string("/wait=abc")));
}

TEST_F(HttpEngineFastPathTest, KeepAliveConnectionsShareABoundedPool) {
    std::atomic<int> running{0}, most{0};
    Start(2, 1024, [&](THttpServerContext& context) {
        const int now = ++running;
        int seen = most.load();
        // A failed exchange reloads seen with the current highest count, so the loop ends once
        // this count is stored or another worker has stored one at least as high: with now 2 and
        // seen 1, finding 2 there stops it.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        context.SendResponse("text/plain", context.RequestPath());
        --running;
    });
    // Six connections stay open on two threads, so a worker that kept one to itself would hold up
    // the others.
    constexpr int kClients = 6;
    constexpr int kRounds = 50;
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            TPlainClient client(Port);
            for (int round = 0; round < kRounds; ++round) {
                const std::string path = "/" + std::to_string(i) + "-" + std::to_string(round);
                // The path names the client and the round, so an answer sent to the wrong
                // connection or out of turn does not count.
                if (client.Send(Post(path, "")) && client.Read() == std::make_pair(200, path)) ++answered;
            }
        });
    for (std::thread& client : clients) client.join();
    // A handler goes on after its answer is out, with this test's counters.
    Engine.Stop();
    EXPECT_EQ(answered.load(), kClients * kRounds);
    EXPECT_LE(most.load(), 2);
}

TEST_F(HttpEngineFastPathTest, LargeAnswerReachesASlowReaderWhole) {
    const std::string big(8 << 20, 'q');
    Start(4, 1024, [&big](THttpServerContext& context) { context.SendResponse("application/octet-stream", big); });
    TPlainClient client(Port);
    ASSERT_TRUE(client.Send(Post("/", "")));
    // The server's first writes fill the socket buffers before the client reads anything.
    std::this_thread::sleep_for(100ms);
    const auto [status, body] = client.Read();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body.size(), big.size());
    EXPECT_TRUE(body == big);
    // A second full answer on the same connection shows that nothing of the first was missing or
    // left over.
    ASSERT_TRUE(client.Send(Post("/", "")));
    EXPECT_EQ(client.Read().second.size(), big.size());
}

}  // namespace
}  // namespace molvex
