#pragma once

#include "foundation/TypeString.h"
#include "server/HttpServerMiddleware.h"

namespace molvex {

class TServerSettings;

// The name prefix of session cookies; the database name follows it.
inline constexpr char16_t kSessionCookiePrefix[] = u"MolvexServer_";

// Lets a browser use the session that Connect opened with a cookie: the session cookie's value
// and the CSRF header's value together are the session key, which goes on to the request fronts
// as "Authorization: Uid=<key>". Neither half alone names a session, so a page of another site
// that makes the browser send the cookie still has no session.
class THttpCookieMiddleware : public THttpServerMiddleware {
public:
    explicit THttpCookieMiddleware(const TServerSettings& settings);

    void ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) override;

    // What the session cookies of a request come to.
    enum class TCookieSession {
        csNone,     // no session cookie: the request's own "Authorization" counts
        csKey,      // the key, empty when the CSRF header is missing
        csTooMany,  // refused: "Too many cookies."
        csInvalid,  // refused: "Invalid cookie."
    };
    // The session key a request's session cookies and CSRF header make, as the middleware hands it
    // on; the request front checks a header's key before it reads the body, and a cookie's the same.
    static TCookieSession FindCookieSession(const THttpServerContext& context, const TServerSettings& settings,
                                            TString& key);

    // A connect that asked for a cookie: the session's token becomes the session cookie of its
    // database, the CSRF value goes in the answer's CSRF header, and the page may read that header.
    static void SetSessionCookie(THttpServerContext& context, const TServerSettings& settings, TStringView databaseName,
                                 TStringView token, TStringView csrf);
    // A disconnect: the session cookie is expired when the request carried the cookie of the session
    // with that key (the cookie's value and the CSRF header's value together).
    static void ExpireSessionCookie(THttpServerContext& context, const TServerSettings& settings,
                                    TStringView databaseName, TStringView uid);

private:
    const TServerSettings& FSettings;
};

}  // namespace molvex
