#include "server/HttpForwardMiddleware.h"

#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/UtilIp.h"

namespace molvex {

namespace {

// The last entry of the header, the one the trusted proxy appended; empty when it is no
// address, so a proxy that sends something else leaves the peer's own address in place.
TString ForwardedClientAddress(TStringView forwardedFor) {
    const size_t comma = forwardedFor.rfind(u',');
    TString address = StrTrim(comma == TStringView::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    TIdIPVersion version;
    if (!DetectIpVersion(address, version)) return {};
    if (version == TIdIPVersion::Id_IPv4) {
        uint32_t ip4;
        if (!TryIp4ToNumber(address, ip4)) return {};
    } else {
        TIdIPv6Address ip6;
        if (!TryIp6ToAddress(address, ip6)) return {};
    }
    return address;
}

// The last entry of a forwarded header, trimmed.
TString LastEntry(TStringView header) {
    const size_t comma = header.rfind(u',');
    return StrTrim(comma == TStringView::npos ? header : header.substr(comma + 1));
}

// "http" or "https"; empty for anything else.
std::string ForwardedScheme(TStringView forwardedProto) {
    const TString scheme = StrLower(LastEntry(forwardedProto));
    return scheme == u"http" || scheme == u"https" ? StrToUtf8(scheme) : std::string();
}

// The host name without a port; empty when it holds anything a host name cannot, so a header
// cannot smuggle a path, user or line break into the request's address.
TString ForwardedHost(TStringView forwardedHost) {
    TString host = LastEntry(forwardedHost);
    if (!host.empty() && host.front() == u'[') {
        const size_t close = host.find(u']');
        if (close == TString::npos) return {};
        host = host.substr(0, close + 1);
    } else if (const size_t colon = host.find(u':'); colon != TString::npos) {
        host = host.substr(0, colon);
    }
    for (char16_t c : host) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                        c == u'-' || c == u'[' || c == u']' || c == u':';
        if (!ok) return {};
    }
    return host;
}

}  // namespace

THttpForwardMiddleware::THttpForwardMiddleware(const TServerSettings& settings) : FSettings(settings) {}

bool THttpForwardMiddleware::AcceptProxy(TStringView peerAddress) const {
    if (!FSettings.Proxy()) return false;
    for (const TString& proxy : FSettings.ProxyIps())
        if (StrSame(proxy, peerAddress)) return true;
    return false;
}

void THttpForwardMiddleware::ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) {
    if (AcceptProxy(context.PeerAddress())) {
        const TString address = ForwardedClientAddress(Utf8ToStr(context.RequestHeader("X-Forwarded-For")));
        if (!address.empty()) context.SetClientAddress(address);
        context.SetForwardedOrigin(ForwardedScheme(Utf8ToStr(context.RequestHeader("X-Forwarded-Proto"))),
                                   ForwardedHost(Utf8ToStr(context.RequestHeader("X-Forwarded-Host"))));
    }
    next(context);
}

}  // namespace molvex
