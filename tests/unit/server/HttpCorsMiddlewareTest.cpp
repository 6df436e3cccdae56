/*
 * Drives requests built in memory through a dispatcher, and once through the CORS middleware
 * alone, and checks the status, response headers and request data that come back. Each test fills
 * the origin list before it creates its dispatcher, because a dispatcher created with an empty
 * list gets no CORS middleware. The dispatcher goes on reading the fixture's settings afterwards,
 * so both sides share that one object. The origin's mark is checked apart from the preflight
 * answer, since ordinary requests carry the mark too.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/HttpCorsMiddleware.h"
#include "server/HttpDispatcher.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"
#include "support/FakeContext.h"

namespace molvex {
namespace {

constexpr int kDataPort = 8700;
constexpr int kWebPort = 80;

class HttpCorsMiddlewareTest : public ::testing::Test {
protected:
    // Replaces the list instead of adding to it, since fresh settings already allow "*". A failed
    // ASSERT leaves only this helper, so the calling test still goes on after an origin is
    // rejected.
    void SetOrigins(std::initializer_list<TStringView> origins) {
        FSettings.ClearCors();
        for (TStringView origin : origins) ASSERT_TRUE(FSettings.AddCors(origin));
    }

    // An empty origin leaves the Origin header out altogether rather than sending an empty one.
    // The requested headers text must stay equal to the one ExpectPreflightAnswer compares with,
    // because the middleware echoes it.
    test::TFakeContext Preflight(const std::string& origin, int port = kDataPort) {
        test::TFakeContext context;
        context.HttpMethod = u"OPTIONS";
        context.Path = "/api/Test";
        context.Port = port;
        if (!origin.empty()) context.AddHeader("Origin", origin);
        context.AddHeader("Access-Control-Request-Method", "POST");
        context.AddHeader("Access-Control-Request-Headers", "Content-Type, Authorization");
        return context;
    }

    TServerSettings FSettings;
};

// An accepted origin is sent back and left for Connect in the request's data, whether or not
// it comes with credentials.
void ExpectOriginMark(const test::TFakeContext& context, const std::string& allowOrigin) {
    EXPECT_EQ(context.HasResponseHeader("Access-Control-Allow-Origin"), !allowOrigin.empty());
    EXPECT_EQ(context.ResponseHeader("Access-Control-Allow-Origin"), allowOrigin);
    EXPECT_EQ(context.HasData("Cors"), !allowOrigin.empty());
    if (context.HasData("Cors")) {
        EXPECT_EQ(context.Data.at("Cors"), allowOrigin);
    }
}

// A preflight is answered by the middleware alone: 200, the CORS headers, no body.
void ExpectPreflightAnswer(const test::TFakeContext& context, const std::string& methods) {
    EXPECT_EQ(context.Status, 200);
    // Exactly one send rules out both a request left unanswered and a second answer from a later
    // handler.
    EXPECT_EQ(context.Sends, 1);
    EXPECT_EQ(context.Body, "");
    EXPECT_EQ(context.ResponseHeader("Access-Control-Allow-Methods"), methods);
    EXPECT_EQ(context.ResponseHeader("Access-Control-Max-Age"), "86400");
    EXPECT_EQ(context.ResponseHeader("Access-Control-Allow-Headers"), "Content-Type, Authorization");
    // The allowed headers are copied from the request, so a cache must keep answers to different
    // requested headers apart.
    EXPECT_EQ(context.ResponseHeader("Vary"), "Access-Control-Request-Headers");
}

TEST_F(HttpCorsMiddlewareTest, PreflightsByOriginList) {
    const struct {
        std::initializer_list<TStringView> Origins;
        std::string Origin;
        std::string AllowOrigin;  // "" when not sent
        bool Credentials;
    } cases[] = {
        // "*" reflects any origin, never with credentials
        {{u"*"}, "https://any.example", "https://any.example", false},
        {{u"*"}, "", "", false},
        // a listed origin matches ignoring case and gets its own text back, with credentials
        {{u"https://app.example"}, "https://APP.example", "https://APP.example", true},
        {{u"https://app.example"}, "https://other.example", "", false},
        // a listed origin keeps its credentials when "*" is listed as well
        {{u"*", u"https://app.example"}, "https://app.example", "https://app.example", true},
        {{u"*", u"https://app.example"}, "https://other.example", "https://other.example", false},
    };
    for (const auto& c : cases) {
        SetOrigins(c.Origins);
        const THttpDispatcher dispatcher(FSettings);
        test::TFakeContext context = Preflight(c.Origin);
        dispatcher.HandleRequest(context);
        SCOPED_TRACE("origin " + c.Origin);
        // A refused origin gets this same 200 answer. The refusal shows only in the missing
        // Allow-Origin header, which makes a browser block the request.
        ExpectPreflightAnswer(context, "POST, OPTIONS");
        ExpectOriginMark(context, c.AllowOrigin);
        EXPECT_EQ(context.ResponseHeader("Access-Control-Allow-Credentials"), c.Credentials ? "true" : "");
    }
}

TEST_F(HttpCorsMiddlewareTest, SimpleRequestsGoOnWithTheOriginMarked) {
    const struct {
        std::initializer_list<TStringView> Origins;
        std::string Origin;
        std::string AllowOrigin;
        bool Credentials;
    } cases[] = {
        {{u"*"}, "https://any.example", "https://any.example", false},
        {{u"https://app.example"}, "https://app.example", "https://app.example", true},
        {{u"https://app.example"}, "https://other.example", "", false},
    };
    for (const auto& c : cases) {
        SetOrigins(c.Origins);
        const THttpDispatcher dispatcher(FSettings);
        test::TFakeContext context;
        context.Path = "/api/Test";
        context.RequestContent = R"({"Do": 1})";
        context.AddHeader("Origin", c.Origin);
        dispatcher.HandleRequest(context);
        SCOPED_TRACE("origin " + c.Origin);
        // The loader's error proves that the request went past the middleware, also for the
        // unlisted origin: the server still handles it and only leaves the CORS headers out.
        EXPECT_NE(context.Body.find("No Uid."), std::string::npos) << "the loader answered\n" << context.Body;
        ExpectOriginMark(context, c.AllowOrigin);
        EXPECT_EQ(context.ResponseHeader("Access-Control-Allow-Credentials"), c.Credentials ? "true" : "");
        EXPECT_FALSE(context.HasResponseHeader("Access-Control-Max-Age"));
    }
}

TEST_F(HttpCorsMiddlewareTest, MethodsTextFollowsThePort) {
    SetOrigins({u"*"});
    FSettings.SetWebService(true);
    FSettings.SetWebServicePort(kWebPort);
    const THttpDispatcher dispatcher(FSettings);
    test::TFakeContext web = Preflight("https://any.example", kWebPort);
    dispatcher.HandleRequest(web);
    ExpectPreflightAnswer(web, "GET, HEAD, OPTIONS");

    // The port connected to decides, not the one a Host header names.
    test::TFakeContext named = Preflight("https://any.example", kWebPort);
    // Port stays 80 while Local becomes 8700, and the data port's "POST, OPTIONS" is expected, so
    // Local wins over Port.
    named.Local = kDataPort;
    dispatcher.HandleRequest(named);
    ExpectPreflightAnswer(named, "POST, OPTIONS");

    // Any other port: neither a CORS answer nor the module.
    test::TFakeContext other = Preflight("https://any.example", 9999);
    dispatcher.HandleRequest(other);
    EXPECT_EQ(other.Status, 404);
    EXPECT_TRUE(other.ResponseHeaders.empty());
}

TEST_F(HttpCorsMiddlewareTest, EmptyMethodsTextEchoesTheRequestedMethod) {
    SetOrigins({u"*"});
    // Built without a dispatcher so that the data port's methods text can be empty. Preflight uses
    // port 8700 by default, so the empty text is the one in effect and not kCorsWebPortMethods.
    THttpCorsMiddleware middleware(FSettings, u"", kCorsWebPortMethods, kCorsMaxAge);
    bool nextRan = false;
    const THttpMiddlewareNext next = [&](THttpServerContext&) { nextRan = true; };

    test::TFakeContext echo = Preflight("https://any.example");
    // Preflight has already added this header with POST, so the expected PUT also shows that the
    // later value is the one read.
    echo.AddHeader("Access-Control-Request-Method", "PUT");
    middleware.ProcessRequest(echo, next);
    EXPECT_EQ(echo.ResponseHeader("Access-Control-Allow-Methods"), "PUT");

    // With no requested method or headers there is nothing to echo, so both answer headers are
    // left out rather than sent empty.
    test::TFakeContext bare;
    bare.HttpMethod = u"OPTIONS";
    bare.AddHeader("Origin", "https://any.example");
    middleware.ProcessRequest(bare, next);
    EXPECT_EQ(bare.Status, 200);
    EXPECT_FALSE(bare.HasResponseHeader("Access-Control-Allow-Methods"));
    EXPECT_FALSE(bare.HasResponseHeader("Access-Control-Allow-Headers"));
    EXPECT_FALSE(nextRan) << "a preflight ends at the middleware";
}

TEST_F(HttpCorsMiddlewareTest, ReadsTheLiveOriginList) {
    SetOrigins({u"*"});
    const THttpDispatcher dispatcher(FSettings);
    // The dispatcher already exists here. Had it copied the list, "*" would still accept
    // other.example and the mark would be present.
    SetOrigins({u"https://app.example"});
    test::TFakeContext context = Preflight("https://other.example");
    dispatcher.HandleRequest(context);
    EXPECT_EQ(context.Status, 200);
    ExpectOriginMark(context, "");
}

}  // namespace
}  // namespace molvex
