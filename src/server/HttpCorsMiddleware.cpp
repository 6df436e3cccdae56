/*
 * Picks the method list by the port a request came in on, then answers an OPTIONS preflight itself
 * or marks the response and passes the request on. Both paths ask AcceptOrigin, which matches the
 * Origin header against the configured list and tells whether credentials may be allowed. Requests
 * on other ports end with 404.
 */
#include "server/HttpCorsMiddleware.h"

#include <string>
#include <utility>

#include "foundation/UtilString.h"
#include "server/ServerSettings.h"

namespace molvex {

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusNotFound = 404;
constexpr TStringView kAnyOrigin = u"*";

}  // namespace

THttpCorsMiddleware::THttpCorsMiddleware(const TServerSettings& settings, TString dataMethods, TString webMethods,
                                         int32_t maxAge)
    : FMaxAge(maxAge), FDataMethods(std::move(dataMethods)), FWebMethods(std::move(webMethods)), FSettings(settings) {}

bool THttpCorsMiddleware::AcceptOrigin(THttpServerContext& context) const {
    const TStringList& origins = FSettings.Cors();
    if (origins.empty()) return false;
    const std::string origin = context.RequestHeader("Origin");
    const TString requestOrigin = Utf8ToStr(origin);
    if (StrTrim(requestOrigin).empty()) return false;
    // A listed origin wins over "*", which sorts before every name.
    bool named = false, any = false;
    // The loop runs to the end because a name found after "*" still changes the result: with "*"
    // and one named origin listed, a request from the named one sets both flags and returns true,
    // while another sets only any and returns false, though its origin is sent back.
    for (const TString& entry : origins) {
        if (StrSame(entry, kAnyOrigin))
            any = true;
        else if (StrSame(entry, requestOrigin))
            named = true;
    }
    if (!named && !any) return false;
    // Connect reads it to let the session cookie go cross-site.
    context.SetData("Cors", origin);
    context.SetResponseHeader("Access-Control-Allow-Origin", origin);
    return named;
}

void THttpCorsMiddleware::ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) {
    const int port = context.LocalPort();
    const TString* methods = nullptr;
    if (FSettings.CheckDataServicePort(port)) {
        methods = &FDataMethods;
    } else if (FSettings.CheckWebServicePort(port)) {
        methods = &FWebMethods;
    } else {
        // Not a port of this server's services: the module would refuse it as well.
        context.SetStatusCode(kStatusNotFound);
        context.SendEmpty();
        return;
    }

    if (context.Method() != u"OPTIONS") {
        // This comes before next because a later handler may send the response, and headers set
        // after that no longer go out.
        if (AcceptOrigin(context)) context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
        next(context);
        return;
    }

    const bool credentials = AcceptOrigin(context);
    if (!methods->empty()) {
        context.SetResponseHeader("Access-Control-Allow-Methods", StrToUtf8(*methods));
    } else {
        const std::string requested = context.RequestHeader("Access-Control-Request-Method");
        if (!requested.empty()) context.SetResponseHeader("Access-Control-Allow-Methods", requested);
    }
    const std::string headers = context.RequestHeader("Access-Control-Request-Headers");
    if (!headers.empty()) {
        context.SetResponseHeader("Access-Control-Allow-Headers", headers);
        context.SetResponseHeader("Vary", "Access-Control-Request-Headers");
    }
    context.SetResponseHeader("Access-Control-Max-Age", std::to_string(FMaxAge));
    if (credentials) context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
    // A preflight ends here without next. A refused origin also gets 200, but without
    // Access-Control-Allow-Origin, so the browser blocks the real request.
    context.SetStatusCode(kStatusOk);
    context.SendEmpty();
}

}  // namespace molvex
