#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// A response body made of texts that never change and that many responses may send at once (the
// cached API documents): each response keeps a reference, none a copy.
using THttpSharedBody = std::vector<std::shared_ptr<const std::string>>;
// The body's texts one after another.
std::string SharedBodyText(const THttpSharedBody& body);

// One HTTP request and its response, as the command core sees them. The HTTP server implements
// it; commands run internally have none.
class THttpServerContext {
public:
    virtual ~THttpServerContext() = default;

    // A request header's value ("" when absent); names ignore case.
    virtual std::string RequestHeader(std::string_view name) const = 0;
    virtual TString ClientAddress() const = 0;
    virtual TString UriHost() const = 0;
    virtual int UriPort() const = 0;
    // The port the connection came in on, whatever the Host header names: it picks the data or
    // the web branch.
    virtual int LocalPort() const { return UriPort(); }
    // The upper-case method name: "GET", "HEAD", "POST", ...
    virtual TString Method() const = 0;
    // For the log: every request header as received (UTF-8), the absolute request URI and the
    // reason text of the response's status.
    virtual std::vector<std::pair<std::string, std::string>> RequestHeaders() const = 0;
    virtual std::string RequestUrl() const = 0;
    virtual std::string StatusReason() const = 0;
    // The URI's path as received: percent escapes kept, no query.
    virtual std::string RequestPath() const = 0;
    // The request body as received; valid as long as the context.
    virtual std::string_view RequestBody() const = 0;
    // Whether the server answers the request from its header alone: its body was never read (and
    // RequestBody is empty), since the header already decided the answer.
    virtual bool BodyUnread() const { return false; }
    // The path's segments, percent escapes decoded as UTF-8, empty segments skipped: "/api/Show%20Items"
    // gives "api" and "Show Items".
    TStringList PathSegments() const;

    // The address of the peer that connected, before any forwarding header was applied.
    virtual TString PeerAddress() const { return ClientAddress(); }
    // The forward middleware replaces the client address (and the URI's host, port and scheme)
    // with what a trusted proxy reports.
    virtual void SetClientAddress(TString /*address*/) {}
    // The scheme ("http" or "https", or empty) and host name (or empty) of the original request as a
    // trusted proxy reports them. The port stays the one connected to, since it picks the module.
    virtual void SetForwardedOrigin(std::string_view /*scheme*/, TStringView /*host*/) {}
    // Replaces (or adds) a request header, for middlewares that rewrite the request before the
    // module reads it (the cookie middleware sets "Authorization").
    virtual void SetRequestHeader(std::string_view /*name*/, std::string_view /*value*/) {}
    // Named values a middleware leaves for the rest of the request ("Cors": the accepted origin).
    virtual void SetData(std::string_view /*name*/, std::string_view /*value*/) {}
    virtual bool HasData(std::string_view /*name*/) const { return false; }
    // A header of the response; a second call with the same name replaces the value.
    virtual void SetResponseHeader(std::string_view /*name*/, std::string_view /*value*/) {}
    // Ends the response with the status set so far and no body (the guards' refusals).
    virtual bool SendEmpty() { return SendResponse("", ""); }
    // Whether the client has closed its connection while its request runs: nobody reads the
    // answer then, and a long request may as well stop. A context without a connection keeps its
    // client.
    virtual bool ClientGone() const { return false; }
    // Holds the response back for that long after it is sent (calls add up), without keeping the
    // request's thread: a client that pings or guesses passwords in a loop is slowed down, while
    // the thread serves others meanwhile. Without a timer of its own a context answers at once.
    virtual void DelayResponse(std::chrono::milliseconds /*delay*/) {}

    virtual void SetStatusCode(int status) = 0;
    virtual int StatusCode() const = 0;
    // Sets the content type and length and, unless the method is HEAD, the body. False when the
    // response could not be sent. The server may still be sending it after the call has returned,
    // from a copy of its own or, for SendSharedResponse, from the shared texts.
    virtual bool SendResponse(std::string_view contentType, std::string_view body) = 0;
    // As SendResponse with the texts of body one after another. This base joins them, for contexts
    // that only collect.
    virtual bool SendSharedResponse(std::string_view contentType, const THttpSharedBody& body);
    // As SendResponse with `length` bytes of the open file `fd` from `offset` as the body. The
    // caller may close the file once it returns (the server keeps a descriptor of its own while the
    // body goes out); the file need not fit into memory, since it goes out in blocks (or by
    // sendfile). This base reads it whole, for contexts that only collect.
    virtual bool SendFileResponse(std::string_view contentType, int fd, uint64_t offset, uint64_t length);
    // After a send that failed: whether the server cut the answer off by a bound of its own (it had
    // no room for the answer and answered 503 instead, or the client took nothing of it for too
    // long) rather than the connection failing. The client is still there, and keeps its session.
    virtual bool CutByServer() const { return false; }
};

// The client addresses that count as this machine.
bool IsLocalhostIp(TStringView address);

}  // namespace molvex
