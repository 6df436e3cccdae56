#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/DatabaseList.h"
#include "foundation/UtilString.h"
#include "server/HttpDispatcher.h"
#include "server/HttpWebModule.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"

namespace molvex {
namespace {

constexpr int kDataPort = 8700;
constexpr int kWebPort = 80;

// The loaders answer a request without a session with this error, so finding it proves that the
// request passed every guard.
constexpr std::string_view kLoaderAnswer = "No Uid.";

test::TFakeContext Request(std::u16string_view method, std::string path, std::string body = "", int port = kDataPort) {
    test::TFakeContext context;
    context.HttpMethod = TString(method);
    context.Path = std::move(path);
    context.Port = port;
    context.RequestContent = std::move(body);
    return context;
}

struct TRefusalCase {
    std::u16string_view Method;
    std::string Path;
    std::string Body;
    int Port;
    int Status;
    std::string Allow;  // "" when no "Allow" header is expected
};

// A refusal sets only the status (and "Allow" for 405) and sends one response without a body.
void ExpectRefusal(const THttpDispatcher& dispatcher, const TRefusalCase& c) {
    test::TFakeContext context = Request(c.Method, c.Path, c.Body, c.Port);
    dispatcher.HandleRequest(context);
    const std::string trace = StrToUtf8(c.Method) + " " + c.Path + " port " + std::to_string(c.Port);
    EXPECT_EQ(context.Status, c.Status) << trace;
    EXPECT_EQ(context.ResponseHeader("Allow"), c.Allow) << trace;
    EXPECT_EQ(context.Body, "") << trace;
    EXPECT_EQ(context.Sends, 1) << trace;
}

void ExpectLoaderAnswer(const THttpDispatcher& dispatcher, test::TFakeContext context) {
    const std::string trace = StrToUtf8(context.HttpMethod) + " " + context.Path;
    dispatcher.HandleRequest(context);
    EXPECT_NE(context.Body.find(kLoaderAnswer), std::string::npos) << trace << "\n" << context.Body;
    EXPECT_EQ(context.Sends, 1) << trace;
}

class HttpDispatcherTest : public ::testing::Test {
protected:
    // The web branch looks for web directories in the database list: a list of the test's own, not
    // the process's, which a test of the server's stop before may have stopped.
    void SetUp() override { SetDatabaseList(std::make_shared<TDatabaseList>()); }
    void TearDown() override { SetDatabaseList(nullptr); }

    TServerSettings FSettings;
};

TEST_F(HttpDispatcherTest, GuardsRefuseInTheirOrder) {
    FSettings.ClearCors();
    const THttpDispatcher dispatcher(FSettings);
    const TRefusalCase cases[] = {
        // method before path shape, path shape before body
        {u"GET", "/api/ShowDimensions", "", kDataPort, 405, "POST"},
        {u"HEAD", "/api/Test", "", kDataPort, 405, "POST"},
        {u"OPTIONS", "/api/x", "", kDataPort, 405, "POST"},
        {u"PATCH", "/api/", "", kDataPort, 405, "POST"},
        {u"GET", "/rpc/", "", kDataPort, 405, "POST"},
        {u"PUT", "/", "", kDataPort, 405, "POST"},
        {u"BREW", "/api/Test", "x", kDataPort, 405, "POST"},
        {u"POST", "/api/", "Do=1", kDataPort, 404, ""},
        {u"POST", "/api", "Do=1", kDataPort, 404, ""},
        {u"POST", "/api/a/b", "Do=1", kDataPort, 404, ""},
        {u"POST", "/rpc/x", "{}", kDataPort, 404, ""},
        {u"POST", "/rpc/x", "", kDataPort, 404, ""},
        {u"POST", "/other", "{}", kDataPort, 404, ""},
        {u"POST", "/rpc/", "", kDataPort, 400, ""},
        {u"POST", "/", "", kDataPort, 400, ""},
        // neither the data nor the web port
        {u"POST", "/api/Test", "Do=1", 9999, 404, ""},
        {u"GET", "/api/Test", "", 9999, 404, ""},
    };
    for (const TRefusalCase& c : cases) ExpectRefusal(dispatcher, c);
}

TEST_F(HttpDispatcherTest, RequestsThatPassTheGuardsReachTheLoaders) {
    const THttpDispatcher dispatcher(FSettings);
    test::TFakeContext rest = Request(u"POST", "/api/Test", "Do=2");
    rest.AddHeader("Content-Type", "text/plain");
    ExpectLoaderAnswer(dispatcher, rest);
    // No body test on the REST path: a command may take no parameters.
    ExpectLoaderAnswer(dispatcher, Request(u"POST", "/api/Test"));
    ExpectLoaderAnswer(dispatcher, Request(u"POST", "//API/Test"));
    const std::string rpc = R"({"jsonrpc": "2.0", "method": "Test", "params": {"Do": 2}, "id": 1})";
    ExpectLoaderAnswer(dispatcher, Request(u"POST", "/rpc/", rpc));
    ExpectLoaderAnswer(dispatcher, Request(u"POST", "/", rpc));
}

TEST_F(HttpDispatcherTest, RefusedClientGets403BeforeAnythingElse) {
    ASSERT_TRUE(FSettings.ClientIps().AddRange(u"10.0.0.1 - 10.0.0.9"));
    FSettings.ClearCors();
    const THttpDispatcher dispatcher(FSettings);
    const TRefusalCase cases[] = {
        {u"GET", "/api/Test", "", kDataPort, 403, ""},   // not 405
        {u"POST", "/api/a/b", "x", kDataPort, 403, ""},  // not 404
        {u"POST", "/rpc/", "", kDataPort, 403, ""},      // not 400
        {u"POST", "/api/Test", "x", 9999, 403, ""},      // the port is not looked at
        {u"POST", "/api/Test", "Do=1", kDataPort, 403, ""},
    };
    for (const TRefusalCase& c : cases) ExpectRefusal(dispatcher, c);

    test::TFakeContext allowed = Request(u"POST", "/api/Test", R"({"Do": 1})");
    allowed.Address = u"10.0.0.5";
    ExpectLoaderAnswer(dispatcher, allowed);
}

TEST_F(HttpDispatcherTest, WebPortRequestsTakeTheWebBranch) {
    FSettings.ClearCors();
    FSettings.SetWebService(true);
    FSettings.SetWebServicePort(kWebPort);
    const THttpDispatcher dispatcher(FSettings);
    ASSERT_EQ(dispatcher.ModuleCount(), 6u);
    // Not an API call on the web port; with no web directory set, no file is found.
    const TRefusalCase cases[] = {
        {u"POST", "/api/Test", "Do=1", kWebPort, 405, "GET, HEAD"},
        {u"PUT", "/rpc/", "{}", kWebPort, 405, "GET, HEAD"},
        {u"GET", "/api/x", "", kWebPort, 404, ""},
        {u"HEAD", "/index.html", "", kWebPort, 404, ""},
    };
    for (const TRefusalCase& c : cases) ExpectRefusal(dispatcher, c);
    ExpectLoaderAnswer(dispatcher, Request(u"POST", "/api/Test", R"({"Do": 1})", kDataPort));
}

TEST_F(HttpDispatcherTest, SharedPortLeavesRootToTheWebAndTakesTheDataBranch) {
    FSettings.ClearCors();
    FSettings.SetWebService(true);
    FSettings.SetWebServicePort(kDataPort);
    const THttpDispatcher dispatcher(FSettings);
    ASSERT_EQ(dispatcher.ModuleCount(), 5u);
    // The web module alone takes "/": no JSON-RPC there, 403 for a client that is not allowed.
    for (size_t i = 0; i + 1 < dispatcher.ModuleCount(); ++i) EXPECT_NE(dispatcher.Modules(i).BaseUri(), u"/");
    ExpectRefusal(dispatcher, {u"POST", "/", R"({"method": "Test"})", kDataPort, 405, "GET, HEAD"});
    ExpectRefusal(dispatcher, {u"GET", "/index.html", "", kDataPort, 404, ""});
    // The data port is tested first: a GET on the API is refused as an API call.
    ExpectRefusal(dispatcher, {u"GET", "/api/Test", "", kDataPort, 405, "POST"});
    ExpectLoaderAnswer(dispatcher, Request(u"POST", "/api/Test", R"({"Do": 1})"));

    ASSERT_TRUE(FSettings.ClientIps().AddRange(u"10.0.0.1"));
    ExpectRefusal(dispatcher, {u"POST", "/", "{}", kDataPort, 403, ""});
}

TEST_F(HttpDispatcherTest, ModulesFollowTheServices) {
    FSettings.SetDataService(false);
    FSettings.SetWebService(true);
    const THttpDispatcher none(FSettings);
    EXPECT_EQ(none.ModuleCount(), 1u);  // the web module alone
    ExpectRefusal(none, {u"POST", "/api/Test", "Do=1", kDataPort, 404, ""});

    // A start clears and registers again.
    THttpDispatcher dispatcher;
    FSettings.SetDataService(true);
    dispatcher.AddDataModules(FSettings);
    EXPECT_EQ(dispatcher.ModuleCount(), 6u);
    dispatcher.ClearModules();
    dispatcher.AddDataModules(FSettings);
    EXPECT_EQ(dispatcher.ModuleCount(), 6u);
}

TEST_F(HttpDispatcherTest, CorsMiddlewareOnlyWithOriginsAtCreation) {
    const THttpDispatcher withOrigins(FSettings);  // "*" at creation
    FSettings.ClearCors();
    const THttpDispatcher withoutOrigins(FSettings);
    for (size_t i = 0; i < withOrigins.ModuleCount(); ++i) {
        // The well-known and web modules serve no session, so they have no cookie middleware.
        const THttpModule& module = withOrigins.Modules(i);
        const size_t cookie =
            module.BaseUri() == u"/.well-known/" || dynamic_cast<const THttpWebModule*>(&module) ? 0 : 1;
        EXPECT_EQ(withOrigins.Modules(i).MiddlewareCount(), cookie + 2) << "cookie, CORS, then forward";
        EXPECT_EQ(withoutOrigins.Modules(i).MiddlewareCount(), cookie + 1) << "cookie, then forward";
    }
}

// The header alone decides how much body a request may send: a session that exists, by header or
// by cookie, lets it send up to the server's limit; any other request sends a small body at most,
// and one naming a session that does not exist for a command that needs one is answered unread.
TEST_F(HttpDispatcherTest, TheHeaderDecidesTheBodyARequestMaySend) {
    auto host = std::make_shared<test::TFakeHost>();
    const test::THostScope scope(host);
    host->Sessions[u"LIVE"] = std::make_shared<TCommandSession>();
    host->Sessions[u"TOKENCSRF"] = std::make_shared<TCommandSession>();
    FSettings.SetDataServiceMaxAnonymousBody(4096);
    const THttpDispatcher dispatcher(FSettings);
    enum TOutcome { Full, Anonymous, Unread };
    struct TCase {
        const char* Title;
        std::string Path;
        std::vector<std::pair<std::string, std::string>> Headers;
        TOutcome Outcome;
    } cases[] = {
        {"no session", "/api/Test", {}, Anonymous},
        {"a session that exists", "/api/Test", {{"Authorization", "Uid LIVE"}}, Full},
        {"Authentication before Authorization",
         "/api/Test",
         {{"Authentication", "Uid=LIVE"}, {"Authorization", "Uid nobody"}},
         Full},
        {"no such session, command needs one", "/api/Test", {{"Authorization", "Uid nobody"}}, Unread},
        {"no such session, by its other name", "/api/show%20dimensions", {{"Authorization", "Uid nobody"}}, Unread},
        {"no such session, Connect needs none", "/api/Connect", {{"Authorization", "Uid nobody"}}, Anonymous},
        {"no such session, unknown command", "/api/Nothing", {{"Authorization", "Uid nobody"}}, Anonymous},
        {"no such session, the command is in the body", "/rpc/", {{"Authorization", "Uid nobody"}}, Anonymous},
        {"no such session, no module", "/other", {{"Authorization", "Uid nobody"}}, Anonymous},
        {"an empty session", "/api/Test", {{"Authorization", "Uid="}}, Anonymous},
        {"a cookie session",
         "/api/Test",
         {{"Cookie", "MolvexServer_Demo=TOKEN"}, {"X-CSRF-Token", "CSRF"}, {"Authorization", "Uid nobody"}},
         Full},
        {"a cookie of no session",
         "/api/Test",
         {{"Cookie", "MolvexServer_Demo=OTHER"}, {"X-CSRF-Token", "CSRF"}, {"Authorization", "Uid LIVE"}},
         Unread},
        {"a cookie without its CSRF half",
         "/api/Test",
         {{"Cookie", "MolvexServer_Demo=TOKEN"}, {"Authorization", "Uid LIVE"}},
         Anonymous},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        test::TFakeContext header = Request(u"POST", c.Path);
        for (const auto& [name, value] : c.Headers) header.AddHeader(name, value);
        const THttpHeaderVerdict verdict = dispatcher.CheckHeader(header);
        EXPECT_EQ(verdict.WithoutBody, c.Outcome == Unread);
        EXPECT_EQ(verdict.MaxBodyBytes, c.Outcome == Anonymous ? 4096u : 0u);
        EXPECT_EQ(header.Sends, 0);
    }
}

// A request answered from its header alone gets the answer of a session that does not exist, also
// should its session exist by the time it runs: a command never runs without the body it was sent.
TEST_F(HttpDispatcherTest, ARequestLeftUnreadIsAnsweredNotConnected) {
    auto host = std::make_shared<test::TFakeHost>();
    const test::THostScope scope(host);
    const THttpDispatcher dispatcher(FSettings);
    for (const std::string uid : {"nobody", "LIVE"}) {
        SCOPED_TRACE(uid);
        test::TFakeContext context = Request(u"POST", "/api/Test");
        host->Sessions[u"LIVE"] = test::MakeSession(context, "", std::make_shared<test::TFakeDatabase>(),
                                                    std::make_shared<test::TFakeUser>());
        context.AddHeader("Authorization", "Uid " + uid);
        context.Unread = true;
        dispatcher.HandleRequest(context);
        EXPECT_EQ(context.Status, 400);
        EXPECT_NE(context.Body.find("\"Error: Not connected.\""), std::string::npos) << context.Body;
    }
}

}  // namespace
}  // namespace molvex
