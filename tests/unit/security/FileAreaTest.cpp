/*
 * Checks how names given by a command become paths in a database's file area, and what is reported
 * about the file found there. Each test starts from a fresh directory tree with links that stay
 * inside, lead out or lead nowhere, and sends names through a command whose session points at the
 * fixture's database. A refused name shows in two places: the function returns false, and the
 * command's output holds an error line, mostly followed by the name as it was given. Expected
 * paths are built from the same root as the tree, so they hold wherever the temporary directory
 * lies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/UtilFileArea.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TTestDataCommand;

// A database whose file area holds Docs/plan.txt ("hello"), Docs/Sub/, top.txt, .hidden and the
// links in -> Docs, out -> a directory beside the database, sib -> <database>/FilesX (a sibling
// whose name starts like the area's), dangling -> nothing, loop -> itself.
class FileAreaTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and each path below is built from
    // those above it, so this one has to stay first.
    fs::path Dir = test::MakeTempDir("FileAreaTest");
    fs::path Area = Dir / "db" / "Files";
    TString Database = Utf8ToStr((Dir / "db").string());
    TString Root = Utf8ToStr(Area.string());
    std::unique_ptr<test::TTestSecurityDatabase> Db = std::make_unique<test::TTestSecurityDatabase>(Database);

    void SetUp() override {
        fs::create_directories(Area / "Docs" / "Sub");
        fs::create_directories(Dir / "outside");
        // The path of FilesX begins with the full text of the area's path. A check that compares
        // only the beginning of the text, without a separator after it, would take the link sib
        // for one that stays inside.
        fs::create_directories(Dir / "db" / "FilesX");
        std::ofstream(Area / "Docs" / "plan.txt") << "hello";
        std::ofstream(Area / "top.txt");
        std::ofstream(Area / ".hidden");
        std::ofstream(Dir / "outside" / "secret.txt") << "secret";
        fs::create_directory_symlink(Area / "Docs", Area / "in");
        fs::create_directory_symlink(Dir / "outside", Area / "out");
        fs::create_directory_symlink(Dir / "db" / "FilesX", Area / "sib");
        // A symbolic link can be made without its target existing, which is what allows both this
        // link to nothing and the one below that names itself.
        fs::create_symlink(Dir / "nowhere", Area / "dangling");
        fs::create_symlink(Area / "loop", Area / "loop");
    }
    // Removes the links themselves and does not follow them, so the loop does no harm here.
    void TearDown() override { fs::remove_all(Dir); }

    // A command on the database, with the fields of the file record.
    std::unique_ptr<TTestDataCommand> Command(TStringList input = {u"Test"}) {
        auto command = std::make_unique<TTestDataCommand>(std::move(input));
        command->SetEndpoint(THttpCommandEndpoint::ceApi);
        auto session = std::make_shared<TCommandSession>();
        // Shares no ownership: the pointer is built from an empty owner and merely points at the
        // fixture's database. Letting go of the session therefore does not delete it, and a
        // command must not be used after the fixture is gone.
        session->FDatabase = std::shared_ptr<TCommandDatabase>(std::shared_ptr<void>(), Db.get());
        command->SetSession(session);
        for (const char16_t* name : {u"Kind", u"Name", u"File", u"Parent"})
            command->AddField(name, TFieldKind::fkString);
        // 64 bits wide, because the tests include a file of 5000000000 bytes.
        command->AddField(u"Size", TFieldKind::fkInt64);
        command->AddField(u"Permissions", TFieldKind::fkInteger);
        return command;
    }
    // The records of the answer, or its output lines joined by "|" when it failed.
    std::string Answer(TTestDataCommand& command) {
        if (command.Output().Empty() || command.Output()[0] != u"OK")
            return StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
        const std::string json = command.JsonAnswer();
        // The key with its quotes and colon is 10 characters long, so the value starts at start +
        // 10. The cut ends with the bracket of the first "]}," found after that, the + 1 keeping
        // the bracket itself. An answer without records is returned whole.
        const size_t start = json.find("\"records\":");
        if (start == std::string::npos) return json;
        return json.substr(start + 10, json.find("]},", start) + 1 - start - 10);
    }
};

TEST_F(FileAreaTest, PathsStayInsideTheArea) {
    // Path is relative to the area's root, and "=" stands for the root itself, since an empty path
    // already marks a refusal. Output joins the error line and the line with the given name by
    // "|".
    const struct {
        TString Name;
        bool AllowRoot;
        TString Path;  // empty: refused
        const char* Output;
    } cases[] = {
        {u"Docs\\plan.txt", false, u"/Docs/plan.txt", ""},
        {u"./Docs//Sub/.", false, u"/Docs/Sub", ""},
        {u"new\\file.txt", false, u"/new/file.txt", ""},  // need not exist yet
        {u"in\\plan.txt", false, u"/in/plan.txt", ""},    // a link inside is named, not followed
        {u"", true, u"=", ""},
        {u".", true, u"=", ""},
        {u"", false, u"", "Error: File is empty."},
        {u"./", false, u"", "Error: File not found.|File=./"},  // the root is no file
        {u"..\\x", false, u"", "Error: Directory up (..) not allowed.|File=..\\x"},
        {u"a..b", false, u"", "Error: Directory up (..) not allowed.|File=a..b"},
        {u"..", true, u"", "Error: Directory up (..) not allowed.|File=.."},
        {u"/etc/passwd", false, u"", "Error: Absolute path not allowed.|File=/etc/passwd"},
        {u"\\\\server\\share", false, u"", "Error: Absolute path not allowed.|File=\\\\server\\share"},
        {u"c:\\x.txt", false, u"", "Error: Absolute path not allowed.|File=c:\\x.txt"},
        {TString(u"a\0b", 3), false, u"", "Error: Invalid file name.|File=a"},
        {u"out\\secret.txt", false, u"", "Error: File not found.|File=out\\secret.txt"},
        {u"out", false, u"", "Error: File not found.|File=out"},
        {u"sib/x.txt", false, u"", "Error: File not found.|File=sib/x.txt"},
        {u"dangling", false, u"", "Error: File not found.|File=dangling"},
        {u"dangling/x", false, u"", "Error: File not found.|File=dangling/x"},
        {u"loop", false, u"", "Error: File not found.|File=loop"},
    };
    for (const auto& c : cases) {
        auto command = Command();
        // Starts with a text no case expects, so that a refusal has to empty the path actively and
        // cannot leave an old value for the caller to use.
        TString path = u"unchanged";
        const bool ok = FileAreaPath(command->Output(), command->Database().get(), c.Name, path, u"File", c.AllowRoot);
        const std::string name = StrToUtf8(c.Name);
        if (c.Path.empty()) {
            EXPECT_FALSE(ok) << name;
            EXPECT_EQ(path, u"") << name;
            // The NUL of the name ends the line's text in the comparison below.
            EXPECT_EQ(Answer(*command).c_str(), std::string(c.Output)) << name;
        } else {
            EXPECT_TRUE(ok) << name << " " << Answer(*command);
            EXPECT_EQ(StrToUtf8(path), StrToUtf8(c.Path == u"=" ? Root : Root + c.Path)) << name;
        }
    }

    auto command = Command();
    TString path;
    // Refused although x/.. would lead back to the root: two dots are turned away as text, before
    // asking where they lead. The label of the second output line comes from the argument, here
    // Directory.
    EXPECT_FALSE(FileAreaPath(command->Output(), command->Database().get(), u"x/..", path, u"Directory"));
    EXPECT_EQ(command->Output().Lines(), (TStringList{u"Error: Directory up (..) not allowed.", u"Directory=x/.."}));
    // With no database there is no area to judge the name against, so the answer is a single line
    // that does not repeat the name.
    TTestDataCommand noDatabase;
    EXPECT_FALSE(FileAreaPath(noDatabase.Output(), noDatabase.Database().get(), u"top.txt", path));
    EXPECT_EQ(noDatabase.Output().Lines(), (TStringList{u"Error: Database not found."}));
}

TEST_F(FileAreaTest, FilesPathAndPlaceholders) {
    auto command = Command();
    EXPECT_EQ(GetFilesPath(command->Database().get(), u"Docs\\plan.txt"), Root + u"/Docs/plan.txt");
    EXPECT_EQ(GetFilesPath(command->Database().get(), u""), Root);
    // An empty part adds no separator: "Docs" with "" gives Docs and not Docs/, and "" with a file
    // name gives that file in the root.
    EXPECT_EQ(GetFilesPath(command->Database().get(), u"Docs", u""), Root + u"/Docs");
    EXPECT_EQ(GetFilesPath(command->Database().get(), u"", u"plan.txt"), Root + u"/plan.txt");
    EXPECT_EQ(GetFilesPath(command->Database().get(), u"Docs", u"Sub\\deep.txt"), Root + u"/Docs/Sub/deep.txt");
    TTestDataCommand noDatabase;
    // Without a database the result is empty, not the bare name, which would be read relative to
    // the working directory.
    EXPECT_EQ(GetFilesPath(noDatabase.Database().get(), u"x"), u"");

    const struct {
        const char16_t* Name;
        TString Expanded;
    } cases[] = {
        {u"{files}\\import\\in.txt", Root + u"/import/in.txt"},
        {u"<Files>/out.csv", Root + u"/out.csv"},
        {u"<DATABASE>\\x.txt|{Database}", Database + u"/x.txt|" + Database},
        {u"/srv/plain.txt", u"/srv/plain.txt"},
    };
    // Both bracket styles work in either case and more than once in a text, and backslashes turn
    // into slashes: "{files}\import\in.txt" becomes the root followed by /import/in.txt.
    for (const auto& c : cases) EXPECT_EQ(ExpandDatabaseFileName(command->Database().get(), c.Name), c.Expanded);
    // With no database to fill in, the text comes back untouched, down to its backslash.
    EXPECT_EQ(ExpandDatabaseFileName(nullptr, u"{Files}\\in.txt"), u"{Files}\\in.txt");
    EXPECT_EQ(ExpandDatabaseFileName(noDatabase.Database().get(), u"<Files>\\in.txt"), u"<Files>\\in.txt");
}

TEST_F(FileAreaTest, FileRecord) {
    auto role = std::make_unique<TRole>();
    // The list takes over the role and the local pointer is empty afterwards, so the role is
    // reached through the returned reference.
    TRole& sales = static_cast<TRole&>(Db->Roles().InsertIdentifier(std::move(role)));
    // Two users and one role make the 3 in the last column of the first case. The same file
    // reached as in\plan.txt shows 0, because the permissions are looked up by the name given and
    // not by where the link leads.
    Db->FilePermissions().InsertFile(u"Docs/plan.txt", {&Db->Users().Sys(), &Db->Users().SysTech()}, {&sales});
    fs::resize_file(Area / "top.txt", 5000000000);  // sparse; beyond 32 bits

    // Answer lists kind, name, file, parent, size and permissions. File repeats the given text,
    // even a trailing backslash, while Name and Parent are worked out from it: "Docs\Sub\" has the
    // name Sub and the parent Docs. Directories have size 0.
    const struct {
        const char16_t* File;
        const char* Answer;
    } cases[] = {
        {u"Docs\\plan.txt", R"(File|plan.txt|Docs\plan.txt|Docs|5|3)"},
        {u"docs\\PLAN.TXT", "Error: File not found.|File=docs\\PLAN.TXT"},  // the file system tells case
        {u"Docs\\Sub", R"(Directory|Sub|Docs\Sub|Docs|0|0)"},
        {u"Docs\\Sub\\", R"(Directory|Sub|Docs\Sub\|Docs|0|0)"},
        {u"in\\plan.txt", R"(File|plan.txt|in\plan.txt|in|5|0)"},
        {u"top.txt", R"(File|top.txt|top.txt||5000000000|0)"},
        {u"", "Error: File is empty."},
        {u"Docs\\..\\top.txt", "Error: Directory up (..) not allowed.|File=Docs\\..\\top.txt"},
        {u"missing.txt", "Error: File not found.|File=missing.txt"},
        {u".hidden", "Error: File not found.|File=.hidden"},
        {u"out\\secret.txt", "Error: File not found.|File=out\\secret.txt"},
    };
    for (const auto& c : cases) {
        auto command = Command();
        TFileRecord record;
        // Either outcome is compared with the same column, so a case that fails unexpectedly shows
        // its error lines in the test's message.
        if (ReadFileRecord(command->Output(), command->Database().get(), c.File, record))
            EXPECT_EQ(StrToUtf8(record.Kind + u"|" + record.Name + u"|" + record.File + u"|" + record.Parent + u"|" +
                                IntToStr(record.Size) + u"|" + IntToStr(record.Permissions)),
                      c.Answer)
                << StrToUtf8(c.File);
        else
            EXPECT_EQ(test::Lines(command->Output()), c.Answer) << StrToUtf8(c.File);
    }
}

}  // namespace
}  // namespace molvex
