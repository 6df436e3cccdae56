#include "server/HttpEngine.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/UtilString.h"
#include "server/WorkerPool.h"

namespace molvex {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TTlsStream = beast::ssl_stream<beast::tcp_stream>;
using TRequest = http::request<http::string_body>;
using TFieldList = std::vector<std::pair<std::string, std::string>>;

// Reading, accepting and TLS handshakes never wait for a request, so two threads carry them.
constexpr int kIoThreads = 2;
constexpr uint32_t kHeaderLimit = 64 * 1024;
// A large body goes out in steps, each with its own idle time, so a slow reader is not cut off.
constexpr size_t kWriteStep = 1024 * 1024;
// An answer larger than this counts against the server's bound before any of it goes out, so that
// one without room is refused whole; a smaller one counts only for what its client does not take at
// once.
constexpr size_t kLargeAnswer = 1024 * 1024;
// An answer that goes out from its request thread through the I/O threads does so in steps this
// small, so that a slow client shows its progress often.
constexpr size_t kStreamStep = 64 * 1024;
// A request thread that sends its own answer looks for room to hand the rest over this often while
// its client does not read.
constexpr int kRoomSliceMs = 50;
// A file goes through TLS in blocks of this size, each read when the one before has gone out.
constexpr size_t kFileBlock = 64 * 1024;
// After the last response of a connection the peer gets this long to close its side, so that
// unread request bytes do not turn the close into a reset that swallows the response.
constexpr std::chrono::seconds kLingerTime{5};
constexpr std::chrono::milliseconds kAcceptRetry{50};
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// A keep-alive client usually sends its next request within a round trip; the worker that
// answered waits up to this many slices for it before it gives the connection back to the I/O
// threads, since each hand-over costs two thread wake-ups. Between slices it gives way to
// requests that wait for a thread.
constexpr int kNextRequestWaits = 3;
constexpr int kNextRequestSliceMs = 1;
constexpr size_t kReadStep = 16 * 1024;
// The rest of a large body is received in steps of up to this size, each taken by the parser at
// once: a step of kReadStep each would cost a wake-up and a parse per 16 KiB. A connection that
// waits for its next request keeps no more than kKeptBuffer of the buffer.
constexpr size_t kBodyStep = 4 * 1024 * 1024;
constexpr size_t kKeptBuffer = 64 * 1024;

// ---- Text helpers ------------------------------------------------------------------------------

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool AsciiSame(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

std::string_view TrimView(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Line breaks in a response header would start a header of the sender's choosing.
std::string HeaderText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0') result.push_back(c);
    return result;
}

std::string View(beast::string_view text) { return std::string(text.data(), text.size()); }

// The client's address as the address ranges read it: an IPv4 peer on a dual-stack socket as
// IPv4, and no zone.
std::string AddressText(const asio::ip::address& address) {
    if (address.is_v6()) {
        asio::ip::address_v6 v6 = address.to_v6();
        if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
        v6.scope_id(0);
        return v6.to_string();
    }
    return address.to_string();
}

// The host part of a URI: an IPv6 address in brackets.
std::string UriAddressText(const asio::ip::address& address) {
    const std::string text = AddressText(address);
    return text.find(':') == std::string::npos ? text : "[" + text + "]";
}

std::string EndpointText(const tcp::endpoint& endpoint) {
    return UriAddressText(endpoint.address()) + ":" + std::to_string(endpoint.port());
}

std::string ReasonText(int status) {
    const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(status));
    return reason.starts_with("<") ? std::string() : View(reason);
}

// 1xx, 204 and 304 answers carry neither a body nor a length.
bool StatusHasBody(int status) { return status >= 200 && status != 204 && status != 304; }

// ---- Answer bytes ------------------------------------------------------------------------------

// A stretch of an answer's bytes and what keeps them alive: a text of the engine's own or one that
// many answers share. Without an owner the bytes belong to the caller, which keeps them only as
// long as the call that hands them over.
struct TPiece {
    std::shared_ptr<const std::string> Owner;
    std::string_view Bytes;
    bool Copy = false;  // a copy the engine made of the caller's bytes
};
using TPieceList = std::vector<TPiece>;

TPiece CopyPiece(std::string_view bytes) {
    auto owner = std::make_shared<const std::string>(bytes);
    return {owner, *owner, true};
}

// The caller's bytes and the copies made of them count against the bounds of answer bytes waiting;
// shared texts cost no memory per answer.
bool Counted(const TPiece& piece) { return !piece.Owner || piece.Copy; }

size_t CountedBytes(const TPieceList& pieces) {
    size_t bytes = 0;
    for (const TPiece& piece : pieces)
        if (Counted(piece)) bytes += piece.Bytes.size();
    return bytes;
}

// Takes the bytes that went out off the front of the pieces, and the pieces left empty; answers how
// many of them counted.
size_t ConsumePieces(TPieceList& pieces, size_t bytes) {
    size_t counted = 0;
    for (TPiece& piece : pieces) {
        const size_t taken = std::min(bytes, piece.Bytes.size());
        if (Counted(piece)) counted += taken;
        piece.Bytes.remove_prefix(taken);
        bytes -= taken;
    }
    std::erase_if(pieces, [](const TPiece& piece) { return piece.Bytes.empty(); });
    return counted;
}

// The first `bytes` of the pieces, as views of them.
TPieceList FrontPieces(const TPieceList& pieces, size_t bytes) {
    TPieceList front;
    for (const TPiece& piece : pieces) {
        if (bytes == 0) break;
        front.push_back(piece);
        front.back().Bytes = piece.Bytes.substr(0, bytes);
        bytes -= front.back().Bytes.size();
    }
    return front;
}

std::string ResponseHead(int status, const TFieldList& fields) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonText(status) + "\r\n";
    for (const auto& [name, value] : fields) head.append(name).append(": ").append(value).append("\r\n");
    head += "\r\n";
    return head;
}

// ---- Run state -----------------------------------------------------------------------------

struct TListener {
    explicit TListener(const asio::strand<asio::io_context::executor_type>& strand) : Acceptor(strand), Retry(strand) {}
    tcp::acceptor Acceptor;
    asio::steady_timer Retry;
    bool Tls = false;
};

// Everything one start creates; a stop tears it down. The order of the members is the order of
// their destruction in reverse: the connections die with the I/O context, before the pool, the
// TLS context and the counters they use.
struct TRun {
    TEngineOptions Options;
    TRequestHandler Handler;
    std::optional<ssl::context> Tls;
    std::unique_ptr<TWorkerPool> Pool;
    std::atomic<bool> Stopping{false};
    std::atomic<int> ConnectionCount{0};
    // Connections by client address, kept only while a cap applies; the answer bytes each address
    // has waiting for its connections as copies, kept while it has any; the answer bytes waiting
    // across the server (those copies, and the large answers counted before they went out). An
    // answer that waits for room across the server waits for RoomFreed.
    std::mutex AddressMutex;
    std::unordered_map<std::string, int> AddressCounts;
    std::unordered_map<std::string, size_t> AnswerBytes;
    size_t ServerAnswerBytes = 0;
    std::condition_variable RoomFreed;
    int RoomWaiters = 0;
    // Answers that go out without their workers, held back by a delay or waiting for their client to
    // read: a stop waits for them here.
    std::mutex HeldMutex;
    std::condition_variable HeldDone;
    int HeldCount = 0;
    std::vector<uint16_t> Ports;
    asio::io_context Io{kIoThreads};
    // While a request runs on a worker nothing may be pending on the context, yet its write
    // still needs the I/O threads.
    asio::executor_work_guard<asio::io_context::executor_type> Work{Io.get_executor()};
    std::list<TListener> Listeners;
    std::vector<std::thread> IoThreads;
};

void Arm(beast::tcp_stream& stream, std::chrono::seconds time) {
    if (time.count() > 0)
        stream.expires_after(time);
    else
        stream.expires_never();
}

// A place for one more connection of that client address; false when the address holds its share.
bool TakeAddress(TRun& run, const std::string& address) {
    std::lock_guard lock(run.AddressMutex);
    int& count = run.AddressCounts[address];
    if (count >= run.Options.MaxConnectionsPerIp) return false;
    ++count;
    return true;
}

void ReleaseAddress(TRun& run, const std::string& address) {
    std::lock_guard lock(run.AddressMutex);
    const auto it = run.AddressCounts.find(address);
    if (it != run.AddressCounts.end() && --it->second <= 0) run.AddressCounts.erase(it);
}

// RFC 9112 section 6.3: a request body is delimited by chunks only when "chunked" is its one and
// only coding; with any other coding its end is unknown, and reading on would take the body's
// bytes for the next request.
bool TransferEncodingAccepted(const http::request_parser<http::string_body>::value_type& header) {
    const auto [first, last] = header.equal_range(http::field::transfer_encoding);
    if (first == last) return true;
    return std::next(first) == last && AsciiSame(TrimView(View(first->value())), "chunked");
}

bool ExpectsContinue(const http::request_parser<http::string_body>::value_type& header) {
    const auto expect = header.find(http::field::expect);
    return expect != header.end() && AsciiSame(TrimView(View(expect->value())), "100-continue");
}

// What the reading does after a request's header has been judged.
enum class THeaderStep { hsRead, hsTooLarge, hsWithoutBody };

// What a step of an answer that goes out from its worker came to: some of it went out, none did
// yet, the connection failed, or the client took nothing for too long.
enum class TStreamStep { ssMoved, ssIdle, ssFailed, ssStalled };

// A step the strand writes for a worker that waits for it.
struct TStrandStep {
    TPieceList Pieces;
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    bool Ok = false;
};

size_t TotalBytes(const TPieceList& pieces) {
    size_t bytes = 0;
    for (const TPiece& piece : pieces) bytes += piece.Bytes.size();
    return bytes;
}

// ---- One connection --------------------------------------------------------------------------

// Socket work happens on the connection's strand, except while a request runs on a worker: no
// operation is pending then, and a plain connection's worker writes what the socket takes of the
// answer at once and reads the next request while it is already arriving. The rest of an answer,
// a delayed one and every answer through TLS go to the strand, and the worker returns at once: a
// client that does not read holds no worker.
class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    // address: the client address whose share the connection holds; empty when none is kept.
    TConnection(TRun& run, tcp::socket socket, bool tls, std::string address)
        : FRun(run), FAddress(std::move(address)) {
        beast::error_code ec;
        FLocal = socket.local_endpoint(ec);
        FRemote = socket.remote_endpoint(ec);
        FClient = AddressText(FRemote.address());
        socket.set_option(tcp::no_delay(true), ec);
        if (tls)
            FTlsStream.emplace(std::move(socket), *run.Tls);
        else
            FPlainStream.emplace(std::move(socket));
    }
    ~TConnection() {
        ReleaseHeld();
        if (!FAddress.empty()) ReleaseAddress(FRun, FAddress);
        --FRun.ConnectionCount;
    }

    void Start() {
        asio::dispatch(Tcp().get_executor(), [self = shared_from_this()] { self->Begin(); });
    }

    // On the worker.
    void Handle();
    bool RunRequest();
    // On the strand, or on the worker that reads the next request: the server's judgement of the
    // header that has just arrived, and the body limit it sets.
    THeaderStep CheckHeader();
    // On the worker: the answer's pieces, then `length` bytes of the open file from `offset` (never
    // the whole file in memory: by sendfile on a plain connection, in blocks through TLS). What the
    // socket takes at once goes from here; the rest is held for the strand, which sends it after the
    // delay: the caller's own bytes as a copy, shared pieces as they are, the file through a
    // descriptor of its own. A copy needs room within the bounds of answer bytes waiting (TakeRoom);
    // without it the caller's bytes go on out from here while the client reads, until the rest fits,
    // and an answer whose client takes nothing for AnswerWait is cut off. A large answer takes its
    // room across the server before any of it goes out; one that finds none within AnswerWait is
    // answered 503 instead. False when the peer failed or the server cut the answer off
    // (CutByServer); the connection closes then. A file that ends early breaks the connection, since
    // its length has gone out in the head.
    bool Send(TPieceList pieces, int file, uint64_t offset, uint64_t length, std::chrono::milliseconds delay) {
        std::erase_if(pieces, [](const TPiece& piece) { return piece.Bytes.empty(); });
        FCutByServer = false;
        if (const size_t counted = CountedBytes(pieces); counted > kLargeAnswer && !ReserveServerRoom(counted))
            return RefuseUnavailable(delay);
        if (!FTlsStream && delay.count() <= 0) {
            if (!WriteNow(pieces)) return Fail();
            if (pieces.empty() && length > 0 && !SendFileNow(file, offset, length)) return Fail();
            if (pieces.empty() && length == 0) return true;
        }
        auto progressed = std::chrono::steady_clock::now();
        while (!TakeRoom(CountedBytes(pieces))) {
            const TStreamStep step =
                FTlsStream || delay.count() > 0 ? StreamThroughStrand(pieces, delay) : StreamNow(pieces);
            delay = std::chrono::milliseconds(0);
            if (step == TStreamStep::ssFailed) return Fail();
            if (step == TStreamStep::ssStalled) return Cut();
            const auto now = std::chrono::steady_clock::now();
            if (step == TStreamStep::ssMoved)
                progressed = now;
            else if (now - progressed >= FRun.Options.AnswerWait)
                return Cut();
        }
        return Hold(std::move(pieces), file, offset, length, delay);
    }
    bool CutByServer() const { return FCutByServer; }

    const TRequest& Request() const { return FRequest; }
    // The request runs without its body, which is still unread on the socket.
    bool BodyLeft() const { return FBodyLeft; }
    // On the worker: nothing reads the socket while the request runs, so a peer that has closed
    // its side shows as a hang-up there.
    bool PeerClosed() {
        pollfd target{Tcp().socket().native_handle(), POLLRDHUP, 0};
        return ::poll(&target, 1, 0) > 0 && (target.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }
    const tcp::endpoint& Local() const { return FLocal; }
    const tcp::endpoint& Remote() const { return FRemote; }
    bool IsTls() const { return FTlsStream.has_value(); }
    const TRun& Run() const { return FRun; }

private:
    // A plain connection's worker owns the socket while the request runs (no operation is pending
    // on it then), so it writes without handing over to the I/O threads, as much as the socket
    // takes without waiting; what went out leaves the front of the pieces.
    bool WriteNow(TPieceList& pieces) {
        const int fd = Tcp().socket().native_handle();
        while (!pieces.empty()) {
            std::array<iovec, 8> parts;
            const size_t count = std::min(pieces.size(), parts.size());
            for (size_t i = 0; i < count; ++i)
                parts[i] = iovec{const_cast<char*>(pieces[i].Bytes.data()), pieces[i].Bytes.size()};
            msghdr message{};
            message.msg_iov = parts.data();
            message.msg_iovlen = count;
            const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) {
                if (errno == EINTR) continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            ReleaseAnswerBytes(ConsumePieces(pieces, static_cast<size_t>(sent)));
        }
        return true;
    }

    // As WriteNow for the file's bytes; offset and length tell what is left.
    bool SendFileNow(int file, uint64_t& offset, uint64_t& length) {
        const int fd = Tcp().socket().native_handle();
        while (length > 0) {
            off_t position = static_cast<off_t>(offset);
            const size_t step = static_cast<size_t>(std::min<uint64_t>(length, uint64_t{1} << 30));
            const ssize_t sent = ::sendfile(fd, file, &position, step);
            if (sent < 0) {
                if (errno == EINTR) continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            if (sent == 0) return false;
            offset += static_cast<uint64_t>(sent);
            length -= static_cast<uint64_t>(sent);
        }
        return true;
    }

    // Keeps the rest of the answer for the strand (SendHeld), once TakeRoom has room for its copies;
    // the worker goes back to the pool. The copies count until they have gone out: shared pieces and
    // files cost no memory per answer.
    bool Hold(TPieceList pieces, int file, uint64_t offset, uint64_t length, std::chrono::milliseconds delay) {
        if (length > 0) {
            FHeldFile = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
            if (FHeldFile < 0) return Fail();
        }
        for (TPiece& piece : pieces)
            if (!piece.Owner) piece = CopyPiece(piece.Bytes);
        FHeld = std::move(pieces);
        FHeldOffset = offset;
        FHeldLength = length;
        FHeldDelay = delay;
        std::lock_guard lock(FRun.HeldMutex);
        ++FRun.HeldCount;
        FHolding = true;
        return true;
    }

    // Counts a large answer across the server before any of it goes out, waiting up to AnswerWait
    // for room; false when none came (or the server stops). An answer larger than the bound goes
    // out when nothing else waits.
    bool ReserveServerRoom(size_t bytes) {
        const size_t bound = FRun.Options.MaxAnswerBytes;
        std::unique_lock lock(FRun.AddressMutex);
        const auto fits = [&] {
            return bound == 0 || FRun.ServerAnswerBytes == 0 || FRun.ServerAnswerBytes + bytes <= bound;
        };
        if (!fits()) {
            ++FRun.RoomWaiters;
            FRun.RoomFreed.wait_for(lock, FRun.Options.AnswerWait, [&] { return fits() || FRun.Stopping; });
            --FRun.RoomWaiters;
            if (!fits()) return false;
        }
        FRun.ServerAnswerBytes += bytes;
        FServerBytes += bytes;
        return true;
    }

    // Room for that many answer bytes to wait as copies: within the client address's bound, and
    // within the server's for what the answer has not counted there yet. An answer counts whole
    // before it is copied, so the bounds hold.
    bool TakeRoom(size_t bytes) {
        if (bytes == 0) return true;
        const size_t perIp = FRun.Options.MaxAnswerBytesPerIp;
        const size_t bound = FRun.Options.MaxAnswerBytes;
        const size_t server = bytes > FServerBytes ? bytes - FServerBytes : 0;
        std::lock_guard lock(FRun.AddressMutex);
        const auto found = FRun.AnswerBytes.find(FClient);
        const size_t waiting = found == FRun.AnswerBytes.end() ? 0 : found->second;
        if (perIp > 0 && waiting + bytes > perIp) return false;
        if (server > 0 && bound > 0 && FRun.ServerAnswerBytes > 0 && FRun.ServerAnswerBytes + server > bound)
            return false;
        FRun.AnswerBytes[FClient] = waiting + bytes;
        FRun.ServerAnswerBytes += server;
        FServerBytes += server;
        FAddressBytes += bytes;
        return true;
    }

    // Counted answer bytes that have gone out, or that will not.
    void ReleaseAnswerBytes(size_t bytes) {
        const size_t address = std::min(bytes, FAddressBytes);
        const size_t server = std::min(bytes, FServerBytes);
        if (address == 0 && server == 0) return;
        FAddressBytes -= address;
        FServerBytes -= server;
        bool waiters = false;
        {
            std::lock_guard lock(FRun.AddressMutex);
            const auto it = FRun.AnswerBytes.find(FClient);
            if (address > 0 && it != FRun.AnswerBytes.end() && (it->second -= std::min(it->second, address)) == 0)
                FRun.AnswerBytes.erase(it);
            FRun.ServerAnswerBytes -= std::min(FRun.ServerAnswerBytes, server);
            waiters = FRun.RoomWaiters > 0;
        }
        if (waiters) FRun.RoomFreed.notify_all();
    }

    // On the worker of a plain connection whose answer finds no room: waits a slice at most for the
    // socket to take more of it, and writes what it takes.
    TStreamStep StreamNow(TPieceList& pieces) {
        pollfd target{Tcp().socket().native_handle(), POLLOUT, 0};
        if (::poll(&target, 1, kRoomSliceMs) < 0 && errno != EINTR) return TStreamStep::ssFailed;
        const size_t before = TotalBytes(pieces);
        if (!WriteNow(pieces)) return TStreamStep::ssFailed;
        return TotalBytes(pieces) < before ? TStreamStep::ssMoved : TStreamStep::ssIdle;
    }

    // On the worker whose answer finds no room, of a TLS connection or with a delay: the strand
    // writes the next step of the pieces (after the delay) while the worker waits, for the delay
    // and AnswerWait at most; a step that takes longer cuts the answer off. The pieces are the
    // caller's bytes, which live as long as the worker waits, so the step copies none of them.
    TStreamStep StreamThroughStrand(TPieceList& pieces, std::chrono::milliseconds delay) {
        auto step = std::make_shared<TStrandStep>();
        step->Pieces = FrontPieces(pieces, kStreamStep);
        const size_t bytes = TotalBytes(step->Pieces);
        asio::post(Tcp().get_executor(),
                   [self = shared_from_this(), step, delay] { self->WriteStrandStep(step, delay); });
        std::unique_lock lock(step->Mutex);
        if (!step->Done.wait_for(lock, delay + FRun.Options.AnswerWait, [&] { return step->Finished; })) {
            lock.unlock();
            asio::post(Tcp().get_executor(), [self = shared_from_this()] { self->CloseNow(); });
            lock.lock();
            // The write ends with the socket; the bytes it reads must outlive it.
            step->Done.wait(lock, [&] { return step->Finished; });
            return TStreamStep::ssStalled;
        }
        if (!step->Ok) return TStreamStep::ssFailed;
        // The strand has released what it counted.
        ConsumePieces(pieces, bytes);
        return TStreamStep::ssMoved;
    }

    void WriteStrandStep(const std::shared_ptr<TStrandStep>& step, std::chrono::milliseconds delay) {
        if (delay.count() > 0) {
            if (!FTimer) FTimer.emplace(Tcp().get_executor());
            FTimer->expires_after(delay);
            FTimer->async_wait([self = shared_from_this(), step](beast::error_code) {
                self->WriteStrandStep(step, std::chrono::milliseconds(0));
            });
            return;
        }
        StartWrite(step->Pieces, [step](bool ok) {
            std::lock_guard lock(step->Mutex);
            step->Finished = true;
            step->Ok = ok;
            step->Done.notify_all();
        });
    }

    // The engine's own 503 in place of an answer the server has no room for: it needs none, and the
    // connection closes after it.
    bool RefuseUnavailable(std::chrono::milliseconds delay) {
        FCutByServer = true;
        const auto head = std::make_shared<const std::string>(OwnAnswerHead(503));
        TPieceList pieces{TPiece{head, *head}};
        if (!FTlsStream && delay.count() <= 0) {
            if (!WriteNow(pieces)) return Fail();
            if (pieces.empty()) return false;
        }
        Hold(std::move(pieces), -1, 0, 0, delay);
        return false;
    }

    // The head of an answer of the engine's own, without a body; the connection closes after it.
    std::string OwnAnswerHead(int status) const {
        TFieldList fields;
        if (!FRun.Options.ServerName.empty()) fields.emplace_back("Server", HeaderText(FRun.Options.ServerName));
        fields.emplace_back("Content-Length", "0");
        fields.emplace_back("Connection", "close");
        return ResponseHead(status, fields);
    }

    bool Broken() {
        FBroken = true;
        return false;
    }

    // A send that ends here: what it counted is free again.
    bool Fail() {
        ReleaseAnswerBytes(SIZE_MAX);
        return Broken();
    }

    // The server's own cut of an answer whose client takes nothing of it.
    bool Cut() {
        FCutByServer = true;
        return Fail();
    }

    // On the worker of a plain connection after a keep-alive answer: reads the next request when
    // it is already arriving. Otherwise, or on anything but a complete request, gives the
    // connection (with what it read so far) back to the I/O threads and returns false.
    bool NextInline() {
        NewParser();
        if (FBuffer.size() > 0) StartDeadline();
        const int fd = Tcp().socket().native_handle();
        int waits = 0;
        for (;;) {
            if (const beast::error_code ec = ParseBuffered()) {
                asio::post(Tcp().get_executor(), [self = shared_from_this(), ec] { self->OnReadError(ec); });
                return false;
            }
            if (FParser->is_header_done() && !FHeaderChecked) {
                FHeaderChecked = true;
                int refusal = 0;
                if (!TransferEncodingAccepted(FParser->get())) {
                    refusal = 400;
                } else {
                    switch (CheckHeader()) {
                        case THeaderStep::hsRead:
                            continue;
                        case THeaderStep::hsTooLarge:
                            refusal = 413;
                            break;
                        case THeaderStep::hsWithoutBody:
                            TakeHeaderOnly();
                            return true;
                    }
                }
                asio::post(Tcp().get_executor(), [self = shared_from_this(), refusal] { self->Refuse(refusal); });
                return false;
            }
            if (FParser->is_done()) {
                TakeRequest();
                return true;
            }
            // The client waits for its go-ahead before it sends the body.
            if (FParser->is_header_done() && FParser->get().find(http::field::expect) != FParser->get().end())
                return HandBack();
            const auto space = FBuffer.prepare(ReceiveStep());
            const ssize_t received = ::recv(fd, space.data(), space.size(), MSG_DONTWAIT);
            if (received > 0) {
                FBuffer.commit(static_cast<size_t>(received));
                StartDeadline();
                continue;
            }
            if (received < 0 && errno == EINTR) continue;
            // The end of the stream and errors are the reader's to answer.
            if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return HandBack();
            if (waits++ == kNextRequestWaits || FRun.Stopping || FRun.Pool->Backlogged()) return HandBack();
            pollfd target{fd, POLLIN, 0};
            if (::poll(&target, 1, kNextRequestSliceMs) < 0 && errno != EINTR) return HandBack();
        }
    }

    // Gives the parser what the buffer holds; an error other than wanting more bytes. The header
    // is judged before any of the body is taken.
    beast::error_code ParseBuffered() {
        beast::error_code ec;
        while (FBuffer.size() > 0 && !FParser->is_done()) {
            const size_t used = FParser->put(FBuffer.data(), ec);
            FBuffer.consume(used);
            if (ec || used == 0 || (FParser->is_header_done() && !FHeaderChecked)) break;
        }
        return ec == http::error::need_more ? beast::error_code() : ec;
    }

    bool HandBack() {
        asio::post(Tcp().get_executor(), [self = shared_from_this()] { self->Resume(); });
        return false;
    }

    // On the strand: goes on reading where the worker stopped.
    void Resume() {
        if (!FParser || !FParser->got_some()) return ReadHeader();
        if (FRun.Stopping) return Shutdown();
        Continue();
    }

    template <class TAction>
    void WithStream(TAction&& action) {
        if (FTlsStream)
            action(*FTlsStream);
        else
            action(*FPlainStream);
    }
    beast::tcp_stream& Tcp() { return FTlsStream ? beast::get_lowest_layer(*FTlsStream) : *FPlainStream; }

    void Begin() {
        if (FRun.Stopping) return CloseNow();
        if (!FTlsStream) return ReadHeader();
        Arm(Tcp(), FRun.Options.IdleTimeout);
        FTlsStream->async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                self->CloseNow();
            else
                self->ReadHeader();
        });
    }

    void NewParser() {
        FParser.emplace();
        FParser->header_limit(kHeaderLimit);
        FParser->body_limit(FRun.Options.MaxBodyBytes);
        FHeaderChecked = false;
        FGoAheadSent = false;
    }

    // The request's clock starts with its first byte; until then the idle time counts.
    void StartDeadline() {
        if (FStarted) return;
        FStarted = true;
        if (FRun.Options.RequestTimeout.count() > 0)
            FDeadline = std::chrono::steady_clock::now() + FRun.Options.RequestTimeout;
    }

    void ReadHeader() {
        if (FRun.Stopping) return Shutdown();
        if (FBuffer.capacity() > kKeptBuffer) FBuffer.shrink_to_fit();
        NewParser();
        ReadSome();
    }

    // Piece by piece, each read bounded by the request's deadline, so a sender that trickles its
    // bytes in cannot keep the connection beyond it; the parser stops after the header, so the
    // header is judged before any of the body is read. The first byte is awaited on its own: the
    // deadline starts with it, and a parser's read would wait on for the rest of the header.
    void ReadSome() {
        if (FBuffer.size() > 0) StartDeadline();
        if (!FStarted) {
            Arm(Tcp(), FRun.Options.IdleTimeout);
            WithStream([this](auto& stream) {
                stream.async_read_some(FBuffer.prepare(kReadStep),
                                       beast::bind_front_handler(&TConnection::OnFirstBytes, shared_from_this()));
            });
            return;
        }
        if (FDeadline)
            Tcp().expires_at(*FDeadline);
        else
            Arm(Tcp(), FRun.Options.IdleTimeout);
        if (const size_t step = ReceiveStep(); step > kReadStep) {
            WithStream([this, step](auto& stream) {
                stream.async_read_some(FBuffer.prepare(step),
                                       beast::bind_front_handler(&TConnection::OnBodyBytes, shared_from_this()));
            });
            return;
        }
        WithStream([this](auto& stream) {
            http::async_read_some(stream, FBuffer, *FParser,
                                  beast::bind_front_handler(&TConnection::OnRead, shared_from_this()));
        });
    }

    // How much to receive at once: kReadStep, or what of a judged header's stated body length has
    // not come yet, up to kBodyStep.
    size_t ReceiveStep() const {
        if (!FParser->is_header_done() || !FHeaderChecked) return kReadStep;
        const auto remaining = FParser->content_length_remaining();
        if (!remaining || *remaining <= FBuffer.size()) return kReadStep;
        return static_cast<size_t>(std::clamp<uint64_t>(*remaining - FBuffer.size(), kReadStep, kBodyStep));
    }

    // Bytes of a body, taken by the parser at once, so that the buffer never holds more than a
    // step; a body cut off gets no answer.
    void OnBodyBytes(beast::error_code ec, size_t received) {
        FBuffer.commit(received);
        if (ec) return CloseNow();
        if (const beast::error_code parsed = ParseBuffered()) return OnReadError(parsed);
        Continue();
    }

    // A peer that leaves or stays silent before its request's first byte gets no answer.
    void OnFirstBytes(beast::error_code ec, size_t received) {
        if (ec) return CloseNow();
        FBuffer.commit(received);
        StartDeadline();
        ReadSome();
    }

    void OnRead(beast::error_code ec, size_t) {
        if (ec) return OnReadError(ec);
        Continue();
    }

    // With what the parser holds: the engine's own answer to a header it refuses, the go-ahead a
    // client waits for, the worker for a complete request, or the next read.
    void Continue() {
        if (FParser->is_header_done() && !FHeaderChecked) {
            FHeaderChecked = true;
            if (!TransferEncodingAccepted(FParser->get())) return Refuse(400);
            switch (CheckHeader()) {
                case THeaderStep::hsRead:
                    break;
                case THeaderStep::hsTooLarge:
                    return Refuse(413);
                case THeaderStep::hsWithoutBody:
                    TakeHeaderOnly();
                    return Submit();
            }
        }
        // Also for a header that a worker judged while it looked for the next request.
        if (FParser->is_header_done() && !FGoAheadSent && !FParser->is_done() && ExpectsContinue(FParser->get())) {
            FGoAheadSent = true;
            StartWrite({TPiece{nullptr, kContinue}}, [this](bool ok) {
                if (ok)
                    ReadSome();
                else
                    CloseNow();
            });
            return;
        }
        if (FParser->is_done()) return Dispatch();
        ReadSome();
    }

    void OnReadError(beast::error_code ec) {
        if (ec == http::error::body_limit) return Refuse(413);
        if (ec == http::error::header_limit) return Refuse(431);
        // A request cut off by its sender gets no answer; a request that does not parse gets 400.
        if (ec.category() == http::make_error_code(http::error::bad_method).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
            return Refuse(400);
        CloseNow();
    }

    void TakeRequest() {
        FRequest = FParser->release();
        FParser.reset();
        FStarted = false;
        FDeadline.reset();
        FBodyLeft = false;
    }

    // The request with its header alone: nothing of the body is read, and what of it has come is
    // dropped. The connection closes after the answer, whose close drains the rest unread.
    void TakeHeaderOnly() {
        TakeRequest();
        FRequest.body().clear();
        FBuffer.consume(FBuffer.size());
        FBodyLeft = true;
    }

    void Dispatch() {
        TakeRequest();
        Submit();
    }

    void Submit() {
        Tcp().expires_never();
        if (!FRun.Pool->Submit([self = shared_from_this()] { self->Handle(); })) CloseNow();
    }

    void AfterRequest(bool keepAlive) {
        if (FBroken) return CloseNow();
        if (keepAlive && !FRun.Stopping)
            ReadHeader();
        else
            Shutdown();
    }

    // On the strand: the held answer goes out once its delay has passed, then the connection goes
    // on as after any answer.
    void SendHeld(bool keepAlive) {
        if (FHeldDelay.count() <= 0) return WriteHeld(keepAlive);
        if (!FTimer) FTimer.emplace(Tcp().get_executor());
        FTimer->expires_after(FHeldDelay);
        FTimer->async_wait([self = shared_from_this(), keepAlive](beast::error_code) { self->WriteHeld(keepAlive); });
    }

    void WriteHeld(bool keepAlive) {
        StartWrite(std::move(FHeld), [this, keepAlive](bool ok) {
            if (!ok || FHeldLength == 0) return EndHeld(ok, keepAlive);
            FFileDone = [this, keepAlive](bool fileOk) { EndHeld(fileOk, keepAlive); };
            if (FTlsStream)
                FileBlock();
            else
                FileStep();
        });
    }

    void EndHeld(bool ok, bool keepAlive) {
        ReleaseHeld();
        if (ok)
            AfterRequest(keepAlive);
        else
            CloseNow();
    }

    void ReleaseHeld() {
        FHeld.clear();
        if (FHeldFile >= 0) ::close(FHeldFile);
        FHeldFile = -1;
        FHeldLength = 0;
        std::string().swap(FBlock);
        ReleaseAnswerBytes(SIZE_MAX);
        if (!FHolding) return;
        FHolding = false;
        {
            std::lock_guard lock(FRun.HeldMutex);
            --FRun.HeldCount;
        }
        FRun.HeldDone.notify_all();
    }

    // On the strand of a plain connection: the held file by sendfile, as far as the socket takes it,
    // then again once the socket has room; the idle time bounds each wait.
    void FileStep() {
        const int fd = Tcp().socket().native_handle();
        while (FHeldLength > 0) {
            off_t position = static_cast<off_t>(FHeldOffset);
            const size_t step = static_cast<size_t>(std::min<uint64_t>(FHeldLength, uint64_t{1} << 30));
            const ssize_t sent = ::sendfile(fd, FHeldFile, &position, step);
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return AwaitRoom();
            if (sent <= 0) return FinishFile(false);
            FHeldOffset += static_cast<uint64_t>(sent);
            FHeldLength -= static_cast<uint64_t>(sent);
        }
        FinishFile(true);
    }

    void AwaitRoom() {
        // A timer that fires after its wait has ended belongs to an older wait and cancels nothing.
        const uint64_t wait = ++FRoomWait;
        const std::chrono::seconds idle = FRun.Options.IdleTimeout;
        if (idle.count() > 0) {
            if (!FTimer) FTimer.emplace(Tcp().get_executor());
            FTimer->expires_after(idle);
            FTimer->async_wait([self = shared_from_this(), wait](beast::error_code ec) {
                beast::error_code ignored;
                if (!ec && self->FRoomWait == wait) self->Tcp().socket().cancel(ignored);
            });
        }
        Tcp().socket().async_wait(tcp::socket::wait_write, [self = shared_from_this()](beast::error_code ec) {
            ++self->FRoomWait;
            if (self->FTimer) self->FTimer->cancel();
            if (ec)
                self->FinishFile(false);
            else
                self->FileStep();
        });
    }

    // On the strand of a TLS connection: the held file a block at a time.
    void FileBlock() {
        if (FHeldLength == 0) return FinishFile(true);
        FBlock.resize(static_cast<size_t>(std::min<uint64_t>(FHeldLength, kFileBlock)));
        size_t done = 0;
        while (done < FBlock.size()) {
            const ssize_t got =
                ::pread(FHeldFile, FBlock.data() + done, FBlock.size() - done, static_cast<off_t>(FHeldOffset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return FinishFile(false);
            done += static_cast<size_t>(got);
        }
        FHeldOffset += FBlock.size();
        FHeldLength -= FBlock.size();
        StartWrite({TPiece{nullptr, FBlock}}, [this](bool ok) {
            if (ok)
                FileBlock();
            else
                FinishFile(false);
        });
    }

    void FinishFile(bool ok) {
        std::function<void(bool)> done = std::move(FFileDone);
        FFileDone = nullptr;
        done(ok);
    }

    // The engine's own answer to a request it does not hand on; the connection closes after it.
    void Refuse(int status) {
        FOwnAnswer = OwnAnswerHead(status);
        StartWrite({TPiece{nullptr, FOwnAnswer}}, [this](bool ok) {
            if (ok)
                Shutdown();
            else
                CloseNow();
        });
    }

    // The pieces must live until done is called. The callback captures no owner: every step is a
    // completion that holds the connection.
    void StartWrite(TPieceList pieces, std::function<void(bool)> done) {
        FWrite = std::move(pieces);
        std::erase_if(FWrite, [](const TPiece& piece) { return piece.Bytes.empty(); });
        FWriteDone = std::move(done);
        if (FWrite.empty()) return FinishWrite(true);
        WriteStep();
    }

    void WriteStep() {
        // A TLS stream writes from the first buffer only and takes an empty one for done, so none
        // goes in. The operation copies the list, so it lives as long.
        std::vector<asio::const_buffer> buffers;
        size_t step = 0;
        for (const TPiece& piece : FWrite) {
            if (step == kWriteStep) break;
            const size_t take = std::min(piece.Bytes.size(), kWriteStep - step);
            buffers.emplace_back(piece.Bytes.data(), take);
            step += take;
        }
        Arm(Tcp(), FRun.Options.IdleTimeout);
        WithStream([this, &buffers, step](auto& stream) {
            asio::async_write(stream, buffers, [self = shared_from_this(), step](beast::error_code ec, size_t) {
                if (ec) return self->FinishWrite(false);
                self->ReleaseAnswerBytes(ConsumePieces(self->FWrite, step));
                if (self->FWrite.empty())
                    self->FinishWrite(true);
                else
                    self->WriteStep();
            });
        });
    }

    void FinishWrite(bool ok) {
        Tcp().expires_never();
        FWrite.clear();
        std::function<void(bool)> done = std::move(FWriteDone);
        FWriteDone = nullptr;
        done(ok);
    }

    void Shutdown() {
        const std::chrono::seconds idle = FRun.Options.IdleTimeout;
        Arm(Tcp(), idle.count() > 0 ? std::min(idle, kLingerTime) : kLingerTime);
        if (FTlsStream) {
            FTlsStream->async_shutdown([self = shared_from_this()](beast::error_code) { self->CloseNow(); });
            return;
        }
        beast::error_code ec;
        Tcp().socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return CloseNow();
        FDrain.resize(4096);
        Drain();
    }

    void Drain() {
        Tcp().async_read_some(asio::buffer(FDrain), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                self->CloseNow();
            else
                self->Drain();
        });
    }

    void CloseNow() {
        beast::error_code ec;
        Tcp().socket().shutdown(tcp::socket::shutdown_both, ec);
        Tcp().close();
    }

    TRun& FRun;
    const std::string FAddress;
    std::optional<beast::tcp_stream> FPlainStream;
    std::optional<TTlsStream> FTlsStream;
    tcp::endpoint FLocal;
    tcp::endpoint FRemote;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<http::string_body>> FParser;
    bool FHeaderChecked = false;
    bool FGoAheadSent = false;  // the "100 Continue" of the current request
    bool FBodyLeft = false;
    bool FStarted = false;  // the current request's first byte has come
    std::optional<std::chrono::steady_clock::time_point> FDeadline;
    TRequest FRequest;
    TPieceList FWrite;
    std::function<void(bool)> FWriteDone;
    std::string FOwnAnswer;
    std::vector<char> FDrain;
    bool FBroken = false;  // a write failed or was refused; the peer gets nothing more
    std::string FClient;   // the client address whose bound of answer bytes the connection draws on
    // The held answer: its pieces, then the rest of its file (a descriptor of the connection's own).
    TPieceList FHeld;
    int FHeldFile = -1;
    uint64_t FHeldOffset = 0;
    uint64_t FHeldLength = 0;
    // Counted answer bytes not yet gone out: the copies, against the client address's bound, and
    // those counted against the server's.
    size_t FAddressBytes = 0;
    size_t FServerBytes = 0;
    bool FCutByServer = false;  // the last send was cut off by the server's bounds
    std::chrono::milliseconds FHeldDelay{0};
    bool FHolding = false;
    std::function<void(bool)> FFileDone;
    std::string FBlock;      // a block of the held file on its way through TLS
    uint64_t FRoomWait = 0;  // the number of the wait for room to send the held file
    std::optional<asio::steady_timer> FTimer;
};

// ---- The request context -------------------------------------------------------------------

class TEngineContext final : public THttpServerContext {
public:
    explicit TEngineContext(TConnection& connection) : TEngineContext(connection, connection.Request()) {}
    // A request whose header alone has arrived, for the header check: it sends nothing.
    TEngineContext(TConnection& connection, const TRequest& request)
        : FConnection(connection),
          FRequest(request),
          FClientAddress(Utf8ToStr(AddressText(connection.Remote().address()))) {
        SplitTarget();
    }

    std::string RequestHeader(std::string_view name) const override {
        if (const std::string* value = RewrittenHeader(name)) return *value;
        const auto field = FRequest.find(beast::string_view(name.data(), name.size()));
        return field == FRequest.end() ? std::string() : View(field->value());
    }
    TString ClientAddress() const override { return FClientAddress; }
    TString PeerAddress() const override { return Utf8ToStr(AddressText(FConnection.Remote().address())); }
    void SetClientAddress(TString address) override { FClientAddress = std::move(address); }
    void SetForwardedOrigin(std::string_view scheme, TStringView host) override {
        if (!scheme.empty()) FForwardedScheme = scheme;
        if (!host.empty()) FForwardedHost = host;
    }

    TString UriHost() const override {
        if (!FForwardedHost.empty()) return FForwardedHost;
        std::string host;
        int port = 0;
        SplitAuthority(host, port);
        return Utf8ToStr(host);
    }
    int LocalPort() const override { return FConnection.Local().port(); }
    int UriPort() const override {
        std::string host;
        int port = 0;
        SplitAuthority(host, port);
        return port;
    }
    TString Method() const override {
        std::string method = View(FRequest.method_string());
        for (char& c : method) c = AsciiUpper(c);
        return Utf8ToStr(method);
    }
    // A rewritten header stands where the client's first one of that name stood and hides the
    // others, so the log shows what the module saw.
    std::vector<std::pair<std::string, std::string>> RequestHeaders() const override {
        std::vector<std::pair<std::string, std::string>> headers;
        std::vector<bool> listed(FRewrittenHeaders.size(), false);
        for (const auto& field : FRequest) {
            const std::string name = View(field.name_string());
            const size_t index = RewrittenIndex(name);
            if (index == FRewrittenHeaders.size()) {
                headers.emplace_back(name, View(field.value()));
            } else if (!listed[index]) {
                listed[index] = true;
                headers.emplace_back(name, FRewrittenHeaders[index].second);
            }
        }
        for (size_t index = 0; index < FRewrittenHeaders.size(); ++index)
            if (!listed[index]) headers.push_back(FRewrittenHeaders[index]);
        return headers;
    }
    std::string RequestUrl() const override {
        const std::string target = View(FRequest.target());
        const std::string scheme = !FForwardedScheme.empty() ? FForwardedScheme
                                   : FConnection.IsTls()     ? "https"
                                                             : "http";
        if (!FForwardedHost.empty()) {
            const size_t query = target.find('?');
            const std::string rest =
                query == std::string::npos ? std::string() : target.substr(query, target.find('#', query) - query);
            return scheme + "://" + StrToUtf8(FForwardedHost) + ":" + std::to_string(UriPort()) + FPath + rest;
        }
        if (FAbsoluteTarget) return target;
        const std::string host = View(FRequest[http::field::host]);
        return scheme + "://" + (IsBlank(host) ? EndpointText(FConnection.Local()) : std::string(TrimView(host))) +
               target;
    }
    std::string StatusReason() const override { return ReasonText(FStatus); }
    std::string RequestPath() const override { return FPath; }
    std::string_view RequestBody() const override { return FRequest.body(); }
    bool BodyUnread() const override { return FConnection.BodyLeft(); }
    bool ClientGone() const override { return FConnection.PeerClosed(); }

    // The parsed request stays as received; the rewritten headers lie over it.
    void SetRequestHeader(std::string_view name, std::string_view value) override {
        std::string cleanName = HeaderText(name);
        const size_t index = RewrittenIndex(cleanName);
        if (index < FRewrittenHeaders.size())
            FRewrittenHeaders[index].second = HeaderText(value);
        else
            FRewrittenHeaders.emplace_back(std::move(cleanName), HeaderText(value));
    }
    void SetData(std::string_view name, std::string_view value) override {
        FData.insert_or_assign(std::string(name), value);
    }
    bool HasData(std::string_view name) const override { return FData.find(name) != FData.end(); }

    void SetResponseHeader(std::string_view name, std::string_view value) override {
        const std::string cleanName = HeaderText(name);
        for (auto& [existing, existingValue] : FResponseHeaders)
            if (AsciiSame(existing, cleanName)) {
                existingValue = HeaderText(value);
                return;
            }
        FResponseHeaders.emplace_back(cleanName, HeaderText(value));
    }
    void SetStatusCode(int status) override { FStatus = status; }
    int StatusCode() const override { return FStatus; }

    // What the client does not take at once goes out later on the strand, and nobody waits for the
    // outcome: a client that leaves meanwhile only misses an answer it no longer reads.
    bool SendResponse(std::string_view contentType, std::string_view body) override {
        if (FSent) return false;
        bool sendBody = false;
        const std::string head = ResponseHeadFor(contentType, body.size(), sendBody);
        TPieceList pieces{TPiece{nullptr, head}};
        if (sendBody) pieces.push_back(TPiece{nullptr, body});
        FSendOk = FConnection.Send(std::move(pieces), -1, 0, 0, FDelay);
        return FSendOk;
    }
    bool SendSharedResponse(std::string_view contentType, const THttpSharedBody& body) override {
        if (FSent) return false;
        uint64_t length = 0;
        for (const auto& part : body) length += part ? part->size() : 0;
        bool sendBody = false;
        const std::string head = ResponseHeadFor(contentType, length, sendBody);
        TPieceList pieces{TPiece{nullptr, head}};
        if (sendBody)
            for (const auto& part : body)
                if (part) pieces.push_back(TPiece{part, *part});
        FSendOk = FConnection.Send(std::move(pieces), -1, 0, 0, FDelay);
        return FSendOk;
    }
    bool SendFileResponse(std::string_view contentType, int fd, uint64_t offset, uint64_t length) override {
        if (FSent) return false;
        bool sendBody = false;
        const std::string head = ResponseHeadFor(contentType, length, sendBody);
        FSendOk = FConnection.Send({TPiece{nullptr, head}}, fd, offset, sendBody ? length : 0, FDelay);
        return FSendOk;
    }
    void DelayResponse(std::chrono::milliseconds delay) override {
        if (!FSent && delay.count() > 0) FDelay += delay;
    }
    bool CutByServer() const override { return FSent && !FSendOk && FConnection.CutByServer(); }

    bool Sent() const { return FSent; }
    // Whether the connection may carry another request.
    bool KeepAlive() const { return FSent && FSendOk && FKeepAlive; }
    void CloseAfter() { FCloseAfter = true; }

private:
    // The response's head for a body of that length; marks the response sent. sendBody tells
    // whether the body follows (not for HEAD or a status without one).
    std::string ResponseHeadFor(std::string_view contentType, uint64_t length, bool& sendBody) {
        FSent = true;
        const int status = FStatus >= 100 && FStatus <= 999 ? FStatus : 500;
        // An unread body stands between this answer and any next request.
        bool close = !FRequest.keep_alive() || FConnection.Run().Stopping || FCloseAfter || FConnection.BodyLeft();
        TFieldList fields;
        bool hasServer = false;
        for (const auto& [name, value] : FResponseHeaders) {
            if (AsciiSame(name, "Connection")) {
                if (AsciiSame(TrimView(value), "close")) close = true;
                continue;
            }
            if (AsciiSame(name, "Content-Length") || AsciiSame(name, "Transfer-Encoding") ||
                (AsciiSame(name, "Content-Type") && !contentType.empty()))
                continue;
            if (AsciiSame(name, "Server")) hasServer = true;
            fields.emplace_back(name, value);
        }
        const std::string& serverName = FConnection.Run().Options.ServerName;
        if (!hasServer && !serverName.empty()) fields.emplace(fields.begin(), "Server", HeaderText(serverName));
        if (!contentType.empty()) fields.emplace_back("Content-Type", HeaderText(contentType));
        const bool hasBody = StatusHasBody(status);
        if (hasBody) fields.emplace_back("Content-Length", std::to_string(length));
        if (close)
            fields.emplace_back("Connection", "close");
        else if (FRequest.version() < 11)
            fields.emplace_back("Connection", "keep-alive");
        FKeepAlive = !close;
        sendBody = hasBody && FRequest.method() != http::verb::head;
        return ResponseHead(status, fields);
    }

    // An absolute-form target ("http://host:port/path") names the host itself.
    void SplitTarget() {
        const std::string target = View(FRequest.target());
        const size_t scheme = target.find("://");
        if (!target.empty() && target[0] != '/' && scheme != std::string::npos && scheme < target.find('/')) {
            FAbsoluteTarget = true;
            const size_t pathStart = target.find_first_of("/?#", scheme + 3);
            FAuthority = target.substr(scheme + 3, pathStart == std::string::npos ? pathStart : pathStart - scheme - 3);
            FPath = pathStart == std::string::npos ? std::string() : target.substr(pathStart);
        } else {
            FPath = target;
        }
        FPath = FPath.substr(0, FPath.find_first_of("?#"));
        if (FAbsoluteTarget && FPath.empty()) FPath = "/";
    }

    size_t RewrittenIndex(std::string_view name) const {
        size_t index = 0;
        while (index < FRewrittenHeaders.size() && !AsciiSame(FRewrittenHeaders[index].first, name)) ++index;
        return index;
    }
    const std::string* RewrittenHeader(std::string_view name) const {
        const size_t index = RewrittenIndex(name);
        return index < FRewrittenHeaders.size() ? &FRewrittenHeaders[index].second : nullptr;
    }

    // The host as the URI has it (an IPv6 address in brackets) and the port, which is the bound
    // port when the authority names none.
    void SplitAuthority(std::string& host, int& port) const {
        std::string authority = FAbsoluteTarget ? FAuthority : View(FRequest[http::field::host]);
        authority = std::string(TrimView(authority));
        port = FConnection.Local().port();
        if (authority.empty()) {
            host = UriAddressText(FConnection.Local().address());
            return;
        }
        const size_t at = authority.rfind('@');
        if (at != std::string::npos) authority.erase(0, at + 1);
        size_t colon = std::string::npos;
        if (authority[0] == '[') {
            const size_t close = authority.find(']');
            if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':')
                colon = close + 1;
        } else {
            colon = authority.rfind(':');
        }
        host = authority.substr(0, colon);
        if (colon == std::string::npos) return;
        const std::string digits = authority.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return;
        const int value = std::stoi(digits);
        if (value > 0 && value <= 65535) port = value;
    }

    TConnection& FConnection;
    const TRequest& FRequest;
    TString FClientAddress;
    std::string FForwardedScheme;
    TString FForwardedHost;
    std::string FPath;
    std::string FAuthority;
    bool FAbsoluteTarget = false;
    int FStatus = 200;
    TFieldList FResponseHeaders;
    TFieldList FRewrittenHeaders;
    std::map<std::string, std::string, std::less<>> FData;
    bool FSent = false;
    bool FSendOk = false;
    bool FKeepAlive = false;
    bool FCloseAfter = false;
    std::chrono::milliseconds FDelay{0};
};

void TConnection::Handle() {
    for (;;) {
        const bool keepAlive = RunRequest();
        if (FHolding) {
            asio::post(Tcp().get_executor(), [self = shared_from_this(), keepAlive] { self->SendHeld(keepAlive); });
            return;
        }
        if (keepAlive && !FRun.Stopping && !FTlsStream && !FBroken) {
            if (NextInline()) continue;
            return;
        }
        asio::post(Tcp().get_executor(), [self = shared_from_this(), keepAlive] { self->AfterRequest(keepAlive); });
        return;
    }
}

bool TConnection::RunRequest() {
    bool keepAlive = false;
    {
        TEngineContext context(*this);
        bool failed = false;
        try {
            FRun.Handler(context);
        } catch (...) {
            failed = true;
        }
        if (!context.Sent()) {
            // The status set so far goes out with no body; an escaped error ends the connection.
            if (failed) {
                context.SetStatusCode(500);
                context.CloseAfter();
            }
            context.SendEmpty();
        }
        keepAlive = context.KeepAlive();
    }
    return keepAlive;
}

THeaderStep TConnection::CheckHeader() {
    // A request without a body has nothing to save.
    if (!FRun.Options.HeaderCheck || FParser->is_done()) return THeaderStep::hsRead;
    THttpHeaderVerdict verdict;
    try {
        const TEngineContext header(*this, FParser->get());
        verdict = FRun.Options.HeaderCheck(header);
    } catch (...) {
        // The request goes on as any other; its handler has the last word.
        return THeaderStep::hsRead;
    }
    if (verdict.WithoutBody) return THeaderStep::hsWithoutBody;
    if (verdict.MaxBodyBytes == 0 || verdict.MaxBodyBytes >= FRun.Options.MaxBodyBytes) return THeaderStep::hsRead;
    // A stated length is judged now, before the parser makes room for it; chunks as they come.
    const boost::optional<uint64_t> length = FParser->content_length();
    if (length && *length > verdict.MaxBodyBytes) return THeaderStep::hsTooLarge;
    FParser->body_limit(verdict.MaxBodyBytes);
    return THeaderStep::hsRead;
}

// ---- Listening -------------------------------------------------------------------------------

void Admit(TRun& run, TListener& listener, tcp::socket socket) {
    const int limit = run.Options.MaxConnections;
    const int before = run.ConnectionCount.fetch_add(1);
    beast::error_code ec;
    if (limit > 0 && before >= limit) {
        --run.ConnectionCount;
        socket.close(ec);
        return;
    }
    // One address may not take every place: the others are still served.
    std::string address;
    if (run.Options.MaxConnectionsPerIp > 0) {
        address = AddressText(socket.remote_endpoint(ec).address());
        if (!TakeAddress(run, address)) {
            --run.ConnectionCount;
            socket.close(ec);
            return;
        }
    }
    std::shared_ptr<TConnection> connection;
    try {
        connection = std::make_shared<TConnection>(run, std::move(socket), listener.Tls, address);
    } catch (...) {
        if (!address.empty()) ReleaseAddress(run, address);
        --run.ConnectionCount;
        return;
    }
    connection->Start();
}

void Accept(TRun& run, TListener& listener) {
    listener.Acceptor.async_accept(
        asio::make_strand(run.Io), [&run, &listener](beast::error_code ec, tcp::socket socket) {
            if (run.Stopping || !listener.Acceptor.is_open() || ec == asio::error::operation_aborted) return;
            if (ec) {
                // Out of descriptors or memory: try again shortly instead of spinning.
                listener.Retry.expires_after(kAcceptRetry);
                listener.Retry.async_wait([&run, &listener](beast::error_code waitError) {
                    if (!waitError) Accept(run, listener);
                });
                return;
            }
            Admit(run, listener, std::move(socket));
            Accept(run, listener);
        });
}

// The zone of a link-local address, from the interface that carries it; 0 when none does.
unsigned long LinkLocalScope(const asio::ip::address_v6& address) {
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) != 0) return 0;
    unsigned long scope = 0;
    const asio::ip::address_v6::bytes_type bytes = address.to_bytes();
    for (const ifaddrs* entry = first; entry != nullptr && scope == 0; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) continue;
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
        if (std::memcmp(&in6->sin6_addr, bytes.data(), bytes.size()) != 0) continue;
        scope = in6->sin6_scope_id != 0 ? in6->sin6_scope_id : ::if_nametoindex(entry->ifa_name);
    }
    ::freeifaddrs(first);
    return scope;
}

struct TListenAddress {
    tcp::endpoint Endpoint;
    bool DualStack = false;  // "": every IPv6 and IPv4 address on one socket
    bool Skip = false;       // a link-local address no interface carries
};

bool ResolveBinding(const TEngineBinding& binding, TListenAddress& target, TString& error) {
    std::string text(TrimView(binding.Address));
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty()) {
        target.Endpoint = tcp::endpoint(tcp::v6(), binding.Port);
        target.DualStack = true;
        return true;
    }
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(text, ec);
    if (ec) {
        error = Str("Invalid address '" + text + "'.");
        return false;
    }
    target.Endpoint = tcp::endpoint(address, binding.Port);
    if (address.is_v6() && address.to_v6().is_link_local() && address.to_v6().scope_id() == 0) {
        asio::ip::address_v6 scoped = address.to_v6();
        scoped.scope_id(LinkLocalScope(scoped));
        target.Skip = scoped.scope_id() == 0;
        target.Endpoint.address(scoped);
    }
    return true;
}

bool OpenListener(TRun& run, const TListenAddress& address, bool tls, uint16_t& port, TString& error) {
    TListener& listener = run.Listeners.emplace_back(asio::make_strand(run.Io));
    listener.Tls = tls;
    tcp::acceptor& acceptor = listener.Acceptor;
    tcp::endpoint endpoint = address.Endpoint;
    beast::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (ec && address.DualStack) {
        // No IPv6 on this host: every IPv4 address then.
        endpoint = tcp::endpoint(tcp::v4(), endpoint.port());
        ec.clear();
        acceptor.open(endpoint.protocol(), ec);
    }
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec && endpoint.address().is_v6()) acceptor.set_option(asio::ip::v6_only(!address.DualStack), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    const int backlog =
        run.Options.ListenBacklog > 0 ? run.Options.ListenBacklog : asio::socket_base::max_listen_connections;
    if (!ec) acceptor.listen(backlog, ec);
    if (!ec) port = acceptor.local_endpoint(ec).port();
    if (ec) {
        error = Str("Could not bind socket on " + EndpointText(endpoint) + " (" + ec.message() + ").");
        return false;
    }
    return true;
}

// One socket per address and port; a binding that repeats one shares its socket.
bool OpenListeners(TRun& run, TString& error) {
    std::vector<std::pair<TListenAddress, uint16_t>> opened;
    for (const TEngineBinding& binding : run.Options.Bindings) {
        TListenAddress address;
        if (!ResolveBinding(binding, address, error)) return false;
        uint16_t port = 0;
        if (!address.Skip) {
            const auto same = std::find_if(opened.begin(), opened.end(), [&](const auto& entry) {
                return binding.Port != 0 && entry.first.Endpoint == address.Endpoint &&
                       entry.first.DualStack == address.DualStack;
            });
            if (same != opened.end()) {
                port = same->second;
            } else {
                if (!OpenListener(run, address, binding.Tls, port, error)) return false;
                opened.emplace_back(address, port);
            }
        }
        run.Ports.push_back(port);
    }
    if (opened.empty()) {
        error = Str("No Ips.");
        return false;
    }
    return true;
}

// ---- TLS -------------------------------------------------------------------------------------

TString FileText(std::string_view pattern, const std::string& file) {
    std::string text(pattern);
    text.replace(text.find("%s"), 2, file);
    return Str(text);
}

bool FileMissing(const std::string& file) {
    std::error_code ec;
    return !std::filesystem::is_regular_file(std::filesystem::path(file), ec);
}

bool CheckTlsFiles(const TEngineTls& tls, TString& error) {
    if (IsBlank(tls.CertificateFile))
        error = Str("TLS public certificate is empty.");
    else if (FileMissing(tls.CertificateFile))
        error = FileText("TLS certificate file '%s' not found.", tls.CertificateFile);
    else if (IsBlank(tls.KeyFile))
        error = Str("TLS key file is empty.");
    else if (FileMissing(tls.KeyFile))
        error = FileText("TLS key file '%s' not found.", tls.KeyFile);
    else if (!tls.RootCertificateFile.empty() && FileMissing(tls.RootCertificateFile))
        error = FileText("TLS root certificate file '%s' not found.", tls.RootCertificateFile);
    else if (!tls.DhParametersFile.empty() && FileMissing(tls.DhParametersFile))
        error = FileText("TLS DH parameters file '%s' not found.", tls.DhParametersFile);
    return error.empty();
}

bool BuildTlsContext(TRun& run, TString& error) {
    const TEngineTls& tls = run.Options.Tls;
    try {
        run.Tls.emplace(ssl::context::tls_server);
    } catch (...) {
        error = Str("OpenSSL not loaded.");
        return false;
    }
    ssl::context& context = *run.Tls;
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_options(ssl::context::default_workarounds | ssl::context::single_dh_use);
    const std::string password = tls.KeyPassword;
    context.set_password_callback([password](size_t, ssl::context::password_purpose) { return password; });
    const auto failed = [&error](std::string_view pattern, const std::string& file, const beast::error_code& ec) {
        error = FileText(pattern, file);
        error.pop_back();
        error += Str(": " + ec.message() + ".");
        return false;
    };
    beast::error_code ec;
    context.use_certificate_chain_file(tls.CertificateFile, ec);
    if (ec) return failed("TLS certificate file '%s' not loaded.", tls.CertificateFile, ec);
    context.use_private_key_file(tls.KeyFile, ssl::context::pem, ec);
    if (ec) return failed("TLS key file '%s' not loaded.", tls.KeyFile, ec);
    if (SSL_CTX_check_private_key(context.native_handle()) != 1) {
        error = FileText("TLS key file '%s' does not match the certificate.", tls.KeyFile);
        return false;
    }
    if (!tls.RootCertificateFile.empty()) {
        context.load_verify_file(tls.RootCertificateFile, ec);
        if (ec) return failed("TLS root certificate file '%s' not loaded.", tls.RootCertificateFile, ec);
    }
    if (!tls.DhParametersFile.empty()) {
        context.use_tmp_dh_file(tls.DhParametersFile, ec);
        if (ec) return failed("TLS DH parameters file '%s' not loaded.", tls.DhParametersFile, ec);
    }
    return true;
}

void RunIo(asio::io_context& io) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (...) {
            // A failing completion must not take the I/O thread with it.
        }
    }
}

// Stops accepting, lets the running requests finish (their writes still need the I/O threads),
// then stops the I/O threads; the connections close as the context goes.
void StopRun(TRun& run) {
    run.Stopping = true;
    {
        // An answer that waits for room gives up now rather than when its wait is over.
        std::lock_guard lock(run.AddressMutex);
    }
    run.RoomFreed.notify_all();
    for (TListener& listener : run.Listeners) {
        const auto close = [&listener] {
            beast::error_code ec;
            listener.Acceptor.close(ec);
            listener.Retry.cancel();
        };
        if (run.IoThreads.empty()) {
            close();
            continue;
        }
        std::promise<void> closed;
        asio::post(listener.Acceptor.get_executor(), [&close, &closed] {
            close();
            closed.set_value();
        });
        closed.get_future().wait();
    }
    if (run.Pool) run.Pool->Stop();
    {
        // The held answers are the running requests' last part; their writes need the I/O threads.
        std::unique_lock lock(run.HeldMutex);
        if (!run.IoThreads.empty()) run.HeldDone.wait(lock, [&run] { return run.HeldCount == 0; });
    }
    run.Io.stop();
    for (std::thread& thread : run.IoThreads) thread.join();
    run.IoThreads.clear();
    run.Listeners.clear();
}

}  // namespace

class THttpEngine::TImpl {
public:
    std::mutex StartStop;  // one start or stop at a time
    mutable std::mutex Mutex;
    std::unique_ptr<TRun> Run;
};

THttpEngine::THttpEngine() : FImpl(std::make_unique<TImpl>()) {}

THttpEngine::~THttpEngine() { Stop(); }

bool THttpEngine::Start(const TEngineOptions& options, TRequestHandler handler, TString& error) {
    std::lock_guard startStop(FImpl->StartStop);
    error.clear();
    if (Running()) {
        error = Str("Server already started.");
        return false;
    }
    auto run = std::make_unique<TRun>();
    run->Options = options;
    run->Handler = std::move(handler);
    if (!run->Handler) {
        error = Str("No request handler.");
        return false;
    }
    const bool tls = std::any_of(options.Bindings.begin(), options.Bindings.end(),
                                 [](const TEngineBinding& binding) { return binding.Tls; });
    if (tls && !(CheckTlsFiles(options.Tls, error) && BuildTlsContext(*run, error))) return false;
    if (!OpenListeners(*run, error)) return false;
    // A thread per connection when there is no pool; such threads end after the idle time.
    const auto idle = std::max<std::chrono::milliseconds>(options.IdleTimeout, std::chrono::seconds(1));
    run->Pool = std::make_unique<TWorkerPool>(options.ThreadPool, idle);
    if (options.IdleWork) run->Pool->SetIdleWork(options.IdleWork, options.IdleWorkAfter);
    for (TListener& listener : run->Listeners) Accept(*run, listener);
    try {
        for (int i = 0; i < kIoThreads; ++i) run->IoThreads.emplace_back([io = &run->Io] { RunIo(*io); });
    } catch (const std::system_error& e) {
        StopRun(*run);
        error = Str(std::string("Could not start the server threads (") + e.what() + ").");
        return false;
    }
    std::lock_guard lock(FImpl->Mutex);
    FImpl->Run = std::move(run);
    return true;
}

void THttpEngine::Stop() {
    std::lock_guard startStop(FImpl->StartStop);
    std::unique_ptr<TRun> run;
    {
        std::lock_guard lock(FImpl->Mutex);
        run = std::move(FImpl->Run);
    }
    if (run) StopRun(*run);
}

bool THttpEngine::Running() const {
    std::lock_guard lock(FImpl->Mutex);
    return FImpl->Run != nullptr;
}

std::vector<uint16_t> THttpEngine::BoundPorts() const {
    std::lock_guard lock(FImpl->Mutex);
    return FImpl->Run ? FImpl->Run->Ports : std::vector<uint16_t>();
}

}  // namespace molvex
