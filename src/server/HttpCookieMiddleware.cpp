#include "server/HttpCookieMiddleware.h"

#include <algorithm>
#include <string>

#include "command/CommandHost.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

constexpr int kStatusUnauthorized = 401;
// One session cookie per database, each a possible session lookup; more is no browser's doing.
constexpr size_t kMaxSessionCookies = 128;
constexpr std::string_view kTextContentType = "text/plain; charset=utf-8";
// A session cookie lasts a day; the session itself ends after AutoDisconnect idle minutes.
constexpr int kSessionCookieSeconds = 86400;

TStringView CookieName(TStringView entry) { return entry.substr(0, entry.find(u'=')); }

TStringView CookieValue(TStringView entry) {
    const size_t equals = entry.find(u'=');
    return equals == TStringView::npos ? TStringView() : entry.substr(equals + 1);
}

// The session cookies the request carries, in the order the session keys are tried: sorted
// ignoring case, each text once.
TStringList SessionCookies(const THttpServerContext& context) {
    const TString header = StrTrim(Utf8ToStr(context.RequestHeader("Cookie")));
    if (header.empty()) return {};
    TStringList parts;
    StrSplitEx(header, parts, u";", true, false, true);
    std::erase_if(parts, [](const TString& entry) { return !StrStarts(kSessionCookiePrefix, CookieName(entry)); });
    // Stable, so of two entries that differ only in case the one sent first stays.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const TString& a, const TString& b) { return StrCompareKey(a, b) < 0; });
    parts.erase(std::unique(parts.begin(), parts.end(),
                            [](const TString& a, const TString& b) { return StrCompareKey(a, b) == 0; }),
                parts.end());
    return parts;
}

void Refuse(THttpServerContext& context, TStringView text) {
    context.SetStatusCode(kStatusUnauthorized);
    SendTextResponse(context, kTextContentType, text);
}

// The CSRF half of the session key, from the header the server settings name.
TString RequestCsrf(const THttpServerContext& context, const TServerSettings& settings) {
    return StrTrim(Utf8ToStr(context.RequestHeader(StrToUtf8(settings.CsrfClientHeader()))));
}

// The session cookie of a database as the answer sets it; a maximum age of 0 deletes it. Strict
// keeps the cookie on this site's own pages; a request that passed the CORS check came from a page
// of another origin, which gets the cookie only with None.
void SetCookieHeader(THttpServerContext& context, TStringView databaseName, TStringView value, int maxAge) {
    context.SetResponseHeader("Set-Cookie", StrToUtf8(kSessionCookiePrefix + TString(databaseName)) + "=" +
                                                StrToUtf8(value) + "; HttpOnly; Max-Age=" + std::to_string(maxAge) +
                                                "; Path=/; SameSite=" + (context.HasData("Cors") ? "None" : "Strict") +
                                                "; Secure");
}

}  // namespace

THttpCookieMiddleware::THttpCookieMiddleware(const TServerSettings& settings) : FSettings(settings) {}

THttpCookieMiddleware::TCookieSession THttpCookieMiddleware::FindCookieSession(const THttpServerContext& context,
                                                                               const TServerSettings& settings,
                                                                               TString& key) {
    key.clear();
    const TStringList cookies = SessionCookies(context);
    if (cookies.empty()) return TCookieSession::csNone;
    if (cookies.size() > kMaxSessionCookies) return TCookieSession::csTooMany;
    const TString csrf = RequestCsrf(context, settings);
    // Without the CSRF half no key is complete, so none is looked for.
    if (csrf.empty()) return TCookieSession::csKey;
    if (cookies.size() == 1) {
        key = TString(CookieValue(cookies.front())) + csrf;
        return TCookieSession::csKey;
    }
    // Cookies of several databases: the one whose session the CSRF value completes.
    for (const TString& cookie : cookies) {
        key = TString(CookieValue(cookie)) + csrf;
        if (CommandHost().HasConnection(key)) return TCookieSession::csKey;
    }
    key.clear();
    return TCookieSession::csInvalid;
}

void THttpCookieMiddleware::ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) {
    TString key;
    switch (FindCookieSession(context, FSettings, key)) {
        case TCookieSession::csNone:
            next(context);
            return;
        case TCookieSession::csTooMany:
            Refuse(context, u"Too many cookies.");
            return;
        case TCookieSession::csInvalid:
            Refuse(context, u"Invalid cookie.");
            return;
        case TCookieSession::csKey:
            break;
    }
    // Replaces any Authorization the client sent.
    context.SetRequestHeader("Authorization", "Uid=" + StrToUtf8(key));
    context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
    next(context);
}

void THttpCookieMiddleware::SetSessionCookie(THttpServerContext& context, const TServerSettings& settings,
                                             TStringView databaseName, TStringView token, TStringView csrf) {
    SetCookieHeader(context, databaseName, token, kSessionCookieSeconds);
    context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
    context.SetResponseHeader("Access-Control-Expose-Headers", StrToUtf8(settings.CsrfServerHeader()));
    context.SetResponseHeader(StrToUtf8(settings.CsrfServerHeader()), StrToUtf8(csrf));
}

void THttpCookieMiddleware::ExpireSessionCookie(THttpServerContext& context, const TServerSettings& settings,
                                                TStringView databaseName, TStringView uid) {
    const TString cookieName = kSessionCookiePrefix + TString(databaseName);
    const TString csrf = RequestCsrf(context, settings);
    for (const TString& cookie : SessionCookies(context)) {
        if (CookieName(cookie) != cookieName || TString(CookieValue(cookie)) + csrf != uid) continue;
        context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
        SetCookieHeader(context, databaseName, u"deleted", 0);
        return;
    }
}

}  // namespace molvex
