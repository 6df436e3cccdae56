// The commands of the groups Database and Global/Variable run end to end in process: request
// lines, session check, rights, parameter check, lock and the one operation of the database list
// or of the session's database. The records are compared as JSON text: the writer closes a record
// after as many values as fields are declared and quotes only string fields, so a field missing
// from a declaration, or a string field declared with another kind, shows in the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "api/registry/CommandRegistry.h"
#include "database/DatabaseList.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

// A day count with the time of day as its fraction: 45658 is the day and .5 is noon. kNowText is
// the same moment as the records print it, so the two have to be changed together.
constexpr double kNow = 45658.5;  // 2025-01-01 12:00:00
constexpr char16_t kNowText[] = u"2025-01-01 12:00:00";

// Each test starts with an empty database list, a temporary directory, a stopped clock and one
// ready session, SYS, whose user is SysTech. Databases and further sessions are added by the test
// itself through Create and Connect.
class DatabaseCommands : public ::testing::Test {
protected:
    // SYS is made with a null database, because creating, loading and listing databases must work
    // before there is one to connect to. The session gets the same user agent text that the
    // context sends in its header.
    DatabaseCommands() {
        SetDatabaseList(std::make_shared<TDatabaseList>());
        Context.Headers["user-agent"] = "curl/8";
        auto sysTech = std::make_shared<test::TFakeUser>();
        sysTech->Name = u"SysTech";
        sysTech->SysTech = true;
        Host->Sessions[u"SYS"] = test::MakeSession(Context, "curl/8", nullptr, sysTech);
    }
    // The databases go first, while the list, the host and the files still exist; then the list is
    // taken away and the directory removed. The body runs before the members are destroyed, so the
    // host scope and the clock are still in place here.
    ~DatabaseCommands() override {
        DatabaseList().ClearDatabases();
        SetDatabaseList(nullptr);
        std::filesystem::remove_all(Root);
    }

    // The first line names the command and so selects it, yet the input keeps all the lines with
    // the name included. The list must therefore never be empty. The finished command is handed
    // back so that a test can also look at its statistic, its input and its database.
    std::unique_ptr<TDataCommand> Run(const TStringList& input) {
        auto command = CreateDataCommand(&Context, input[0], THttpCommandEndpoint::ceApi);
        command->Input().Assign(input);
        command->Execute();
        return command;
    }
    // The records of an answer with fields, else its output lines joined by "|".
    std::string Answer(const TStringList& input) {
        auto command = Run(input);
        // Three kinds of answer come out of this: records as JSON, "[]" when fields are declared
        // but no record was found, and plain lines such as "OK" or "Error: Not
        // found.|Variable=NOPE".
        if (command->Output()[0] == u"OK" && command->Fields().Count() > 0) return test::Records(*command);
        return StrToUtf8(StrJoin(command->Output().Lines(), u"|", false, false, false));
    }
    // For commands that answer records where the test cares about success alone; Answer would
    // return the JSON text instead of "OK".
    TString First(const TStringList& input) { return Run(input)->Output()[0]; }
    TString Dir(const char* name) const { return Utf8ToStr((Root / name).string()); }
    // Creates the database in a new directory of its name.
    void Create(const TString& name, const TStringList& more = {}) {
        // The name is also the name of the directory below Root, so two databases of one test need
        // different names. The lines in more are put behind the standard ones.
        TStringList input = {u"Create Database", u"Uid=SYS", u"Database=" + name,
                             u"Directory=" + Dir(StrToUtf8(name).c_str()), u"CreateDirectory=True"};
        input.insert(input.end(), more.begin(), more.end());
        auto command = Run(input);
        // A fatal assertion leaves just this helper, not the test that called it. After a failure
        // here the test runs on without its database, so the first message is the one to read.
        ASSERT_EQ(command->Output()[0], u"OK") << StrToUtf8(command->Output()[0]);
    }
    // A session on a loaded database for a user with or without admin rights.
    void Connect(const TString& uid, TStringView database, bool admin = true) {
        // The session is bound to the database object found at this moment. After a reload or
        // unload it has to be made again, and a second call with the same uid replaces the first
        // session.
        auto user = std::make_shared<test::TFakeUser>();
        user->Admin = admin;
        Host->Sessions[uid] = test::MakeSession(Context, "curl/8", DatabaseList().FindDatabase(database), user);
    }

    // The order of these members matters: Scope is initialized from Host, so Host must be declared
    // before it.
    std::filesystem::path Root = test::MakeTempDir("DatabaseCommands");
    std::shared_ptr<test::TFakeHost> Host = std::make_shared<test::TFakeHost>();
    test::THostScope Scope{Host};
    TFixedClockScope Clock{kNow};
    test::TFakeContext Context;
};

TEST_F(DatabaseCommands, CreateAnswersTheRecordOfShowDatabase) {
    const TString dir = Dir("Demo");
    // Root/Demo does not exist yet, so CreateDir=True has to make it, and it is accepted here in
    // place of the longer CreateDirectory. The brackets around the name do not become part of it.
    EXPECT_EQ(Answer({u"Create Database", u"Uid=SYS", u"Database=[Demo]", u"Directory=" + dir, u"CreateDir=True",
                      u"CreateAdmin=True", u"AdminPassword=secret", u"Catalog=True", u"OffsetMonth=4"}),
              StrToUtf8(u"[[\"Demo\",\"" + dir + u"\",\"" + kNowText + u"\",\"" + kNowText +
                        u"\",true,true,4,\"\",21,0,0,0,0,0,0,0,1,1,0,0,0]]"));
    // The control file is written by the creation itself; no Save Database has run.
    EXPECT_TRUE(std::filesystem::exists(Root / "Demo" / "Control.txt"));

    // The record expected next differs from the one above in its last value alone, which is 0
    // before U1 is connected and 1 afterwards.
    Connect(u"U1", u"Demo");
    EXPECT_EQ(Answer({u"Show Database", u"Uid=U1"}),
              StrToUtf8(u"[[\"Demo\",\"" + dir + u"\",\"" + kNowText + u"\",\"" + kNowText +
                        u"\",true,true,4,\"\",21,0,0,0,0,0,0,0,1,1,0,0,1]]"));

    // One empty subdirectory without a file is enough for the directory to count as not empty.
    std::filesystem::create_directories(Root / "Full" / "x");
    // The cases depend on their order. "name in use" asks for the directory New to be created and
    // fails, and "missing directory" then expects New not to exist, so a refused creation must
    // leave no directory behind. "offset month" names the same missing directory and still gets
    // the month error, which shows that the parameter is checked before the directory.
    const struct {
        const char* What;
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {"directory in use",
         {u"Database=Other", u"Directory=" + dir},
         "Error: Database directory already loaded.|Directory=" + StrToUtf8(dir)},
        {"name in use",
         {u"Database=DEMO", u"Directory=" + Dir("New"), u"CreateDirectory=True"},
         "Error: Already exists.|Database=DEMO"},
        {"missing directory",
         {u"Database=Other", u"Directory=" + Dir("New")},
         "Error: Directory not found.|Directory=" + StrToUtf8(Dir("New"))},
        {"directory not empty",
         {u"Database=Other", u"Directory=" + Dir("Full")},
         "Error: Not empty.|Directory=" + StrToUtf8(Dir("Full"))},
        {"admin without password",
         {u"Database=Other", u"Directory=" + Dir("New"), u"CreateDirectory=True", u"CreateAdmin=True"},
         "Error: Empty admin password."},
        {"offset month",
         {u"Database=Other", u"Directory=" + Dir("New"), u"OffsetMonth=13"},
         "Error: Invalid database offset month.|Offset Month=13"},
        {"no directory", {u"Database=Other"}, "Error: Parameter needed.|Parameter=Directory"},
    };
    for (const auto& c : cases) {
        TStringList input = {u"Create Database", u"Uid=SYS"};
        input.insert(input.end(), c.Input.begin(), c.Input.end());
        EXPECT_EQ(Answer(input), c.Answer) << c.What;
    }
    // Only Sys and SysTech create databases, and an admin of one cannot.
    EXPECT_EQ(Answer({u"Create Database", u"Uid=U1", u"Database=Other", u"Directory=" + Dir("New")}),
              "Error: Not connected as 'Sys' or 'SysTech'.");
    // Neither the failed cases nor the refused admin added anything: Demo is still the one
    // database in the list.
    EXPECT_EQ(DatabaseList().Count(), 1u);
}

TEST_F(DatabaseCommands, ListingsAndTheCatalogWithoutSession) {
    // Created in an order that is not alphabetical, so that the sorted listings below cannot pass
    // by accident. Alpha stays without Catalog=True and must be missing from the catalog.
    Create(u"Beta", {u"Catalog=True"});
    Create(u"Alpha");
    Create(u"Gamma", {u"Catalog=True"});
    EXPECT_EQ(Answer({u"Show Database Catalog"}), R"([["Beta"],["Gamma"]])");

    // The names of the records in their order, and the statistic.
    auto names = [&](const TStringList& input) {
        auto command = Run(input);
        std::string text = StrToUtf8(command->Output()[0]) + ":";
        // Kept in a named variable because the regex iterator points into the text while the loop
        // runs; the same holds for the pattern.
        const std::string records = test::Records(*command);
        // Matches a bracket directly followed by a quoted text, which is the first value of a
        // record: [["Alpha",... yields Alpha. The raw string needs its own delimiter, since the
        // pattern contains a parenthesis followed by a quote, which would end a plain raw string.
        const std::regex first(R"re(\["([^"]*)")re");
        for (auto it = std::sregex_iterator(records.begin(), records.end(), first); it != std::sregex_iterator(); ++it)
            text += " " + (*it)[1].str();
        return text + " Records=" + StrToUtf8(command->Statistic().ValueByName(u"Records"));
    };
    EXPECT_EQ(names({u"Show Databases", u"Uid=SYS"}), "OK: Alpha Beta Gamma Records=3");
    // MaxRecords=0 sets no limit: all three records are answered.
    EXPECT_EQ(names({u"Show Databases", u"Uid=SYS", u"Sort=Database.Desc", u"MaxRecords=0"}),
              "OK: Gamma Beta Alpha Records=3");
    // Of the three names just Beta contains "ta", so the single record is the work of Find and not
    // of the limit.
    EXPECT_EQ(names({u"Show Databases", u"Uid=SYS", u"Find=ta", u"MaxRecords=1"}), "OK: Beta Records=1");

    Connect(u"U1", u"Alpha");
    EXPECT_EQ(Answer({u"Show Databases", u"Uid=U1"}), "Error: Not connected as 'Sys' or 'SysTech'.");
}

TEST_F(DatabaseCommands, SettingsDecideWhetherSaveAndUnloadMaySave) {
    Create(u"Demo");
    Connect(u"U1", u"Demo");
    // The four values are Catalog, OffsetMonth, SaveEnabled and WebDirectory, here with what a
    // database has when the creation names none of them.
    EXPECT_EQ(Answer({u"Show Database Settings", u"Uid=U1"}), R"([[false,1,true,""]])");
    // The first invalid value changes nothing.
    EXPECT_EQ(Answer({u"Edit Database Settings", u"Uid=U1", u"Catalog=True", u"OffsetMonth=13"}),
              "Error: Invalid database offset month.|Offset Month=13");
    // The leading false proves that Catalog=True from the refused edit was not applied, although
    // that line stood before the invalid month.
    EXPECT_EQ(Answer({u"Edit Database Settings", u"Uid=U1", u"SaveEnabled=False", u"WebDirectory=[/files/]"}),
              R"([[false,1,false,"/files/"]])");

    const std::string disabled = "Error: 'Save Database' for database 'Demo' is disabled.";
    EXPECT_EQ(Answer({u"Save Database", u"Uid=U1"}), disabled);
    EXPECT_EQ(Answer({u"Unload Database", u"Uid=U1", u"Save=True"}), disabled);
    // The refused Unload must leave the database loaded; the sessions below still work on it.
    ASSERT_NE(DatabaseList().FindDatabase(u"Demo"), nullptr);
    EXPECT_EQ(Answer({u"Show Database Settings", u"Uid=U1"}), R"([[false,1,false,"/files/"]])");

    // Saving can be switched on again while it is disabled. The web directory is not named and
    // keeps its value.
    EXPECT_EQ(Answer({u"Edit Database Settings", u"Uid=U1", u"SaveEnabled=True", u"OffsetMonth=7"}),
              R"([[false,7,true,"/files/"]])");
    EXPECT_EQ(Answer({u"Save Database", u"Uid=U1"}), "OK");
    std::ifstream control(Root / "Demo" / "Control.txt");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(control)), std::istreambuf_iterator<char>());
    // Searching with the line end included makes sure the value is exactly 7; OffsetMonth=70 would
    // not match.
    EXPECT_NE(text.find("OffsetMonth=7\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WebDirectory=/files/\r\n"), std::string::npos) << text;

    // A user who is no administrator may look but not change or save.
    Connect(u"U2", u"Demo", false);
    // rfind with position 0 compares at the start of the text alone, so this is a prefix test: the
    // tree goes on after the three nodes named here.
    EXPECT_EQ(Answer({u"Show Database Tree", u"Uid=U2"})
                  .rfind(R"([[1,"HeaderDimensions","Dimensions",false],[2,"HeaderDimensionsFixed","Fixed",false],)"
                         R"([3,"Dimension","Day",true],)",
                         0),
              0u);
    EXPECT_EQ(Answer({u"Edit Database Settings", u"Uid=U2", u"Catalog=True"}), "Error: User is not administrator.");
    EXPECT_EQ(Answer({u"Save Database", u"Uid=U2"}), "Error: Not connected as 'Sys', 'SysTech' or 'Administrator'.");

    // U1 unloads, but the session of U2 ends as well, as the last line of the test shows. The
    // finished command must not hold on to the database either.
    auto unload = Run({u"Unload Database", u"Uid=U1"});
    EXPECT_EQ(unload->Output().Lines(), TStringList{u"OK"});
    EXPECT_EQ(unload->Database(), nullptr);
    EXPECT_EQ(DatabaseList().Count(), 0u);
    EXPECT_EQ(Answer({u"Show Database", u"Uid=U2"}), "Error: Not connected.");
}

TEST_F(DatabaseCommands, ReloadDropsUnsavedChangesAndEndsTheSessions) {
    Create(u"Demo");
    Connect(u"U1", u"Demo");
    EXPECT_EQ(First({u"Create Variable", u"Uid=U1", u"Variable=Saved"}), u"OK");
    EXPECT_EQ(Answer({u"Save Database", u"Uid=U1"}), "OK");
    EXPECT_EQ(First({u"Create Variable", u"Uid=U1", u"Variable=Unsaved"}), u"OK");
    // Holding the old database keeps its memory in use, so the reloaded one cannot get the same
    // address and the comparison of the pointers below is reliable.
    const std::shared_ptr<TDatabase> before = DatabaseList().FindDatabase(u"Demo");

    auto reload = Run({u"Reload Database", u"Uid=U1"});
    EXPECT_EQ(reload->Output().Lines(), TStringList{u"OK"});
    // The log sees the request's own lines, not the name and directory the reload ran with.
    EXPECT_EQ(reload->Input().Lines(), (TStringList{u"Reload Database", u"// *** Uid replaced in log ***"}));
    EXPECT_EQ(reload->Database(), nullptr);
    EXPECT_EQ(Answer({u"Show Database", u"Uid=U1"}), "Error: Not connected.");

    const std::shared_ptr<TDatabase> after = DatabaseList().FindDatabase(u"Demo");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The reload ended this session, so a new one is needed to look at the new object. Saved was
    // on disk and is back; Unsaved existed in memory alone and is gone.
    Connect(u"U1", u"Demo");
    EXPECT_EQ(Answer({u"Show Database Tree", u"Uid=U1", u"Dimensions=False"}),
              R"([[1,"HeaderVariables","Variables",false],[2,"Variable","Saved",false]])");
}

TEST_F(DatabaseCommands, LoadExportAndCopyTheDirectory) {
    Create(u"Demo", {u"Catalog=True"});
    Connect(u"U1", u"Demo");
    EXPECT_EQ(First({u"Create Variable", u"Uid=U1", u"Variable=Rate", u"Value=0.19"}), u"OK");

    std::filesystem::create_directories(Root / "Export");
    EXPECT_EQ(Answer({u"Export Database", u"Uid=U1", u"Directory=" + Dir("Export"), u"Brackets=False"}), "OK");
    EXPECT_TRUE(std::filesystem::exists(Root / "Export" / "Variables" / "Variables.txt"));
    EXPECT_EQ(Answer({u"Export Database", u"Uid=U1", u"Directory=" + Dir("Nowhere")}),
              "Error: Directory not found.|Directory=" + StrToUtf8(Dir("Nowhere")));

    std::filesystem::create_directories(Root / "Copy");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the copy looks at the directory.
    std::ofstream(Root / "Copy" / "old.txt") << "old";
    EXPECT_EQ(Answer({u"Copy Database Directory", u"Uid=U1", u"Directory=" + Dir("Copy")}),
              "Error: Directory not empty.|Directory=" + StrToUtf8(Dir("Copy")));
    // Clear replaces a database copied there before, never a file of anyone else.
    EXPECT_EQ(Answer({u"Copy Database Directory", u"Uid=U1", u"Directory=" + Dir("Copy"), u"Clear=True", u"Save=True"}),
              "Error: Directory not cleared.|Directory=" + StrToUtf8(Dir("Copy")) + "|File=" + StrToUtf8(Dir("Copy")) +
                  "/old.txt");
    // The refused clearing has not touched the file.
    EXPECT_TRUE(std::filesystem::exists(Root / "Copy" / "old.txt"));
    std::filesystem::remove(Root / "Copy" / "old.txt");
    EXPECT_EQ(Answer({u"Copy Database Directory", u"Uid=U1", u"Directory=" + Dir("Copy"), u"Clear=True", u"Save=True"}),
              "OK");
    EXPECT_TRUE(std::filesystem::exists(Root / "Copy" / "Control.txt"));

    // The copy is a database of its own: it loads under the name its Control.txt holds unless
    // the request names it.
    EXPECT_EQ(Answer({u"Load Database", u"Uid=SYS", u"Directory=" + Dir("Copy")}),
              "Error: Already exists.|Database=Demo");
    EXPECT_EQ(Answer({u"Load Database", u"Uid=SYS", u"Directory=" + Dir("Copy"), u"Database=Twin"}), "OK");
    // A directory can be loaded once at a time, even under another name.
    EXPECT_EQ(Answer({u"Load Database", u"Uid=SYS", u"Directory=" + Dir("Copy"), u"Database=Third"}),
              "Error: Database directory already loaded.|Directory=" + StrToUtf8(Dir("Copy")));
    Connect(u"U2", u"Twin");
    // Rate was never stored with Save Database, so it is Save=True on the copy command that
    // brought it into the copied files. The lookup ignores case.
    EXPECT_EQ(Answer({u"Show Variable", u"Uid=U2", u"Variable=rate"}),
              R"([["Rate","","","","","","","","","","","0.19"]])");

    // Unload Databases goes on past a database it cannot save.
    EXPECT_EQ(Answer({u"Edit Database Settings", u"Uid=U1", u"SaveEnabled=False"}), R"([[true,1,false,""]])");
    // Twin can be saved and is unloaded, Demo cannot and stays. The output holds the error of
    // Demo, while Records=1 counts the one that was unloaded. Parameter names ignore case, hence
    // SAVE.
    auto unload = Run({u"Unload Databases", u"Uid=SYS", u"SAVE=True"});
    EXPECT_EQ(unload->Output().Lines(), TStringList{u"Error: 'Save Database' for database 'Demo' is disabled."});
    EXPECT_EQ(unload->Statistic().ValueByName(u"Records"), u"1");
    EXPECT_NE(DatabaseList().FindDatabase(u"Demo"), nullptr);
    EXPECT_EQ(DatabaseList().FindDatabase(u"Twin"), nullptr);
    EXPECT_EQ(Answer({u"Show Database Catalog"}), R"([["Demo"]])");
}

using VariableCommands = DatabaseCommands;

// The alias gives this test a suite name of its own on the same fixture.
TEST_F(VariableCommands, RunOnTheVariablesOfTheSessionsDatabase) {
    Create(u"Demo");
    Connect(u"U1", u"Demo");
    Connect(u"U2", u"Demo", false);
    // Twelve values: the name, Caption1 to Caption10 and the value.
    EXPECT_EQ(Answer({u"Create Variable", u"Uid=U1", u"Variable=[Rate]", u"Caption1=[Tax]", u"Value=0.19"}),
              R"([["Rate","Tax","","","","","","","","","","0.19"]])");
    EXPECT_EQ(Answer({u"Create Variable", u"Uid=U2", u"Variable=Other"}), "Error: User is not administrator.");
    EXPECT_EQ(Answer({u"Copy Variable", u"Uid=U1", u"Variable=rate", u"Copy=Rate2"}),
              R"([["Rate2","Tax","","","","","","","","","","0.19"]])");
    // An edit states the whole variable: without Value the value becomes empty.
    EXPECT_EQ(Answer({u"Edit Variable", u"Uid=U1", u"Variable=rate2", u"Name=Vat", u"Caption10=Ten"}),
              R"([["Vat","Tax","","","","","","","","","Ten",""]])");
    // Vat still shows Tax although the edit gave no Caption1: a caption left out keeps its text,
    // unlike the value. Showing variables needs no admin rights.
    EXPECT_EQ(Answer({u"Show Variables", u"Uid=U2", u"Sort=Variable.Desc"}),
              R"([["Vat","Tax","","","","","","","","","Ten",""],["Rate","Tax","","","","","","","","","","0.19"]])");
    EXPECT_EQ(Answer({u"Show Variable", u"Uid=U2", u"Variable=Nope"}), "Error: Not found.|Variable=NOPE");

    // Variable may stand on several lines, each a list of names.
    EXPECT_EQ(Answer({u"Delete Variable", u"Uid=U1", u"Variable=[Vat],Nope"}), "Error: Not found.|Variable=NOPE");
    // Vat can be deleted here because the call before, which also named an unknown variable,
    // deleted nothing. Var is accepted as a second spelling of Variable.
    auto deleted = Run({u"Delete Variable", u"Uid=U1", u"Variable=[Vat]", u"Var=rate"});
    EXPECT_EQ(deleted->Output().Lines(), TStringList{u"OK"});
    // The command answers no records, so its statistic has no such line at all, rather than a
    // zero.
    EXPECT_EQ(deleted->Statistic().IndexOfName(u"Records"), -1);
    EXPECT_EQ(Answer({u"Show Variables", u"Uid=U2"}), "[]");
}

}  // namespace
}  // namespace molvex
