#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "server/HttpServerMiddleware.h"

namespace molvex {

class TServerSettings;

// Answers cross-origin preflights and marks accepted origins on other requests. It reads the
// server's live origin list at each request. An origin listed by name is accepted with
// credentials; the entry "*" accepts any origin but never with credentials, so a page from any
// site cannot send the browser's session cookie along.
class THttpCorsMiddleware : public THttpServerMiddleware {
public:
    // The methods texts are sent in "Access-Control-Allow-Methods" on the data and the web port.
    THttpCorsMiddleware(const TServerSettings& settings, TString dataMethods, TString webMethods, int32_t maxAge);

    void ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) override;

    int32_t MaxAge() const { return FMaxAge; }
    const TString& DataMethods() const { return FDataMethods; }
    const TString& WebMethods() const { return FWebMethods; }

private:
    // Sends the request's origin back, and leaves it in the request's data as "Cors", when the
    // list accepts it; true when it is accepted with credentials.
    bool AcceptOrigin(THttpServerContext& context) const;

    int32_t FMaxAge;
    TString FDataMethods;
    TString FWebMethods;
    const TServerSettings& FSettings;
};

}  // namespace molvex
