#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/HttpServerContext.h"
#include "foundation/TypeString.h"
#include "server/TypeHttp.h"

namespace molvex {

// One listening socket.
struct TEngineBinding {
    std::string Address;  // "" or "0.0.0.0" / "::" for every address
    uint16_t Port = 0;
    bool Tls = false;
};

// The TLS files of the built-in engine.
struct TEngineTls {
    std::string CertificateFile;
    std::string KeyFile;
    std::string KeyPassword;  // clear text, held only in memory
    std::string RootCertificateFile;
    std::string DhParametersFile;
};

// Judges a request by its header once that has arrived, before any of its body is read. It runs
// on an I/O thread, so it must answer at once; the context gives the header only (no body) and
// takes no response.
using THeaderCheck = std::function<THttpHeaderVerdict(const THttpServerContext& header)>;

struct TEngineOptions {
    std::vector<TEngineBinding> Bindings;
    // Worker threads that run requests; below 1: one thread per connection.
    int ThreadPool = 100;
    int MaxConnections = 0;  // 0: no limit
    int ListenBacklog = 1000;
    // How long a connection may wait for the first byte of its next request.
    std::chrono::seconds IdleTimeout{60};
    // How long a request (its headers and body) may take from its first byte; 0: no limit. A
    // client that trickles its bytes in keeps no connection beyond it.
    std::chrono::milliseconds RequestTimeout{60000};
    // Connections one client address may hold at once; 0: no limit.
    int MaxConnectionsPerIp = 0;
    // Answer bytes of one client address that may wait in memory for their clients to read them
    // (shared texts and files do not count). An answer counts before it is copied: one that finds no
    // room goes out from its request thread while its client reads. 0: no limit.
    size_t MaxAnswerBytesPerIp = 64u * 1024 * 1024;
    // The same for all clients together, the large answers that go out from their request threads
    // included. A large answer counts before any of it goes out; one that finds no room within
    // AnswerWait is answered 503 instead (a single answer larger than the bound goes out alone).
    // 0: no limit.
    size_t MaxAnswerBytes = 1024u * 1024 * 1024;
    // How long an answer waits for room across the server, and how long one that goes out from its
    // request thread may go without its client taking a byte (through TLS or after a delay: a step
    // of 64 KB), before it is refused or cut off.
    std::chrono::milliseconds AnswerWait{10000};
    size_t MaxBodyBytes = 256u * 1024 * 1024;
    std::string ServerName = "MolvexServer";
    TEngineTls Tls;
    // Optional: a smaller body limit for a request, or its answer without reading the body.
    THeaderCheck HeaderCheck;
    // Optional: called once on a worker thread when no request has run for IdleWorkAfter (to free
    // memory kept for the next request).
    std::function<void()> IdleWork;
    std::chrono::milliseconds IdleWorkAfter{10000};
};

// Runs a complete request: guards, middlewares, module. Called on a worker thread; it hands the
// response to the context before it returns, and what the client does not take at once goes out
// without the worker.
using TRequestHandler = std::function<void(THttpServerContext& context)>;

// The HTTP(S) engine: accepts and reads on a few I/O threads and hands each complete request to
// a worker pool, so a long command never blocks reading or accepting; what a client does not read
// at once goes out from the I/O threads, so a client that stops reading holds no worker.
class THttpEngine {
public:
    THttpEngine();
    ~THttpEngine();
    THttpEngine(const THttpEngine&) = delete;
    THttpEngine& operator=(const THttpEngine&) = delete;

    // False with the error text when a binding or a TLS file fails; nothing keeps running then.
    bool Start(const TEngineOptions& options, TRequestHandler handler, TString& error);
    // Stops accepting, lets running requests finish, closes the connections.
    void Stop();
    bool Running() const;
    // The ports actually bound, in binding order (a binding with port 0 gets a free port).
    std::vector<uint16_t> BoundPorts() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace molvex
