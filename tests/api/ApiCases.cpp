// Runs every case file of tests/api/cases through the request front, in process, with a fake
// request context, and fake sessions or real databases and sessions; see tests/api/README.md.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/ApiCaseFile.h"
#include "api/registry/UtilApiRequest.h"
#include "database/DatabaseList.h"
#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/UserList.h"
#include "security/UtilPassword.h"
#include "server/HttpServer.h"
#include "session/ConnectionList.h"
#include "support/FakeHost.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using test::TApiCase;

// Read once, at the first call, and never changed afterwards, so the indices used as test
// parameters and the references taken from the list stay valid. The first call comes early, when
// the parameterized suite below is registered.
const std::vector<TApiCase>& AllCases() {
    static const std::vector<TApiCase> cases = test::ReadApiCaseDirectory(MOLVEX_API_CASES_DIR);
    return cases;
}

// Splits at LF and at CRLF alike; a CR that no LF follows stays in its line. A line end after the
// last line adds no further line, so "a\r\nb" and "a\r\nb\r\n" both give "a" and "b".
std::vector<std::string> AnswerLines(const std::string& body) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (body[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(body[i]);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// The parameter is an index into AllCases(); the test and CaseName both look the case up by it.
class ApiCase : public ::testing::TestWithParam<size_t> {};

// With no case files the parameterized suite is empty, which the last macro of the file tells
// gtest to accept. Without this test such a run would pass.
TEST(ApiCaseFiles, CasesAreFound) { EXPECT_FALSE(AllCases().empty()) << "no *.case file in " MOLVEX_API_CASES_DIR; }

// The setup block opens every case: its setup lines before the case's own, its requests before the
// case's.
TEST(ApiCaseFiles, SetupBlockOpensEveryCase) {
    const std::filesystem::path directory = test::MakeTempDir("api-case-file");
    // Each call overwrites the same file, so the errors checked below all begin with "setup.case".
    // The temporary ofstream is closed at the end of its statement, before the file is read back.
    auto read = [&](const std::string& text) {
        std::ofstream(directory / "setup.case") << text;
        return test::ReadApiCaseFile((directory / "setup.case").string());
    };
    const std::string request = "POST /api/Test\n---- 200\nok\n";
    const std::vector<TApiCase> cases =
        read("# comment\nsetup\ndatabase Demo\nsession U1 database=Demo\n" + request +
             "then\nPOST /api/Second\n---- 200\n\n" + "case first\n" + request +
             "case second\nsession U2\nuser Ann database=Demo password=pw\n" + "POST /api/Own\n---- 404\n");
    // ASSERT, because the code below indexes both cases.
    ASSERT_EQ(cases.size(), 2u);
    for (const TApiCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(c.Error, "");
        ASSERT_EQ(c.Databases.size(), 1u);
        EXPECT_EQ(c.Databases[0].Name, "Demo");
        ASSERT_EQ(c.Requests.size(), 3u);
        EXPECT_EQ(c.Requests[0].Path, "/api/Test");
        EXPECT_EQ(c.Requests[0].Line, 5);
        EXPECT_EQ(c.Requests[1].Path, "/api/Second");
    }
    EXPECT_EQ(cases[0].Line, 12);
    EXPECT_EQ(cases[0].Sessions.size(), 1u);
    EXPECT_EQ(cases[0].Users.size(), 0u);
    EXPECT_EQ(cases[0].Requests[2].Path, "/api/Test");
    ASSERT_EQ(cases[1].Sessions.size(), 2u);
    EXPECT_EQ(cases[1].Sessions[0].Uid, "U1");
    EXPECT_EQ(cases[1].Sessions[1].Uid, "U2");
    EXPECT_EQ(cases[1].Users.size(), 1u);
    EXPECT_EQ(cases[1].Requests[2].Path, "/api/Own");
    EXPECT_EQ(cases[1].Requests[2].ExpectStatus, 404);

    // Setup lines alone are a block too; a case still needs a request of its own.
    const std::vector<TApiCase> bare = read("setup\nsession U1\ncase bare\n");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].Sessions.size(), 1u);
    EXPECT_EQ(bare[0].Error, "setup.case:4: missing request line");

    EXPECT_EQ(read("case one\nsetup\n" + request)[0].Error,
              "setup.case:2: a setup block comes once, before the first case");
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

// The state a case with real databases runs against: its own database and session lists, and the
// server as the command host.
class TRealState {
public:
    // Installs the settings and lists first, then creates the databases, then the users and links
    // that belong in them. Problems are reported with ADD_FAILURE, as gtest's fatal assertions
    // cannot be used in a constructor; the rest of the setup still goes on.
    explicit TRealState(const TApiCase& c) {
        Directory = test::MakeTempDir("api-case");
        // New password hashes take few iterations, so the cases of users and logons stay fast.
        FSettings->SetPasswordIterations(test::kTestPasswordIterations);
        SetSecuritySettings(FSettings);
        // Failed logons of another case do not make this one's wait.
        SetLogonBackoff(std::make_shared<TLogonBackoff>());
        SetDatabaseList(FDatabases);
        SetConnectionList(FConnections);
        SetCommandHost(FServer);
        for (const test::TApiCaseDatabase& d : c.Databases) {
            // The database is made through a command with one "KEY=value" entry per line, in a
            // folder named after it below Directory. CREATEADMIN gives it the Admin user that
            // sessions use by default.
            test::TTestDataCommand command(TStringList{});
            command.SetInternal(true);
            for (const std::string& line : std::vector<std::string>{
                     "CREATE DATABASE", "DATABASE=" + d.Name, "DIRECTORY=" + (Directory / d.Name).string(),
                     "CREATEDIRECTORY=TRUE", "CREATEADMIN=TRUE", "ADMINPASSWORD=" + d.AdminPassword})
                command.Input().Add(Utf8ToStr(line));
            if (!FDatabases->CreateDatabase(command)) ADD_FAILURE() << "database " << d.Name << " not created";
        }
        for (const test::TApiCaseUser& u : c.Users) {
            // The parser does not check the database name, so a user whose database is missing or
            // unknown is reported here and skipped.
            std::shared_ptr<TDatabase> database = FDatabases->FindDatabase(Utf8ToStr(u.Database));
            if (!database) {
                ADD_FAILURE() << "user " << u.Name << ": no database " << u.Database;
                continue;
            }
            TUser& user = AddUser(*database, u.Name, u.Admin, u.Designer, u.Import);
            if (u.Inactive) user.Options().Include(TIdentifierOption::ioInactive);
            const TString password = Utf8ToStr(u.Password);
            // The older hash also takes the user as an argument, so it is made after AddUser has
            // named and stored the user.
            user.SetPasswordHash(u.OldHash ? Sha512PasswordHash(password, user) : HashPassword(password));
        }
        for (const test::TApiCaseLink& l : c.Links) {
            const std::filesystem::path link = Directory / l.Database / "Files" / l.Name;
            // One error variable is enough: if the parent folder could not be made, creating the
            // link in it fails too and sets the error again.
            std::error_code error;
            std::filesystem::create_directories(link.parent_path(), error);
            std::filesystem::create_symlink(l.Target, link, error);
            if (error) ADD_FAILURE() << "link " << l.Name << ": " << error.message();
        }
    }
    // Closes down in order: the databases are cleared while the lists and settings are still
    // installed, then the installed pointers are reset so that the next case does not meet this
    // state, and the folder goes last, when the databases no longer need it.
    ~TRealState() {
        FDatabases->ClearDatabases();
        SetCommandHost(nullptr);
        SetConnectionList(nullptr);
        SetDatabaseList(nullptr);
        SetSecuritySettings(nullptr);
        SetLogonBackoff(nullptr);
        std::error_code error;
        std::filesystem::remove_all(Directory, error);
    }

    // A session made for the client of a context, as a connect through it would make it.
    void AddSession(const test::TApiCaseSession& s, const test::TFakeContext& context) {
        // A real session needs a database, so a session line without one fails here, while the
        // fake sessions in the test below may go without.
        std::shared_ptr<TDatabase> database = FDatabases->FindDatabase(Utf8ToStr(s.Database));
        if (!database) {
            ADD_FAILURE() << "session " << s.Uid << ": no database " << s.Database;
            return;
        }
        // Sys wins over a user name. A named user that exists is taken as it is, and the admin,
        // designer and import words of the session line then have no effect; they count only for a
        // user that is missing and gets added here, without a password. The systech word is not
        // used with real databases.
        TUser* user = s.Sys ? &database->Users().Sys() : database->Users().FindUser(Utf8ToStr(s.User));
        if (!user) user = &AddUser(*database, s.User, s.Admin, s.Designer, s.Import);
        // The connection is tied to the client by hashes of its user agent and address and by host
        // and port, so later requests must come with the same ones to look like the same client.
        // The user pointer shares ownership with the database: it keeps the database alive and
        // never deletes the user itself, which the user list owns.
        FConnections->CreateConnection(std::make_shared<TConnection>(
            static_cast<uint32_t>(StrHash(Utf8ToStr(context.RequestHeader("user-agent")))),
            static_cast<uint32_t>(StrHash(context.Address)), context.Host, context.Port, database,
            std::shared_ptr<TUser>(database, user), Utf8ToStr(s.Uid), TString()));
    }

    // Public because the test offers it to the case as {{dir}}.
    std::filesystem::path Directory;

private:
    // The user list takes ownership; the reference returned is to the user stored there. Name and
    // options are set before the insertion.
    static TUser& AddUser(TDatabase& database, const std::string& name, bool admin, bool designer, bool import) {
        auto owned = std::make_unique<TUser>();
        owned->SetName(Utf8ToStr(name));
        if (admin) owned->Options().Include(TIdentifierOption::ioAdmin);
        if (designer) owned->Options().Include(TIdentifierOption::ioDesigner);
        if (import) owned->Options().Include(TIdentifierOption::ioImport);
        return static_cast<TUser&>(database.Users().InsertIdentifier(std::move(owned)));
    }

    std::shared_ptr<TDatabaseList> FDatabases = std::make_shared<TDatabaseList>();
    std::shared_ptr<TConnectionList> FConnections = std::make_shared<TConnectionList>();
    std::shared_ptr<TServerSettings> FSettings = std::make_shared<TServerSettings>();
    // Must be declared after FSettings: members are initialized in the order of their declaration,
    // and the server is built from the settings.
    std::shared_ptr<THttpServer> FServer = std::make_shared<THttpServer>(FSettings);
};

// {{name}} becomes the value captured under that name.
std::string Substitute(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    // Values are applied in list order, so when a name was captured twice the earlier value wins.
    // A name without a value leaves its {{name}} in the text.
    for (const auto& [name, value] : values) {
        const std::string token = "{{" + name + "}}";
        // The search goes on behind the inserted value, so a value that contains its own token
        // cannot loop forever. With id captured as 7, "/api/Item/{{id}}" becomes "/api/Item/7".
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    return text;
}

TEST_P(ApiCase, Answer) {
    const TApiCase& c = AllCases()[GetParam()];
    SCOPED_TRACE(c.File + ":" + std::to_string(c.Line) + ": " + c.Title);
    // Errors from reading the file surface here, before anything is set up for the case.
    ASSERT_TRUE(c.Error.empty()) << c.Error;

    // A case that names a database gets a TRealState, any other a fake host; only one of the two
    // is set. They are declared outside the request loop so that the requests of a case see what
    // the earlier ones changed.
    std::unique_ptr<TRealState> real;
    std::shared_ptr<test::TFakeHost> host;
    std::unique_ptr<test::THostScope> scope;
    std::vector<std::pair<std::string, std::string>> values;
    if (!c.Databases.empty()) {
        real = std::make_unique<TRealState>(c);
        values.emplace_back("dir", real->Directory.string());
    } else {
        host = std::make_shared<test::TFakeHost>();
        scope = std::make_unique<test::THostScope>(host);
    }

    bool sessionsMade = false;
    for (const test::TApiCaseRequest& r : c.Requests) {
        SCOPED_TRACE("request at line " + std::to_string(r.Line));
        // A fresh context for each request: headers and client address do not carry over and must
        // be repeated in the case file.
        test::TFakeContext context;
        context.HttpMethod = Utf8ToStr(r.Method);
        const std::string path = Substitute(r.Path, values);
        // "/api/Test?x=1" gives the Path "/api/Test", while the Url keeps the query. Without a "?"
        // find answers npos and substr takes the whole path.
        const size_t query = path.find('?');
        context.Path = path.substr(0, query);
        context.Url = "http://" + StrToUtf8(context.Host) + ":" + std::to_string(context.Port) + path;
        for (const auto& [name, value] : r.Headers) {
            // Not passed on as a header: it sets the address the request seems to come from. As
            // this happens before the sessions are made, on the first request it also sets the
            // address they belong to.
            if (name == "X-Client-Address") {
                context.Address = Utf8ToStr(Substitute(value, values));
                continue;
            }
            context.AddHeader(name, Substitute(value, values));
        }
        context.RequestContent = Substitute(r.Body, values);

        // The sessions are made for the client of the case's first request.
        if (!sessionsMade) {
            sessionsMade = true;
            for (const test::TApiCaseSession& s : c.Sessions) {
                if (real) {
                    real->AddSession(s, context);
                    continue;
                }
                std::shared_ptr<test::TFakeDatabase> database;
                if (!s.Database.empty()) {
                    database = std::make_shared<test::TFakeDatabase>();
                    database->Name = Utf8ToStr(s.Database);
                }
                auto user = std::make_shared<test::TFakeUser>();
                user->Name = Utf8ToStr(s.User);
                user->Sys = s.Sys;
                user->SysTech = s.SysTech;
                user->Admin = s.Admin;
                user->Designer = s.Designer;
                user->Import = s.Import;
                // Sessions are keyed by Uid, so a second session line with the same Uid, say one
                // overriding the setup block's, replaces the first.
                host->Sessions[Utf8ToStr(s.Uid)] =
                    MakeSession(context, context.RequestHeader("user-agent"), database, user);
            }
        }

        const TStringList segments = context.PathSegments();
        // The first path segment chooses the endpoint: "api" goes to ceApi, "rpc" and the bare "/"
        // to ceRpc.
        const bool api = !segments.empty() && segments[0] == u"api";
        ASSERT_TRUE(api || segments.empty() || segments[0] == u"rpc")
            << "the path must start with /api/ or /rpc/, or be /";
        LoadDataRequest(&context, api ? THttpCommandEndpoint::ceApi : THttpCommandEndpoint::ceRpc);

        // No answer means that the request left the context untouched, with status 0 and an empty
        // body.
        if (!r.ExpectAnswer) {
            EXPECT_EQ(context.Status, 0) << "expected no answer, got status " << context.Status;
            EXPECT_EQ(context.Body, "") << "expected no answer";
            continue;
        }
        // Not fatal, so that a wrong status is still followed by the comparison of the body, which
        // often tells why.
        EXPECT_EQ(context.Status, r.ExpectStatus);
        const std::vector<std::string> actual = AnswerLines(context.Body);
        bool same = actual.size() == r.ExpectLines.size();
        size_t firstDifference = std::min(actual.size(), r.ExpectLines.size());
        for (size_t i = 0; i < std::min(actual.size(), r.ExpectLines.size()); ++i) {
            // Captures go straight into values, so a name captured in one line can be used from
            // the next line on and in later requests. The expected line is filled in first, so
            // {{name}} is compared by its value.
            if (!test::ApiCaseLineMatches(Substitute(r.ExpectLines[i], values), actual[i], values)) {
                same = false;
                firstDifference = i;
                break;
            }
        }
        if (!same) {
            std::ostringstream message;
            message << "answer differs at line " << firstDifference + 1 << "\n  expected: "
                    << (firstDifference < r.ExpectLines.size() ? r.ExpectLines[firstDifference] : "(end)")
                    << "\n  actual:   " << (firstDifference < actual.size() ? actual[firstDifference] : "(end)")
                    << "\nwhole answer:\n";
            for (const std::string& line : actual) message << line << "\n";
            // Not fatal either: the case's remaining requests still run, though lines after the
            // difference were not compared, so their captures are missing.
            ADD_FAILURE() << message.str();
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
    const TApiCase& c = AllCases()[info.param];
    std::string name = c.File.substr(0, c.File.rfind('.')) + "_" + std::to_string(c.Line) + "_" + c.Title;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name.substr(0, 100);
}

// The range leaves out its end, so the indices run from 0 to one below the number of cases.
INSTANTIATE_TEST_SUITE_P(Cases, ApiCase, ::testing::Range<size_t>(0, AllCases().size()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ApiCase);

}  // namespace
}  // namespace molvex
