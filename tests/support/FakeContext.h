/*
 * Holds one request and its response in plain public fields, so that code written for
 * THttpServerContext runs without a socket. A test fills in the request fields, passes the object
 * on, and then reads the status, headers and body that were left in it. Request headers are kept
 * twice: Headers answers lookups by lower-case name, while Raw keeps order, spelling and repeats
 * and is preferred when the whole list is asked for. Nothing is locked, so one object belongs to
 * one thread at a time.
 */
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/HttpServerContext.h"
#include "foundation/UtilString.h"

namespace molvex::test {

// An HTTP request and response held in memory.
class TFakeContext : public THttpServerContext {
public:
    std::map<std::string, std::string> Headers;            // lower-case names
    std::vector<std::pair<std::string, std::string>> Raw;  // as received, when a test sets them
    std::string Url;
    std::string Path = "/";
    std::string RequestContent;  // the request body
    std::string Reason = "OK";
    TString Address = u"10.1.2.3";
    TString Host = u"localhost";
    int Port = 8700;
    int Local = 0;
    TString HttpMethod = u"POST";
    int Status = 0;
    std::string ContentType;  // of the response
    std::string Body;         // of the response
    // Makes SendResponse return false before it changes anything, so Sends, ContentType and Body
    // keep their earlier values.
    bool FailSend = false;
    bool CutSend = false;  // a failed send was the server's own cut
    TString Peer;          // the connected peer when it differs from Address; empty: Address
    std::vector<std::pair<std::string, std::string>> ResponseHeaders;  // in the order first set
    int Sends = 0;                                                     // responses sent
    std::chrono::milliseconds Delay{0};                                // the delay asked for the response

    // Looks in Headers alone, so an entry put only into Raw is not found. An absent header and an
    // empty one both give "".
    std::string RequestHeader(std::string_view name) const override {
        std::string key(name);
        // The cast is needed because std::tolower is undefined for negative values, which a char
        // above 127 can be.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = Headers.find(key);
        return it == Headers.end() ? std::string() : it->second;
    }
    // Repeats are kept in Raw, while Headers holds the last value. Adding "Cookie" with a and then
    // "cookie" with b leaves two entries in Raw and b under "cookie".
    void AddHeader(const std::string& name, const std::string& value) {
        Raw.emplace_back(name, value);
        std::string key = name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Headers[key] = value;
    }
    // Replaces every header of that name, as received and by lower-case name.
    void SetRequestHeader(std::string_view name, std::string_view value) override {
        std::string key(name);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Headers[key] = value;
        // An empty Raw means that the test works with Headers alone. An entry added here would
        // make RequestHeaders return Raw and hide all the others.
        if (Raw.empty()) return;
        bool replaced = false;
        // The first match takes the new value in its place and later matches are erased. Setting X
        // to 9 in X:1, Y:2, X:3 leaves X:9, Y:2.
        for (auto it = Raw.begin(); it != Raw.end();) {
            if (!StrSame(Utf8ToStr(it->first), Utf8ToStr(name))) {
                ++it;
            } else if (replaced) {
                it = Raw.erase(it);
            } else {
                it->second = value;
                replaced = true;
                ++it;
            }
        }
        if (!replaced) Raw.emplace_back(name, value);
    }
    // std::less<> lets HasData search by string_view without building a string.
    std::map<std::string, std::string, std::less<>> Data;  // named request data
    void SetData(std::string_view name, std::string_view value) override {
        Data.insert_or_assign(std::string(name), value);
    }
    bool HasData(std::string_view name) const override { return Data.find(name) != Data.end(); }
    std::vector<std::pair<std::string, std::string>> RequestHeaders() const override {
        if (!Raw.empty()) return Raw;
        // Without Raw the list comes in the map's order, sorted by lower-case name.
        return {Headers.begin(), Headers.end()};
    }
    std::string RequestUrl() const override { return Url; }
    std::string RequestPath() const override { return Path; }
    std::string_view RequestBody() const override { return RequestContent; }
    bool Unread = false;  // the server left the body unread
    bool BodyUnread() const override { return Unread; }
    std::string StatusReason() const override { return Reason; }
    TString ClientAddress() const override { return Address; }
    TString PeerAddress() const override { return Peer.empty() ? Address : Peer; }
    // An empty argument leaves the earlier value alone. The host replaces what UriHost returns,
    // but UriPort stays as it was.
    void SetForwardedOrigin(std::string_view scheme, TStringView host) override {
        if (!scheme.empty()) ForwardedScheme = scheme;
        if (!host.empty()) Host = TString(host);
    }
    std::string ForwardedScheme;
    void SetClientAddress(TString address) override {
        // The first change saves the original address as the peer. Later changes find Peer filled
        // and leave it, so PeerAddress keeps naming the real connection.
        if (Peer.empty()) Peer = Address;
        Address = std::move(address);
    }
    // Setting a name again changes the value in place, so the header keeps its position and the
    // spelling first used.
    void SetResponseHeader(std::string_view name, std::string_view value) override {
        for (auto& [key, old] : ResponseHeaders)
            if (StrSame(Utf8ToStr(key), Utf8ToStr(name))) {
                old = value;
                return;
            }
        ResponseHeaders.emplace_back(name, value);
    }
    // A response header's value; "" when it was not set.
    std::string ResponseHeader(std::string_view name) const {
        for (const auto& [key, value] : ResponseHeaders)
            if (StrSame(Utf8ToStr(key), Utf8ToStr(name))) return value;
        return {};
    }
    // Tells a header set to an empty value from one never set, which ResponseHeader cannot.
    bool HasResponseHeader(std::string_view name) const {
        for (const auto& header : ResponseHeaders)
            if (StrSame(Utf8ToStr(header.first), Utf8ToStr(name))) return true;
        return false;
    }
    TString UriHost() const override { return Host; }
    int UriPort() const override { return Port; }
    // The port connected to; 0: the one the URI names.
    int LocalPort() const override { return Local != 0 ? Local : Port; }
    TString Method() const override { return HttpMethod; }
    // Delays add up: 100 ms and then 200 ms leave 300 ms. Nothing waits here.
    void DelayResponse(std::chrono::milliseconds delay) override { Delay += delay; }
    void SetStatusCode(int status) override { Status = status; }
    int StatusCode() const override { return Status; }
    bool CutByServer() const override { return FailSend && CutSend; }
    bool SendResponse(std::string_view contentType, std::string_view body) override {
        if (FailSend) return false;
        ++Sends;
        ContentType = contentType;
        // An answer to HEAD has no body, so none is kept, yet it still counts as sent. The text is
        // copied because the view may not outlive the call.
        Body = HttpMethod == u"HEAD" ? std::string() : std::string(body);
        return true;
    }
};

}  // namespace molvex::test
