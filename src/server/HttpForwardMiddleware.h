#pragma once

#include "foundation/TypeString.h"
#include "server/HttpServerMiddleware.h"

namespace molvex {

class TServerSettings;

// Lets a trusted reverse proxy hand on the client's address in "X-Forwarded-For", so the
// client-address check and the commands see the client rather than the proxy. Only a peer named
// in the proxy list is trusted, and only while the setting Proxy is on: with an empty list no
// peer is, so no client can pose as another address (localhost included). One hop is taken into
// account: the last address of the header, which the trusted proxy itself appended.
class THttpForwardMiddleware : public THttpServerMiddleware {
public:
    explicit THttpForwardMiddleware(const TServerSettings& settings);

    void ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) override;

    // Whether forwarded headers from the directly connected peer are honoured.
    bool AcceptProxy(TStringView peerAddress) const;

private:
    const TServerSettings& FSettings;
};

}  // namespace molvex
