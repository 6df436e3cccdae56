// The Basic authentication of the databases' web directories, on a real database and web root:
// what each request gets, the remembered logons and what drops them, and the stopped list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "database/DatabaseList.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/User.h"
#include "security/UserList.h"
#include "security/UtilPassword.h"
#include "server/HttpServer.h"
#include "server/HttpWebModule.h"
#include "server/WebAuthentication.h"
#include "support/FakeContext.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

std::string Basic(const std::string& credentials) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < credentials.size(); i += 3) {
        const uint32_t n =
            (uint8_t(credentials[i]) << 16) | (uint8_t(credentials[i + 1]) << 8) | uint8_t(credentials[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kDigits[(n >> shift) & 63];
    }
    if (i + 1 == credentials.size()) {
        const uint32_t n = uint8_t(credentials[i]) << 16;
        out += std::string{kDigits[(n >> 18) & 63], kDigits[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == credentials.size()) {
        const uint32_t n = (uint8_t(credentials[i]) << 16) | (uint8_t(credentials[i + 1]) << 8);
        out += std::string{kDigits[(n >> 18) & 63], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63], '='};
    }
    return "Basic " + out;
}

TEST(WebAuthenticationTest, ParsesBasicCredentials) {
    struct Case {
        std::string Header;
        bool Ok;
        const char16_t* User;
        const char16_t* Password;
    };
    const Case cases[] = {
        {Basic("Admin:secret"), true, u"Admin", u"secret"},
        {Basic("Admin:se:cr:et"), true, u"Admin", u"se:cr:et"},
        {Basic("Admin:"), true, u"Admin", u""},
        {Basic("Jürgen:pässword"), true, u"Jürgen", u"pässword"},
        {"bASIC " + Basic("a:b").substr(6), true, u"a", u"b"},
        {"Basic YTpi", true, u"a", u"b"},
        {"Basic YTpiYw", true, u"a", u"bc"},  // padding left out
        {Basic("Admin"), false, u"", u""},
        {"Bearer " + Basic("a:b").substr(6), false, u"", u""},
        {"Basic", false, u"", u""},
        {"Basic !!!!", false, u"", u""},
        {"Basic YTpi=", false, u"", u""},
        {"Basic YQ==YTpi", false, u"", u""},
        {"", false, u"", u""},
    };
    for (const Case& c : cases) {
        test::TFakeContext context;
        if (!c.Header.empty()) context.AddHeader("Authorization", c.Header);
        TString user = u"x";
        TString password = u"x";
        EXPECT_EQ(ParseBasicAuthorization(context, user, password), c.Ok) << c.Header;
        EXPECT_EQ(user, c.User) << c.Header;
        EXPECT_EQ(password, c.Password) << c.Header;
    }
}

class WebDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogonBackoff(std::make_shared<TLogonBackoff>());
        SetDatabaseList(Databases);
        SetCommandHost(Server);
        WebLogonCache().Clear();
        test::TTestDataCommand create({u"CREATE DATABASE", u"DATABASE=Demo",
                                       Utf8ToStr("DIRECTORY=" + (Directory / "Demo").string()), u"CREATEDIRECTORY=TRUE",
                                       u"CREATEADMIN=TRUE", u"ADMINPASSWORD=secret"});
        create.SetInternal(true);
        Database = Databases->CreateDatabase(create);
        ASSERT_TRUE(Database) << StrToUtf8(create.Output()[0]);
        Database->SetWebDirectory(u"/sales");
        Admin = Database->Users().FindUser(u"Admin");
        ASSERT_NE(Admin, nullptr);
        fs::create_directories(Web / "sales");
        fs::create_directories(Web / "other");
        std::ofstream(Web / "sales" / "index.html") << "sales";
        std::ofstream(Web / "other" / "x.html") << "other";
        Settings().SetWebService(true);
        Settings().SetWebServiceDirectory(Utf8ToStr(Web.string()));
    }
    void TearDown() override {
        Databases->ClearDatabases();
        SetCommandHost(nullptr);
        SetDatabaseList(nullptr);
        SetLogonBackoff(nullptr);
        fs::remove_all(Directory);
        fs::remove_all(Web);
    }

    TServerSettings& Settings() { return Server->Settings(); }

    // The status of a GET on the web port; a fresh back-off, so refusals before do not hold it back.
    int Get(const std::string& path, const std::string& authorization = "", test::TFakeContext* out = nullptr) {
        SetLogonBackoff(std::make_shared<TLogonBackoff>());
        test::TFakeContext context;
        context.HttpMethod = u"GET";
        context.Path = path;
        if (!authorization.empty()) context.AddHeader("Authorization", authorization);
        ServeWebRequest(context, Settings());
        EXPECT_EQ(context.Sends, 1) << path;
        if (out) *out = context;
        return context.Status;
    }

    fs::path Directory = test::MakeTempDir("webauth");
    fs::path Web = test::MakeTempDir("webroot");
    std::shared_ptr<TDatabaseList> Databases = std::make_shared<TDatabaseList>();
    std::shared_ptr<THttpServer> Server = std::make_shared<THttpServer>(std::make_shared<TServerSettings>());
    test::TPasswordSettingsScope PasswordSettings;
    std::shared_ptr<TDatabase> Database;
    TUser* Admin = nullptr;
};

TEST_F(WebDirectoryTest, AnswersByPathAndCredentials) {
    struct Case {
        const char* Path;
        std::string Authorization;
        int Status;
    };
    const Case cases[] = {
        {"/other/x.html", "", 200},
        {"/sales/index.html", "", 401},
        {"/sales/index.html", Basic("Admin:secret"), 200},
        {"/sales/index.html", Basic(" admin :secret"), 200},  // the name as the user list finds it
        {"/sales/index.html", Basic("Admin:Secret"), 403},
        {"/sales/index.html", Basic("Nobody:secret"), 403},
        {"/sales/index.html", "Bearer abc", 403},
        {"/sales/index.html", "Basic %%%", 403},
        {"/SALES/index.html", "", 401},
        {"/sales", "", 401},
        {"/sales/missing.html", "", 401},  // a protected path tells nothing about its files
        {"/sales/missing.html", Basic("Admin:secret"), 404},
        {"/other/missing.html", "", 404},
        {"/salesreport/x.html", "", 404},
    };
    for (const Case& c : cases) {
        test::TFakeContext context;
        EXPECT_EQ(Get(c.Path, c.Authorization, &context), c.Status) << c.Path << " " << c.Authorization;
        if (c.Status == 401) {
            EXPECT_EQ(context.ResponseHeader("WWW-Authenticate"), "Basic realm=\"Directory is protected by database\"");
        }
        if (c.Status == 200) {
            EXPECT_TRUE(context.Body == "sales" || context.Body == "other") << context.Body;
        }
    }
}

TEST_F(WebDirectoryTest, RememberedLogonEndsWithPasswordOrActivity) {
    Admin->SetPasswordHash(HashPassword(u"pass:word"));
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:pass:word")), 200);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:pass:word")), 200);  // remembered

    Admin->Options().Include(TIdentifierOption::ioInactive);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:pass:word")), 403);
    Admin->Options().Exclude(TIdentifierOption::ioInactive);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:pass:word")), 200);

    Admin->SetPasswordHash(HashPassword(u"new"));
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:pass:word")), 403);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:new")), 200);

    // Another database of the same directory is another logon, whatever the first remembers.
    Database->SetWebDirectory(u"");
    EXPECT_EQ(Get("/sales/index.html"), 200);
}

TEST_F(WebDirectoryTest, LocalAndInitialPasswordUsersOnlyFromThisMachine) {
    Database->Users().DeleteName(Admin);
    Admin->SetName(u"LocalAdmin");
    Database->Users().InsertName(Admin);
    test::TFakeContext remote;
    remote.HttpMethod = u"GET";
    remote.Path = "/sales/index.html";
    remote.AddHeader("Authorization", Basic("LocalAdmin:secret"));
    ServeWebRequest(remote, Settings());
    EXPECT_EQ(remote.Status, 403);
    test::TFakeContext local = remote;
    local.Status = 0;
    local.Address = u"127.0.0.1";
    ServeWebRequest(local, Settings());
    EXPECT_EQ(local.Status, 200);
}

TEST_F(WebDirectoryTest, StoppedListAnswersUnavailable) {
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:secret")), 200);
    Databases->Stop();
    // Which paths are protected can no longer be told.
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:secret")), 503);
    EXPECT_EQ(Get("/other/x.html"), 503);
}

// Nobody can be checked against the users of a database that is not loaded, so its web directory
// is closed to everyone until a database of that directory or name is loaded again.
TEST_F(WebDirectoryTest, WebDirectoryOfADatabaseNotLoadedIsClosed) {
    test::TTestDataCommand unload({u"UNLOAD DATABASE", u"SAVE=TRUE"});
    unload.SetInternal(true);
    Databases->UnloadDatabase(*Database, unload);
    ASSERT_EQ(test::Lines(unload.Output()), "OK");
    EXPECT_EQ(Get("/sales/index.html"), 503);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:secret")), 503);
    EXPECT_EQ(Get("/SALES"), 503);
    EXPECT_EQ(Get("/other/x.html"), 200);

    test::TTestDataCommand load({u"LOAD DATABASE", Utf8ToStr("DIRECTORY=" + (Directory / "Demo").string())});
    load.SetInternal(true);
    ASSERT_TRUE(Databases->LoadDatabase({Utf8ToStr((Directory / "Demo").string()), std::nullopt}, load))
        << test::Lines(load.Output());
    EXPECT_EQ(Get("/sales/index.html"), 401);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:secret")), 200);

    // A directory the start remembers before its load: closed before the load, and after a load
    // that fails.
    const fs::path broken = Directory / "Broken";
    fs::copy(Directory / "Demo", broken, fs::copy_options::recursive);
    std::ofstream(broken / "Control.txt", std::ios::trunc) << "Database=Broken\nVersion=20\nWebDirectory=/other\n";
    std::ofstream(broken / "Users" / "List.tdat", std::ios::trunc) << "not a user list";
    Databases->RememberWebDirectory(Utf8ToStr(broken.string()));
    EXPECT_EQ(Get("/other/x.html"), 503);
    test::TTestDataCommand failing({u"LOAD DATABASE", Utf8ToStr("DIRECTORY=" + broken.string())});
    failing.SetInternal(true);
    ASSERT_FALSE(Databases->LoadDatabase({Utf8ToStr(broken.string()), std::nullopt}, failing));
    EXPECT_EQ(Get("/other/x.html"), 503);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:secret")), 200);
}

// A load takes no web directory of its control file that is "/" or that equals, lies inside or
// contains the web directory of another database, loaded or remembered by the start and not loaded
// yet: the database protects nothing, and the system log says why. What a loaded database protects
// stays its own; any other part of a refused directory stays closed, and the saves keep the value,
// until the settings give the database another. Demo protects /sales/.
TEST_F(WebDirectoryTest, ALoadClaimsNoWebDirectoryOfAnotherDatabase) {
    const fs::path logs = test::MakeTempDir("weblog");
    auto logSettings = std::make_shared<TServerSettings>();
    logSettings->SetLog({THttpCommandKind::ckSystem});
    logSettings->SetLogDirectory(Utf8ToStr(logs.string()));
    SetLogSettings(logSettings);
    // A copy of Demo's directory under another name, with that web directory in its control file.
    const auto copy = [&](const std::string& name, const std::string& webDirectory) {
        const fs::path directory = Directory / name;
        fs::copy(Directory / "Demo", directory, fs::copy_options::recursive);
        std::ofstream(directory / "Control.txt", std::ios::trunc)
            << "Database=" << name << "\nVersion=20\nWebDirectory=" << webDirectory << "\n";
        return Utf8ToStr(directory.string());
    };
    const auto load = [&](const TString& directory) {
        test::TTestDataCommand command({u"LOAD DATABASE", u"DIRECTORY=" + directory});
        command.SetInternal(true);
        std::shared_ptr<TDatabase> loaded = Databases->LoadDatabase({directory, std::nullopt}, command);
        EXPECT_TRUE(loaded) << test::Lines(command.Output());
        if (loaded) {
            EXPECT_EQ(loaded->WebDirectory(), u"");
        }
        return loaded;
    };
    Databases->RememberWebDirectory(copy("Listed", "/listed/x/"));
    ASSERT_TRUE(load(copy("Same", "sales")));
    ASSERT_TRUE(load(copy("Inside", "/Sales/Sub")));
    ASSERT_TRUE(load(copy("Root", "/")));
    const std::shared_ptr<TDatabase> around = load(copy("Around", "/LISTED/"));
    ASSERT_TRUE(around);
    EXPECT_EQ(Get("/sales/index.html", Basic("Admin:secret")), 200);
    EXPECT_EQ(Get("/sales/sub/index.html"), 401);
    EXPECT_EQ(Get("/other/x.html"), 200);
    EXPECT_EQ(Get("/listed/other.html"), 503);

    test::TTestDataCommand save({u"SAVE DATABASE"});
    ASSERT_TRUE(around->SaveFile(save)) << test::Lines(save.Output());
    std::ifstream control(Directory / "Around" / "Control.txt");
    const std::string saved((std::istreambuf_iterator<char>(control)), {});
    EXPECT_NE(saved.find("WebDirectory=/LISTED/\r\n"), std::string::npos) << saved;

    THttpCommandStrings refused;
    EXPECT_FALSE(Databases->ClaimWebDirectory(refused, *Database, u"/Listed/X/"));
    EXPECT_EQ(refused.Lines(), (TStringList{u"Error: Web directory already in use.", u"WebDirectory=/Listed/X/"}));
    THttpCommandStrings claimed;
    EXPECT_TRUE(Databases->ClaimWebDirectory(claimed, *around, u"/around/"));
    EXPECT_EQ(Get("/listed/other.html"), 404);

    std::string logged;
    for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
        std::ifstream file(entry.path());
        logged.append(std::istreambuf_iterator<char>(file), {});
    }
    SetLogSettings(nullptr);
    fs::remove_all(logs);
    size_t warnings = 0;
    for (size_t at = logged.find("Warning: Web directory already in use."); at != std::string::npos;
         at = logged.find("Warning: Web directory already in use.", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 4u) << logged;
    EXPECT_NE(logged.find("WebDirectory=/Sales/Sub/"), std::string::npos) << logged;
}

TEST_F(WebDirectoryTest, MethodsAndBadPaths) {
    test::TFakeContext post;
    post.HttpMethod = u"POST";
    post.Path = "/other/x.html";
    ServeWebRequest(post, Settings());
    EXPECT_EQ(post.Status, 405);
    EXPECT_EQ(post.ResponseHeader("Allow"), "GET, HEAD");
    EXPECT_EQ(Get("/%2e%2e/x"), 404);
    EXPECT_EQ(Get("/other/%zz"), 404);
}

}  // namespace
}  // namespace molvex
