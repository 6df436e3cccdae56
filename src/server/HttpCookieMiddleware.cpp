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

TStringView CookieName(TStringView entry) { return entry.substr(0, entry.find(u'=')); }

TStringView CookieValue(TStringView entry) {
    const size_t equals = entry.find(u'=');
    return equals == TStringView::npos ? TStringView() : entry.substr(equals + 1);
}

// The session cookies of the header, in the order the session keys are tried: sorted ignoring
// case, each text once.
TStringList SessionCookies(TStringView header) {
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

// Strict keeps the cookie on this site's own pages; a request that passed the CORS check came
// from a page of another origin, which gets the cookie only with None.
const char* SameSite(const THttpServerContext& context) { return context.HasData("Cors") ? "None" : "Strict"; }

}  // namespace

THttpCookieMiddleware::THttpCookieMiddleware(const TServerSettings& settings) : FSettings(settings) {}

void THttpCookieMiddleware::ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) {
    const TString header = StrTrim(Utf8ToStr(context.RequestHeader("Cookie")));
    const TStringList cookies = header.empty() ? TStringList() : SessionCookies(header);
    if (cookies.empty()) {
        next(context);
        return;
    }
    if (cookies.size() > kMaxSessionCookies) {
        Refuse(context, u"Too many cookies.");
        return;
    }

    const TString csrf = StrTrim(Utf8ToStr(context.RequestHeader(StrToUtf8(FSettings.CsrfClientHeader()))));
    // Without the CSRF half no key is complete, so none is looked for.
    TString key;
    if (!csrf.empty()) {
        if (cookies.size() == 1) {
            key = TString(CookieValue(cookies.front())) + csrf;
        } else {
            // Cookies of several databases: the one whose session the CSRF value completes.
            bool found = false;
            for (const TString& cookie : cookies) {
                key = TString(CookieValue(cookie)) + csrf;
                if (CommandHost().HasConnection(key)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                Refuse(context, u"Invalid cookie.");
                return;
            }
        }
    }

    // Replaces any Authorization the client sent.
    context.SetRequestHeader("Authorization", "Uid=" + StrToUtf8(key));
    context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
    next(context);
}

void THttpCookieMiddleware::SetSessionCookie(THttpServerContext& context, const TServerSettings& settings,
                                             TStringView databaseName, TStringView token, TStringView csrf) {
    context.SetResponseHeader("Set-Cookie",
                              StrToUtf8(kSessionCookiePrefix + TString(databaseName)) + "=" + StrToUtf8(token) +
                                  "; HttpOnly; Max-Age=86400; Path=/; SameSite=" + SameSite(context) + "; Secure");
    context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
    context.SetResponseHeader("Access-Control-Expose-Headers", StrToUtf8(settings.CsrfServerHeader()));
    context.SetResponseHeader(StrToUtf8(settings.CsrfServerHeader()), StrToUtf8(csrf));
}

void THttpCookieMiddleware::ExpireSessionCookie(THttpServerContext& context, const TServerSettings& settings,
                                                TStringView databaseName, TStringView uid) {
    const TString cookies = StrTrim(Utf8ToStr(context.RequestHeader("Cookie")));
    if (cookies.empty()) return;
    const TString cookieName = kSessionCookiePrefix + TString(databaseName);
    const TString csrf = StrTrim(Utf8ToStr(context.RequestHeader(StrToUtf8(settings.CsrfClientHeader()))));
    TStringList entries;
    StrSplit(cookies, entries, u";", true);
    for (const TString& entry : entries) {
        const size_t equal = entry.find(u'=');
        if (equal == TString::npos || entry.substr(0, equal) != cookieName) continue;
        if (entry.substr(equal + 1) + csrf != uid) continue;
        context.SetResponseHeader("Access-Control-Allow-Credentials", "true");
        context.SetResponseHeader(
            "Set-Cookie", StrToUtf8(cookieName) +
                              "=deleted; HttpOnly; Max-Age=0; Path=/; SameSite=" + SameSite(context) + "; Secure");
        return;
    }
}

}  // namespace molvex
