#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UtilString.h"
#include "server/HttpCookieMiddleware.h"
#include "server/HttpCorsMiddleware.h"
#include "server/HttpDispatcher.h"
#include "server/HttpForwardMiddleware.h"
#include "server/ServerSettings.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"

namespace molvex {
namespace {

constexpr std::string_view kClientAuthorization = "Basic client";

// Remembers the keys the middleware asks about, in the order it asks.
class TRecordingHost : public test::TFakeHost {
public:
    TStringList Asked;
    bool HasConnection(const TString& uid) override {
        Asked.push_back(uid);
        return TFakeHost::HasConnection(uid);
    }
};

class HttpCookieMiddlewareTest : public ::testing::Test {
protected:
    void AddSession(TStringView uid) { FHost->Sessions[TString(uid)] = std::make_shared<TCommandSession>(); }

    // A request with the client's own Authorization; an empty text leaves its header out.
    static test::TFakeContext Request(const std::string& cookie, const std::string& csrf) {
        test::TFakeContext context;
        context.AddHeader("Authorization", std::string(kClientAuthorization));
        if (!cookie.empty()) context.AddHeader("Cookie", cookie);
        if (!csrf.empty()) context.AddHeader("X-CSRF-Token", csrf);
        return context;
    }

    struct TOutcome {
        bool WentOn = false;
        std::string Authorization;  // as the rest of the chain read it
    };

    TOutcome Run(test::TFakeContext& context) {
        TOutcome outcome;
        FMiddleware.ProcessRequest(context, [&outcome](THttpServerContext& next) {
            outcome.WentOn = true;
            outcome.Authorization = next.RequestHeader("Authorization");
        });
        return outcome;
    }

    // Goes on with the Authorization value given and the credentials header.
    void ExpectSessionKey(test::TFakeContext& context, const std::string& authorization) {
        const TOutcome outcome = Run(context);
        EXPECT_TRUE(outcome.WentOn);
        EXPECT_EQ(outcome.Authorization, authorization);
        EXPECT_EQ(context.ResponseHeader("Access-Control-Allow-Credentials"), "true");
        EXPECT_EQ(context.Sends, 0);
    }

    // Ends the request with 401 and the text, without the rest of the chain.
    void ExpectRefusal(test::TFakeContext& context, const std::string& text) {
        const TOutcome outcome = Run(context);
        EXPECT_FALSE(outcome.WentOn);
        EXPECT_EQ(context.Status, 401);
        EXPECT_EQ(context.Body, text);
        EXPECT_EQ(context.ContentType, "text/plain; charset=utf-8");
        EXPECT_EQ(context.Sends, 1);
        EXPECT_FALSE(context.HasResponseHeader("Access-Control-Allow-Credentials"));
    }

    // Many distinct session cookies and some others in between, as one header.
    static std::string ManyCookies(int sessions) {
        std::string header = "theme=dark";
        for (int i = 0; i < sessions; ++i) header += "; MolvexServer_Db" + std::to_string(i) + "=V" + std::to_string(i);
        return header + "; lang=en";
    }

    TServerSettings FSettings;
    THttpCookieMiddleware FMiddleware{FSettings};
    std::shared_ptr<TRecordingHost> FHost = std::make_shared<TRecordingHost>();
    test::THostScope FScope{FHost};
};

TEST_F(HttpCookieMiddlewareTest, RequestsWithoutSessionCookiesGoOnUnchanged) {
    const std::string cookies[] = {
        "",
        " \t ",
        " ; ;",
        "theme=dark; lang=en",
        // the prefix must open the name
        "XMolvexServer_Sales=P; Molvex=Q",
        // a value that starts with the prefix does not make a session cookie
        "other=MolvexServer_Sales",
    };
    for (const std::string& cookie : cookies) {
        SCOPED_TRACE("cookie '" + cookie + "'");
        test::TFakeContext context = Request(cookie, "Q");
        const TOutcome outcome = Run(context);
        EXPECT_TRUE(outcome.WentOn);
        EXPECT_EQ(outcome.Authorization, kClientAuthorization);
        EXPECT_TRUE(context.ResponseHeaders.empty());
        EXPECT_EQ(context.Sends, 0);
    }
    EXPECT_TRUE(FHost->Asked.empty());
}

TEST_F(HttpCookieMiddlewareTest, OneSessionCookieAndTheCsrfValueMakeTheKey) {
    const struct {
        std::string Cookie, Csrf, Authorization;
    } cases[] = {
        // no session needs to exist: the fronts find out
        {"MolvexServer_Sales=P", "Q", "Uid=PQ"},
        {"  theme=dark ;; MolvexServer_Sales=P ; lang=en ", " Q ", "Uid=PQ"},
        {"molvexserver_sales=P", "Q", "Uid=PQ"},
        {"MOLVEXSERVER_Sales=P", "Q", "Uid=PQ"},
        // only the first "=" ends the name
        {"MolvexServer_Sales=P=1", "Q", "Uid=P=1Q"},
        {"MolvexServer_Sales", "Q", "Uid=Q"},
        // without the CSRF half the key is empty
        {"MolvexServer_Sales=P", "", "Uid="},
        {"MolvexServer_Sales=P", "   ", "Uid="},
        // a cookie sent twice, also in another case, counts once
        {"MolvexServer_Sales=P; MolvexServer_Sales=P", "Q", "Uid=PQ"},
        {"MolvexServer_Sales=P; molvexserver_sales=p", "Q", "Uid=PQ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cookie '" + c.Cookie + "' csrf '" + c.Csrf + "'");
        test::TFakeContext context = Request(c.Cookie, c.Csrf);
        ExpectSessionKey(context, c.Authorization);
    }
    EXPECT_TRUE(FHost->Asked.empty()) << "one cookie is taken without a lookup";
}

TEST_F(HttpCookieMiddlewareTest, CsrfHeaderNameIsTheServerSetting) {
    FSettings.SetCsrfClientHeader(u"X-My-Token");
    test::TFakeContext context = Request("MolvexServer_Sales=P", "ignored");
    context.AddHeader("x-my-token", "Q");
    ExpectSessionKey(context, "Uid=PQ");
}

TEST_F(HttpCookieMiddlewareTest, SeveralSessionCookiesTakeTheFirstThatNamesASession) {
    // Sorted ignoring case, "_a" comes before "_B", against both the header's and the ordinal order.
    const std::string cookie = "MolvexServer_B=R; theme=dark; MolvexServer_a=P";
    const struct {
        TStringList Sessions;
        std::string Authorization;  // "" for the refusal
        TStringList Asked;
    } cases[] = {
        {{u"PQ", u"RQ"}, "Uid=PQ", {u"PQ"}},
        {{u"RQ"}, "Uid=RQ", {u"PQ", u"RQ"}},
        {{u"PQ"}, "Uid=PQ", {u"PQ"}},
        {{u"P", u"R", u"Q"}, "", {u"PQ", u"RQ"}},
        {{}, "", {u"PQ", u"RQ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("sessions " + StrToUtf8(StrJoin(c.Sessions, u",", false, false, false)));
        FHost->Sessions.clear();
        FHost->Asked.clear();
        for (const TString& uid : c.Sessions) AddSession(uid);
        test::TFakeContext context = Request(cookie, "Q");
        if (c.Authorization.empty())
            ExpectRefusal(context, "Invalid cookie.");
        else
            ExpectSessionKey(context, c.Authorization);
        EXPECT_EQ(FHost->Asked, c.Asked);
    }
}

TEST_F(HttpCookieMiddlewareTest, SeveralSessionCookiesWithoutCsrfGoOnWithoutASession) {
    AddSession(u"P");
    test::TFakeContext context = Request("MolvexServer_a=P; MolvexServer_B=R", "");
    ExpectSessionKey(context, "Uid=");
    EXPECT_TRUE(FHost->Asked.empty());
}

TEST_F(HttpCookieMiddlewareTest, AtMost128SessionCookies) {
    AddSession(u"V77Q");
    test::TFakeContext limit = Request(ManyCookies(128), "Q");
    ExpectSessionKey(limit, "Uid=V77Q");

    // A cookie sent twice counts once.
    test::TFakeContext repeated = Request(ManyCookies(128) + "; MolvexServer_Db5=V5", "Q");
    ExpectSessionKey(repeated, "Uid=V77Q");

    // Counted before any lookup, and with or without the CSRF header.
    FHost->Asked.clear();
    for (const std::string csrf : {"Q", ""}) {
        SCOPED_TRACE("csrf '" + csrf + "'");
        test::TFakeContext over = Request(ManyCookies(129), csrf);
        ExpectRefusal(over, "Too many cookies.");
    }
    EXPECT_TRUE(FHost->Asked.empty());
}

// The connect sets the session cookie of its database; the disconnect deletes it when the request
// carried the cookie of that session, found as the middleware finds session cookies.
TEST_F(HttpCookieMiddlewareTest, ConnectSetsAndDisconnectDeletesTheSessionCookie) {
    test::TFakeContext connect = Request("", "");
    THttpCookieMiddleware::SetSessionCookie(connect, FSettings, u"Sales", u"P", u"Q");
    EXPECT_EQ(connect.ResponseHeader("Set-Cookie"),
              "MolvexServer_Sales=P; HttpOnly; Max-Age=86400; Path=/; "
              "SameSite=Strict; Secure");
    EXPECT_EQ(connect.ResponseHeader(StrToUtf8(FSettings.CsrfServerHeader())), "Q");

    const struct {
        std::string Cookie, Csrf;
        bool Deleted;
    } cases[] = {
        {"MolvexServer_Sales=P", "Q", true},
        {" theme=dark ;; MolvexServer_Other=X; MolvexServer_Sales=P ; lang=en", " Q ", true},
        // the cookie of another session, of another database, or without the CSRF half
        {"MolvexServer_Sales=P", "R", false},
        {"MolvexServer_Other=P", "Q", false},
        {"MolvexServer_Sales=P", "", false},
        {"", "Q", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cookie '" + c.Cookie + "' csrf '" + c.Csrf + "'");
        test::TFakeContext disconnect = Request(c.Cookie, c.Csrf);
        THttpCookieMiddleware::ExpireSessionCookie(disconnect, FSettings, u"Sales", u"PQ");
        EXPECT_EQ(disconnect.ResponseHeader("Set-Cookie"),
                  c.Deleted ? "MolvexServer_Sales=deleted; HttpOnly; Max-Age=0; Path=/; SameSite=Strict; Secure" : "");
    }
}

// The data modules put the session cookie to work before the origin and proxy are looked at.
TEST_F(HttpCookieMiddlewareTest, DataModulesRunItFirst) {
    FSettings.ClearCors();
    ASSERT_TRUE(FSettings.AddCors(u"*"));
    const THttpDispatcher dispatcher(FSettings);
    ASSERT_GT(dispatcher.ModuleCount(), 0u);
    for (size_t i = 0; i < dispatcher.ModuleCount(); ++i) {
        const THttpModule& module = dispatcher.Modules(i);
        SCOPED_TRACE("module " + StrToUtf8(module.BaseUri()));
        // The well-known documents need no session, so that module has no cookie middleware.
        if (module.BaseUri() == u"/.well-known/") {
            ASSERT_EQ(module.MiddlewareCount(), 2u);
            EXPECT_NE(dynamic_cast<const THttpCorsMiddleware*>(&module.Middlewares(0)), nullptr);
            EXPECT_NE(dynamic_cast<const THttpForwardMiddleware*>(&module.Middlewares(1)), nullptr);
            continue;
        }
        ASSERT_EQ(module.MiddlewareCount(), 3u);
        EXPECT_NE(dynamic_cast<const THttpCookieMiddleware*>(&module.Middlewares(0)), nullptr);
        EXPECT_NE(dynamic_cast<const THttpCorsMiddleware*>(&module.Middlewares(1)), nullptr);
        EXPECT_NE(dynamic_cast<const THttpForwardMiddleware*>(&module.Middlewares(2)), nullptr);
    }

    // The loader reads the key the cookie made: a session is looked for, and there is none.
    test::TFakeContext context = Request("MolvexServer_Sales=P", "Q");
    context.Path = "/api/Test";
    context.RequestContent = R"({"Do": 1})";
    dispatcher.HandleRequest(context);
    EXPECT_NE(context.Body.find("Not connected."), std::string::npos) << context.Body;
}

}  // namespace
}  // namespace molvex
