// Connect through the request front on real databases and sessions: the cookie form of a session,
// the key's shape, the delay of failures, the masked password and the end of idle sessions.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "api/commands/Permission/AccountRuns.h"
#include "api/registry/UtilApiRequest.h"
#include "database/DatabaseList.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/UserList.h"
#include "server/HttpCookieMiddleware.h"
#include "server/HttpServer.h"
#include "session/ConnectionList.h"
#include "support/FakeContext.h"
#include "support/FixedClock.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

class ConnectTest : public ::testing::Test {
protected:
    // Registers the objects that the request code finds through global settings, then creates the
    // database Demo with an admin user. A new TLogonBackoff per test keeps failed logons of one
    // test from slowing the next.
    void SetUp() override {
        SetLogonBackoff(std::make_shared<TLogonBackoff>());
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
        // The databases are cleared while the other objects are still registered, and the
        // directory is removed last, when no database uses its files any more.
        Databases->ClearDatabases();
        SetCommandHost(nullptr);
        SetConnectionList(nullptr);
        SetDatabaseList(nullptr);
        SetLogonBackoff(nullptr);
        std::filesystem::remove_all(Directory);
    }

    // Sends a text/plain request to /api/<command> through the cookie middleware, as the data port does.
    void Send(test::TFakeContext& context, const std::string& command, const std::string& body) {
        context.Path = "/api/" + command;
        context.AddHeader("Content-Type", "text/plain");
        context.RequestContent = body;
        THttpCookieMiddleware cookies(Server->Settings());
        // The middleware runs first and calls the lambda as the next step with the context it
        // prepared, so a cookie can take part in finding the session.
        cookies.ProcessRequest(context,
                               [](THttpServerContext& next) { LoadDataRequest(&next, THttpCommandEndpoint::ceApi); });
    }

    // The Uid of a new session of Admin.
    std::string ConnectUid() {
        test::TFakeContext context;
        Send(context, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret");
        const size_t at = context.Body.find("\"records\":[[\"ADMIN\",\"");
        // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns a string.
        if (context.Status != 200 || at == std::string::npos) {
            ADD_FAILURE() << context.Body;
            return "";
        }
        // The searched marker is 21 characters long, so the key starts at at + 21 and takes 64
        // characters.
        return context.Body.substr(at + 21, 64);
    }

    std::filesystem::path Directory = test::MakeTempDir("connect");
    std::shared_ptr<TDatabaseList> Databases = std::make_shared<TDatabaseList>();
    std::shared_ptr<TConnectionList> Connections = std::make_shared<TConnectionList>();
    std::shared_ptr<THttpServer> Server = std::make_shared<THttpServer>(std::make_shared<TServerSettings>());
    test::TPasswordSettingsScope PasswordSettings;
};

TEST_F(ConnectTest, SessionKeyIs64HexDigits) {
    test::TFakeContext context;
    Send(context, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret");
    ASSERT_EQ(context.Status, 200) << context.Body;
    const size_t at = context.Body.find("\"records\":[[\"ADMIN\",\"") + 21;
    // Reads up to the closing quote instead of taking a fixed length, otherwise the size check
    // below would prove nothing.
    const std::string uid = context.Body.substr(at, context.Body.find('"', at) - at);
    EXPECT_EQ(uid.size(), 64u);
    EXPECT_EQ(uid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << uid;
    EXPECT_TRUE(Connections->HasConnection(Utf8ToStr(uid)));
}

TEST_F(ConnectTest, CookieSessionIsFoundByCookieAndCsrfHeader) {
    test::TFakeContext connect;
    // With SetCookie the key is split: one half goes into the cookie, the other into the
    // CSRF-Token header, and the answer has both as headers.
    Send(connect, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret\r\nSetCookie=True");
    ASSERT_EQ(connect.Status, 200) << connect.Body;
    const std::string cookie = connect.ResponseHeader("Set-Cookie");
    const std::string csrf = connect.ResponseHeader("CSRF-Token");
    ASSERT_TRUE(cookie.starts_with("MolvexServer_Demo=")) << cookie;
    EXPECT_NE(cookie.find("; HttpOnly; Max-Age=86400; Path=/; SameSite=Strict; Secure"), std::string::npos) << cookie;
    // The cookie's name with the equals sign has 18 characters; the token runs from there to the
    // first semicolon.
    const std::string token = cookie.substr(18, cookie.find(';') - 18);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(csrf.size(), 64u);
    EXPECT_EQ(connect.ResponseHeader("Access-Control-Expose-Headers"), "CSRF-Token");
    EXPECT_EQ(connect.ResponseHeader("Access-Control-Allow-Credentials"), "true");
    // The session is listed under both halves joined, 64 + 64 = 128 characters, with the cookie's
    // half in front.
    EXPECT_TRUE(Connections->HasConnection(Utf8ToStr(token + csrf)));

    test::TFakeContext alive;
    // Another cookie stands first, so the right one has to be found by its name and not by its
    // position.
    alive.AddHeader("Cookie", "other=1; MolvexServer_Demo=" + token);
    alive.AddHeader("X-CSRF-Token", csrf);
    Send(alive, "Alive", "");
    EXPECT_EQ(alive.Status, 200) << alive.Body;

    // The cookie alone does not identify a session. A browser sends cookies by itself, but the
    // header has to be added by the page's own code.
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
    // Max-Age=0 makes the browser drop the cookie at once; the session itself is gone from the
    // list too.
    EXPECT_TRUE(disconnect.ResponseHeader("Set-Cookie").starts_with("MolvexServer_Demo=deleted; HttpOnly; Max-Age=0;"));
    EXPECT_FALSE(Connections->HasConnection(Utf8ToStr(token + csrf)));
}

TEST_F(ConnectTest, FailureIsAnsweredAfterTheDelayAndCreatesNoSession) {
    test::TFakeContext context;
    // Only the delay asked for is recorded in the context, so the test checks its value without
    // waiting for it.
    Send(context, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=wrong");
    // The answer is held back, so a password cannot be guessed at full speed; the server's timer
    // holds it, not the request's thread.
    EXPECT_EQ(context.Delay, std::chrono::milliseconds(100));
    EXPECT_NE(context.Body.find("User or password wrong."), std::string::npos) << context.Body;
    EXPECT_EQ(Connections->Count(), 0);
}

TEST_F(ConnectTest, PingsAndWrongPasswordsAskForTheDelayAndNothingElseDoes) {
    using std::chrono::milliseconds;
    // The session is made before the cases run, because the failed logon among them would make a
    // later logon wait.
    const std::string uid = ConnectUid();
    // One request with its expected delay. Session says whether the key is sent along, and Answer
    // is searched for anywhere in the body.
    struct TCase {
        std::string Command, Body;
        bool Session;
        milliseconds Delay;
        std::string Answer;  // a part of the answer
    } cases[] = {
        {"Ping", "", false, milliseconds(100), "\"statistic\""},
        {"Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret\r\nCheck=True", false, milliseconds(0),
         "\"records\""},
        {"Connect", "Database=Other\r\nUser=Admin\r\nPassword=secret", false, milliseconds(100), "Database not found."},
        // The failure makes this client's next logon wait: it comes last.
        {"Connect", "Database=Demo\r\nUser=Nobody\r\nPassword=secret", false, milliseconds(100),
         "User or password wrong."},
        {"Edit%20Password", "Old=wrong\r\nNew=next", true, milliseconds(100), "Old password wrong."},
        {"Edit%20Password", "Old=secret\r\nNew=", true, milliseconds(0), "New password is empty."},
        {"Alive", "", true, milliseconds(0), "\"statistic\""},
    };
    // The delay also applies to an unknown database, not only to a wrong user or password. With
    // the right old password and an empty new one there is none: the refusal alone does not cause
    // it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command + " " + c.Body);
        test::TFakeContext context;
        if (c.Session) context.AddHeader("Authorization", "Uid " + uid);
        Send(context, c.Command, c.Body);
        EXPECT_EQ(context.Delay, c.Delay);
        EXPECT_NE(context.Body.find(c.Answer), std::string::npos) << context.Body;
    }
}

// Idle sessions are found through their order of last contact; the check of each request renews a
// session without telling the list, and the list still sees it as used.
TEST_F(ConnectTest, IdleSessionsEndAtTheNextConnectAndUsedOnesStay) {
    const double start = EncodeDateTime(2024, 5, 6, 7, 0, 0, 0);
    // Times are counted in days, so a minute is 1/1440.
    const double minute = 1.0 / 1440;
    const auto at = [](double now) { SetClock(std::make_shared<TFixedClock>(now)); };
    at(start);
    // Both sessions begin at minute 0; only the second one is used again.
    const std::string idle = ConnectUid(), used = ConnectUid();

    // The default AutoDisconnect: 240 minutes.
    at(start + 200 * minute);
    test::TFakeContext alive;
    alive.AddHeader("Authorization", "Uid " + used);
    // This request renews the session at minute 200, so its idle time counts from there.
    Send(alive, "Alive", "");
    ASSERT_EQ(alive.Status, 200) << alive.Body;

    at(start + 239 * minute);
    // At minute 239 the idle session is one minute short of the limit and survives this connect.
    // The new session starts its own count here.
    const std::string later = ConnectUid();
    EXPECT_TRUE(Connections->HasConnection(Utf8ToStr(idle)));

    at(start + 240 * minute);
    // Now the idle session has reached exactly 240 minutes, which is enough to end it. The used
    // one has been idle for 40 minutes only. Three remain: the used one, the one of minute 239 and
    // the one just made.
    ConnectUid();
    EXPECT_FALSE(Connections->HasConnection(Utf8ToStr(idle)));
    EXPECT_TRUE(Connections->HasConnection(Utf8ToStr(used)));
    EXPECT_EQ(Connections->Count(), 3);

    // A check drops nothing; the next Connect drops both sessions idle since.
    at(start + 500 * minute);
    test::TFakeContext check;
    // Check=True verifies the logon without making a session, so the count stays 3 although
    // sessions are past the limit by now.
    Send(check, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret\r\nCheck=True");
    EXPECT_EQ(Connections->Count(), 3);
    // At minute 500 the sessions last used at 200, 239 and 240 have been idle for 300, 261 and 260
    // minutes. All of them end, and only the new one is left.
    ConnectUid();
    EXPECT_EQ(Connections->Count(), 1);
    EXPECT_FALSE(Connections->HasConnection(Utf8ToStr(used)));
    EXPECT_FALSE(Connections->HasConnection(Utf8ToStr(later)));
    // The clock is global, so it is reset here to keep the fixed time out of later tests.
    SetClock(nullptr);
}

TEST_F(ConnectTest, DeactivatingAUserDropsItsSessions) {
    test::TFakeContext connect;
    Send(connect, "Connect", "Database=Demo\r\nUser=Admin\r\nPassword=secret");
    ASSERT_EQ(Connections->Count(), 1);
    // The edit runs on the same database object that the session was made on; a second instance
    // would not know of that session.
    std::shared_ptr<TDatabase> database = Databases->FindDatabase(u"Demo");
    test::TTestDataCommand edit({u"EDIT USER", u"USER=Admin", u"ACTIVE=FALSE"});
    // Called directly instead of through a request, so it needs no session of its own and the
    // count is not disturbed.
    RunEditUser(*database, edit);
    ASSERT_EQ(edit.Output()[0], u"OK");
    // The session ends with the edit itself, without waiting for its next request or for the idle
    // limit.
    EXPECT_EQ(Connections->Count(), 0);
}

}  // namespace
}  // namespace molvex
