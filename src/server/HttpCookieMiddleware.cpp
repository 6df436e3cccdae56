#include "server/HttpCookieMiddleware.h"

#include <algorithm>
#include <string>

#include "foundation/CommandHost.h"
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

}  // namespace molvex
