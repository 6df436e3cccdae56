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
    }
    next(context);
}

}  // namespace molvex
