// Connect through the request front on real databases and sessions: the cookie form of a session,
// the key's shape, the delay of failures and the masked password.
#include <gtest/gtest.h>

#include <chrono>

#include "api/registry/UtilApiRequest.h"
#include "database/DatabaseList.h"
#include "foundation/UtilString.h"
#include "server/ConnectionList.h"
#include "server/HttpCookieMiddleware.h"
#include "server/HttpServer.h"
#include "support/FakeContext.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDatabaseList(Databases);
        SetConnectionList(Connections);
        SetCommandHost(Server);
        test::TTestDataCommand create({u"CREATE DATABASE", u"DATABASE=Demo",
                                       Utf8ToStr("DIRECTORY=" + (Directory / "Demo").string()), u"CREATEDIRECTORY=TRUE",
                                       u"CREATEADMIN=TRUE", u"ADMINPASSWORD=secret"});
        create.SetInternal(true);
        ASSERT_TRUE(Databases->CreateDatabase(create)) << StrToUtf8(create.Output()[0]);
    }
    void TearDown() override {
        Databases->ClearDatabases();
        SetCommandHost(nullptr);
        SetConnectionList(nullptr);
        SetDatabaseList(nullptr);
        std::filesystem::remove_all(Directory);
    }

    // Sends a text/plain request to /api/<command> through the cookie middleware, as the data port does.
    void Send(test::TFakeContext& context, const std::string& command, const std::string& body) {
        context.Path = "/api/" + command;
        context.AddHeader("Content-Type", "text/plain");
        context.RequestContent = body;
        THttpCookieMiddleware cookies(Server->Settings());
        cookies.ProcessRequest(context, [](THttpServerContext& next) {
            LoadDataRequest(&next, THttpCommandEndpoint::ceApi);
        });
    }

    std::filesystem::path Directory = test::MakeTempDir("connect");
    std::shared_ptr<TDatabaseList> Databases = std::make_shared<TDatabaseList>();
    std::shared_ptr<TConnectionList> Connections = std::make_shared<TConnectionList>();
    std::shared_ptr<THttpServer> Server = std::make_shared<THttpServer>(std::make_shared<TServerSettings>());
};

TEST_F(ConnectTest, SessionKeyIs64HexDigits) {
    test::TFakeContext context;
    Send(context, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret");
    ASSERT_EQ(context.Status, 200) << context.Body;
    const size_t at = context.Body.find("\"records\":[[\"ADMIN\",\"") + 21;
    const std::string uid = context.Body.substr(at, context.Body.find('"', at) - at);
    EXPECT_EQ(uid.size(), 64u);
    EXPECT_EQ(uid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << uid;
    EXPECT_TRUE(Connections->HasConnection(Utf8ToStr(uid)));
}

TEST_F(ConnectTest, CookieSessionIsFoundByCookieAndCsrfHeader) {
    test::TFakeContext connect;
    Send(connect, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret\r\nSetCookie=True");
    ASSERT_EQ(connect.Status, 200) << connect.Body;
    const std::string cookie = connect.ResponseHeader("Set-Cookie");
    const std::string csrf = connect.ResponseHeader("CSRF-Token");
    ASSERT_TRUE(cookie.starts_with("MolvexServer_Demo=")) << cookie;
    EXPECT_NE(cookie.find("; HttpOnly; Max-Age=86400; Path=/; SameSite=Strict; Secure"), std::string::npos) << cookie;
    const std::string token = cookie.substr(18, cookie.find(';') - 18);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(csrf.size(), 64u);
    EXPECT_EQ(connect.ResponseHeader("Access-Control-Expose-Headers"), "CSRF-Token");
    EXPECT_EQ(connect.ResponseHeader("Access-Control-Allow-Credentials"), "true");
    EXPECT_TRUE(Connections->HasConnection(Utf8ToStr(token + csrf)));

    test::TFakeContext alive;
    alive.AddHeader("Cookie", "other=1; MolvexServer_Demo=" + token);
    alive.AddHeader("X-CSRF-Token", csrf);
    Send(alive, "Alive", "");
    EXPECT_EQ(alive.Status, 200) << alive.Body;

    test::TFakeContext withoutCsrf;
    withoutCsrf.AddHeader("Cookie", "MolvexServer_Demo=" + token);
    Send(withoutCsrf, "Alive", "");
    EXPECT_NE(withoutCsrf.Body.find("No Uid."), std::string::npos) << withoutCsrf.Body;

    // Disconnect of the cookie session expires the cookie.
    test::TFakeContext disconnect;
    disconnect.AddHeader("Cookie", "MolvexServer_Demo=" + token);
    disconnect.AddHeader("X-CSRF-Token", csrf);
    Send(disconnect, "Disconnect", "");
    EXPECT_EQ(disconnect.Status, 200) << disconnect.Body;
    EXPECT_TRUE(disconnect.ResponseHeader("Set-Cookie").starts_with("MolvexServer_Demo=deleted; HttpOnly; Max-Age=0;"));
    EXPECT_FALSE(Connections->HasConnection(Utf8ToStr(token + csrf)));
}

TEST_F(ConnectTest, FailureIsAnsweredAfterTheDelayAndCreatesNoSession) {
    test::TFakeContext context;
    const auto start = std::chrono::steady_clock::now();
    Send(context, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=wrong");
    // A lower bound: the answer is held back, so a password cannot be guessed at full speed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_NE(context.Body.find("User or password wrong."), std::string::npos) << context.Body;
    EXPECT_EQ(Connections->Count(), 0);
}

TEST_F(ConnectTest, DeactivatingAUserDropsItsSessions) {
    test::TFakeContext connect;
    Send(connect, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret");
    ASSERT_EQ(Connections->Count(), 1);
    std::shared_ptr<TDatabase> database = Databases->FindDatabase(u"Demo");
    test::TTestDataCommand edit({u"EDIT USER", u"USER=Admin", u"ACTIVE=FALSE"});
    database->Users().EditUser(edit);
    ASSERT_EQ(edit.Output()[0], u"OK");
    EXPECT_EQ(Connections->Count(), 0);
}

}  // namespace
}  // namespace molvex
