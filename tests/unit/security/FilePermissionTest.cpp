#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "support/FaultFileSystem.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TTestDataCommand;
using test::TTestSecurityDatabase;
using IO = TIdentifierOption;

// A database in a directory of its own with the files Docs/plan.txt, Docs/Sub/deep.txt and
// top.txt in its file area, the roles Sales and Boss (admin) and the users ann (Sales), bob,
// cat (admin) and dan (Boss).
class FilePermissionTest : public ::testing::Test {
protected:
    fs::path Dir = test::MakeTempDir("FilePermissionTest");
    std::unique_ptr<TTestSecurityDatabase> Db = NewDatabase();
    TFilePermissionList& Files = Db->FilePermissions();
    TRole& Sales = AddRole(*Db, u"Sales", false);
    TRole& Boss = AddRole(*Db, u"Boss", true);
    TUser& Ann = AddUser(*Db, u"ann", &Sales, false);
    TUser& Bob = AddUser(*Db, u"bob", nullptr, false);
    TUser& Cat = AddUser(*Db, u"cat", nullptr, true);
    TUser& Dan = AddUser(*Db, u"dan", &Boss, false);

    void SetUp() override {
        fs::create_directories(Dir / "Permissions");
        fs::create_directories(Dir / "Files" / "Docs" / "Sub");
        for (const char* name : {"Docs/plan.txt", "Docs/Sub/deep.txt", "top.txt"}) std::ofstream(Dir / "Files" / name);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::unique_ptr<TTestSecurityDatabase> NewDatabase() const {
        return std::make_unique<TTestSecurityDatabase>(Utf8ToStr(Dir.string()));
    }
    static TRole& AddRole(TTestSecurityDatabase& db, const TString& name, bool admin) {
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        if (admin) role->Options().Include(IO::ioAdmin);
        return static_cast<TRole&>(db.Roles().InsertIdentifier(std::move(role)));
    }
    static TUser& AddUser(TTestSecurityDatabase& db, const TString& name, TRole* role, bool admin) {
        auto user = std::make_unique<TUser>();
        user->SetName(name);
        user->SetRole(role);
        if (admin) user->Options().Include(IO::ioAdmin);
        return static_cast<TUser&>(db.Users().InsertIdentifier(std::move(user)));
    }

    // Saves the list and puts the file where the next load reads it, as the database's save does.
    void Save() {
        TTestDataCommand command;
        ASSERT_TRUE(Files.SaveFile(command.Output()))
            << StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
        fs::rename(Dir / "Permissions" / "Files.temp", Dir / "Permissions" / "Files.tdat");
        Files.SaveCommitted();
    }
    // What a load of Files.tdat finds now, as a reload of the database would: "<file>:<users>/<roles>"
    // per entry, the users and roles by name, joined by " ".
    std::string OnDisk() const {
        auto loaded = NewDatabase();
        AddRole(*loaded, u"Sales", false);
        AddRole(*loaded, u"Boss", true);
        AddUser(*loaded, u"ann", nullptr, false);
        AddUser(*loaded, u"bob", nullptr, false);
        AddUser(*loaded, u"cat", nullptr, true);
        AddUser(*loaded, u"dan", nullptr, false);
        TTestDataCommand command;
        EXPECT_TRUE(loaded->FilePermissions().LoadFile(command.Output()));
        std::string text;
        const TFilePermissionList& files = loaded->FilePermissions();
        for (size_t i = 0; i < files.Count(); ++i) {
            if (i > 0) text += " ";
            text += StrToUtf8(files[i].FileName()) + ":";
            for (const TUser* user : files[i].Users()) text += StrToUtf8(user->Name()) + ",";
            text += "/";
            for (const TRole* role : files[i].Roles()) text += StrToUtf8(role->Name()) + ",";
        }
        return text;
    }
    // Writes Files.tdat with the entries, each "name" with its user numbers, as an older version
    // wrote it: without the mark of the exact rule.
    void WriteOlderList(const std::vector<std::pair<const char16_t*, std::vector<int32_t>>>& entries) {
        TString error;
        auto file = FileSystem().NewWritableFile(Utf8ToStr((Dir / "Permissions" / "Files.tdat").string()), error);
        ASSERT_TRUE(file) << StrToUtf8(error);
        TFileWriter writer(*file);
        writer.WriteInteger(int32_t(20));
        writer.WriteString(u"Files");
        writer.WriteInteger(static_cast<int32_t>(entries.size()));
        for (const auto& [name, users] : entries) {
            writer.WriteString(name);
            writer.WriteString(u"Users");
            writer.WriteInteger(static_cast<int32_t>(users.size()));
            for (int32_t n : users) writer.WriteInteger(n);
            writer.WriteString(u"Roles");
            writer.WriteInteger(int32_t(0));
            writer.WriteString(u"End");
        }
        writer.WriteString(u"End");
        ASSERT_TRUE(writer.Close());
    }
    static TStringList Names(const TFilePermissionList& list) {
        TStringList names;
        for (size_t i = 0; i < list.Count(); ++i) names.push_back(list[i].FileName());
        return names;
    }
};

TEST_F(FilePermissionTest, EntryKeepsUsersAndRolesSortedAndUnique) {
    TFilePermission entry(Db.get());
    entry.SetFileName(u"Docs\\plan.txt");
    EXPECT_EQ(entry.FileName(), u"Docs/plan.txt");
    entry.InsertUserRole({&Dan, &Ann, nullptr, &Ann}, {&Boss, &Sales});
    entry.InsertUser({&Bob});
    ASSERT_EQ(entry.UserCount(), 3u);
    EXPECT_EQ(entry.GetUser(0), &Ann);
    EXPECT_EQ(entry.GetUser(1), &Bob);
    EXPECT_EQ(entry.GetUser(2), &Dan);
    EXPECT_EQ(entry.GetUser(3), nullptr);
    EXPECT_EQ(entry.GetUser(-1), nullptr);
    EXPECT_EQ(entry.GetRole(0), &Sales);
    EXPECT_EQ(entry.GetRole(2), nullptr);
    EXPECT_EQ(entry.Count(), 5u);
    EXPECT_TRUE(entry.CheckUser(&Bob));
    EXPECT_FALSE(entry.CheckUser(&Cat));
    EXPECT_FALSE(entry.CheckRole(nullptr));

    entry.DeleteUser({&Bob, &Cat});
    entry.DeleteRole({&Sales});
    EXPECT_FALSE(entry.CheckUser(&Bob));
    EXPECT_TRUE(entry.CheckUser(&Dan));
    EXPECT_FALSE(entry.CheckRole(&Sales));
    EXPECT_TRUE(entry.CheckRole(&Boss));
    entry.ClearUserRole();
    EXPECT_EQ(entry.Count(), 0u);
}

TEST_F(FilePermissionTest, WhoMayUseAFile) {
    // No entries at all: everybody.
    EXPECT_TRUE(Files.HasPermission(&Bob, u"Docs/plan.txt"));
    EXPECT_TRUE(Files.HasPermission(nullptr, u"Docs/plan.txt"));

    Files.InsertFile(u"Docs/plan.txt", {&Bob}, {});
    Files.InsertFile(u"top.txt", {}, {&Sales});
    const struct {
        const TUser* User;
        const char16_t* File;
        bool Allowed;
    } cases[] = {
        {&Bob, u"Docs/plan.txt", true},
        {&Ann, u"Docs/plan.txt", false},
        {&Cat, u"Docs/plan.txt", true},
        {&Dan, u"Docs/plan.txt", true},  // admin through the role
        {&Db->Users().Sys(), u"top.txt", true},
        {nullptr, u"top.txt", false},
        {&Ann, u"top.txt", true},
        {&Bob, u"top.txt", false},  // only the role is listed
        {&Bob, u"Docs/Sub/deep.txt", true},
        {nullptr, u"Docs/Sub/deep.txt", true},  // no entry
        {&Ann, u"Docs\\plan.txt", false},
        {&Bob, u"Docs\\plan.txt", true},
        {&Ann, u"DOCS/PLAN.TXT", true},  // another file, without entry
    };
    for (const auto& c : cases)
        EXPECT_EQ(Files.HasPermission(c.User, c.File), c.Allowed)
            << (c.User ? StrToUtf8(c.User->Name()) : "none") << " " << StrToUtf8(c.File);

    // Two empty lists open the file again.
    Files.InsertFile(u"top.txt", {}, {});
    EXPECT_EQ(Files.FindFilePermission(u"top.txt"), nullptr);
    EXPECT_TRUE(Files.HasPermission(&Bob, u"top.txt"));
}

// Names are the file system's: "\\" and "/" are one separator, but letter case tells files apart.
TEST_F(FilePermissionTest, NamesDifferingInSeparatorShareOneEntryButNotInCase) {
    Files.InsertFile(u"Docs\\Plan.TXT", {&Ann}, {});
    Files.InsertFile(u"Docs/Plan.TXT", {&Bob}, {&Sales});
    Files.InsertFile(u"docs/plan.txt", {&Dan}, {});
    ASSERT_EQ(Files.Count(), 2u);
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/Plan.TXT", u"docs/plan.txt"}));
    EXPECT_EQ(Files.PermissionCount(u"Docs\\Plan.TXT"), 2);
    EXPECT_FALSE(Files.FindFilePermission(u"Docs/Plan.TXT")->CheckUser(&Ann));
    EXPECT_EQ(Files.PermissionCount(u"docs/plan.txt"), 1);
    EXPECT_EQ(Files.PermissionCount(u"DOCS/PLAN.TXT"), 0);

    Files.DeleteFile(u"DOCS/plan.txt");  // no entry of that name
    EXPECT_EQ(Files.Count(), 2u);
    Files.DeleteFile(u"Docs\\Plan.TXT");
    EXPECT_EQ(Names(Files), TStringList{u"docs/plan.txt"});
}

TEST_F(FilePermissionTest, ChangeFileMovesTheEntry) {
    Files.InsertFile(u"a.txt", {&Ann}, {});
    Files.InsertFile(u"b.txt", {&Bob}, {&Sales});
    Files.InsertFile(u"m.txt", {&Dan}, {});

    // Onto a name with its own entry: one entry, the moved one.
    Files.ChangeFile(u"a.txt", u"b.txt");
    EXPECT_EQ(Names(Files), (TStringList{u"b.txt", u"m.txt"}));
    EXPECT_TRUE(Files.FindFilePermission(u"b.txt")->CheckUser(&Ann));
    EXPECT_EQ(Files.PermissionCount(u"b.txt"), 1);

    // Into a directory and to the front of the order; the list stays searchable.
    Files.ChangeFile(u"m.txt", u"Docs\\0.txt");
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/0.txt", u"b.txt"}));
    EXPECT_TRUE(Files.FindFilePermission(u"Docs/0.txt")->CheckUser(&Dan));

    // A name without entry takes nothing from the new name's entry, nor does the name in another
    // case; the same name changes nothing.
    Files.ChangeFile(u"none.txt", u"b.txt");
    Files.ChangeFile(u"B.TXT", u"c.txt");
    Files.ChangeFile(u"Docs/0.txt", u"Docs\\0.txt");
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/0.txt", u"b.txt"}));
    EXPECT_EQ(Files.PermissionCount(u"b.txt"), 1);

    // Letter case alone is another name.
    Files.ChangeFile(u"b.txt", u"B.TXT");
    EXPECT_EQ(Names(Files), (TStringList{u"B.TXT", u"Docs/0.txt"}));
}

TEST_F(FilePermissionTest, ChangeFileOfADirectoryTakesItsFilesAlong) {
    for (const char16_t* name : {u"Docs/plan.txt", u"docs/Sub/deep.txt", u"Docsx/other.txt", u"Docs.txt", u"top.txt"})
        Files.InsertFile(name, {&Ann}, {});
    Files.InsertFile(u"Archive/2023/plan.txt", {&Bob}, {});  // stale: replaced by the moved entry

    // "docs" is another directory than "Docs": its file keeps its entry.
    Files.ChangeFile(u"Docs\\", u"Archive\\2023");
    EXPECT_EQ(Names(Files), (TStringList{u"Archive/2023/plan.txt", u"Docs.txt", u"Docsx/other.txt",
                                         u"docs/Sub/deep.txt", u"top.txt"}));
    EXPECT_TRUE(Files.FindFilePermission(u"Archive/2023/plan.txt")->CheckUser(&Ann));
    EXPECT_FALSE(Files.FindFilePermission(u"Archive/2023/plan.txt")->CheckUser(&Bob));
    EXPECT_EQ(Files.FindFilePermission(u"Docs/plan.txt"), nullptr);

    Files.ChangeFile(u"docs", u"Docs");
    EXPECT_NE(Files.FindFilePermission(u"Docs\\Sub\\deep.txt"), nullptr);
}

TEST_F(FilePermissionTest, DeletingTheLastUserOrRoleKeepsTheFileClosed) {
    Files.InsertFile(u"Docs/plan.txt", {&Ann}, {});
    Files.InsertFile(u"top.txt", {}, {&Sales});
    Files.InsertFile(u"Docs/Sub/deep.txt", {&Ann, &Bob}, {});
    Files.DeleteUser({&Ann});
    Files.DeleteRole({&Sales});

    const auto check = [&](TTestSecurityDatabase& db, const TUser& bob, const TUser& cat) {
        TFilePermissionList& files = db.FilePermissions();
        ASSERT_EQ(files.Count(), 3u);
        for (const char16_t* name : {u"Docs/plan.txt", u"top.txt"}) {
            EXPECT_EQ(files.PermissionCount(name), 0);
            EXPECT_FALSE(files.HasPermission(&bob, name)) << StrToUtf8(name);
            EXPECT_FALSE(files.HasPermission(nullptr, name)) << StrToUtf8(name);
            EXPECT_TRUE(files.HasPermission(&cat, name)) << StrToUtf8(name);
        }
        EXPECT_TRUE(files.HasPermission(&bob, u"Docs/Sub/deep.txt"));
    };
    check(*Db, Bob, Cat);

    // The empty entries are written with no users and no roles and load back closed.
    Save();
    auto loaded = NewDatabase();
    AddRole(*loaded, u"Sales", false);
    AddRole(*loaded, u"Boss", true);
    AddUser(*loaded, u"ann", nullptr, false);
    TUser& bob = AddUser(*loaded, u"bob", nullptr, false);
    TUser& cat = AddUser(*loaded, u"cat", nullptr, true);
    TTestDataCommand command;
    ASSERT_TRUE(loaded->FilePermissions().LoadFile(command.Output()));
    check(*loaded, bob, cat);
}

TEST_F(FilePermissionTest, SaveWritesTheLayoutAndDropsEntriesOfVanishedFiles) {
    Files.InsertFile(u"top.txt", {&Bob, &Ann}, {&Sales});
    Files.InsertFile(u"Docs/plan.txt", {}, {});      // no entry at all
    Files.InsertFile(u"Docs/Sub", {&Ann}, {});       // a directory is no file
    Files.InsertFile(u"Docs/gone.txt", {&Ann}, {});  // never on disk
    Save();
    // The save runs beside readers of the list, so it leaves the list as it is and leaves out of
    // the file what has no file.
    EXPECT_EQ(Files.Count(), 3u);
    EXPECT_EQ(OnDisk(), "top.txt:ann,bob,/Sales,");

    std::ifstream file(Dir / "Permissions" / "Files.tdat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // Version 20, "Files", 2, the mark of the exact rule (an entry "" with "Users" 0, "Roles" 0,
    // "End"), then "top.txt", "Users" 2 1000 1001 (ann, bob), "Roles" 1 1000, "End" twice;
    // integers as Int8 (2) or Int16 (3), short texts as String (6), the empty one as WString (18).
    const std::string expected = std::string("\x02\x14", 2) +
                                 "\x06\x05"
                                 "Files" +
                                 std::string("\x02\x02", 2) + std::string("\x12\x00\x00\x00\x00", 5) +
                                 "\x06\x05"
                                 "Users" +
                                 std::string("\x02\x00", 2) +
                                 "\x06\x05"
                                 "Roles" +
                                 std::string("\x02\x00", 2) +
                                 "\x06\x03"
                                 "End"
                                 "\x06\x07"
                                 "top.txt" +
                                 "\x06\x05"
                                 "Users" +
                                 std::string("\x02\x02", 2) + std::string("\x03\xE8\x03\x03\xE9\x03", 6) +
                                 "\x06\x05"
                                 "Roles" +
                                 std::string("\x02\x01\x03\xE8\x03", 5) +
                                 "\x06\x03"
                                 "End" +
                                 "\x06\x03"
                                 "End";
    EXPECT_EQ(bytes, expected);

    // A file deleted on disk loses its entry with the next save.
    fs::remove(Dir / "Files" / "top.txt");
    Save();
    EXPECT_EQ(OnDisk(), "");
}

TEST_F(FilePermissionTest, LoadSortsSkipsUnknownNumbersAndDropsMissingFiles) {
    {
        TString error;
        auto file = FileSystem().NewWritableFile(Utf8ToStr((Dir / "Permissions" / "Files.tdat").string()), error);
        ASSERT_TRUE(file) << StrToUtf8(error);
        TFileWriter writer(*file);
        writer.WriteInteger(int32_t(20));
        writer.WriteString(u"Files");
        writer.WriteInteger(int32_t(4));
        const auto entry = [&](const char16_t* name, std::vector<int32_t> users, std::vector<int32_t> roles) {
            writer.WriteString(name);
            writer.WriteString(u"Roles");  // either order
            writer.WriteInteger(static_cast<int32_t>(roles.size()));
            for (int32_t n : roles) writer.WriteInteger(n);
            writer.WriteString(u"Users");
            writer.WriteInteger(static_cast<int32_t>(users.size()));
            for (int32_t n : users) writer.WriteInteger(n);
            writer.WriteString(u"End");
        };
        entry(u"top.txt", {1003, 4711, 1001}, {999});
        entry(u"Docs/plan.txt", {4711}, {});  // nobody left: closed
        entry(u"Docs/missing.txt", {1001}, {});
        entry(u"Docs/Sub/deep.txt", {}, {1001, 1000});
        writer.WriteString(u"End");
        ASSERT_TRUE(writer.Close());
    }
    TTestDataCommand command;
    ASSERT_TRUE(Files.LoadFile(command.Output()));
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/Sub/deep.txt", u"Docs/plan.txt", u"top.txt"}));
    const TFilePermission* top = Files.FindFilePermission(u"top.txt");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->UserCount(), 2u);
    EXPECT_EQ(top->GetUser(0), &Bob);
    EXPECT_EQ(top->GetUser(1), &Dan);
    EXPECT_EQ(top->RoleCount(), 0u);
    EXPECT_EQ(Files.PermissionCount(u"Docs/plan.txt"), 0);
    EXPECT_FALSE(Files.HasPermission(&Bob, u"Docs/plan.txt"));
    const TFilePermission* deep = Files.FindFilePermission(u"Docs/Sub/deep.txt");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetRole(0), &Sales);
    EXPECT_EQ(deep->GetRole(1), &Boss);
}

// A file written while names compared ignoring case may key a file in another case. Such an entry
// keeps restricting every file its name matches ignoring case, under the file's own name; a file
// with an entry of its own keeps that one, and an entry that matches no file is dropped.
TEST_F(FilePermissionTest, LoadKeepsOlderEntriesWhoseCaseDiffersFromTheirFile) {
    std::ofstream(Dir / "Files" / "TOP.TXT");
    {
        TString error;
        auto file = FileSystem().NewWritableFile(Utf8ToStr((Dir / "Permissions" / "Files.tdat").string()), error);
        ASSERT_TRUE(file) << StrToUtf8(error);
        TFileWriter writer(*file);
        writer.WriteInteger(int32_t(20));
        writer.WriteString(u"Files");
        writer.WriteInteger(int32_t(5));
        const auto entry = [&](const char16_t* name, std::vector<int32_t> users) {
            writer.WriteString(name);
            writer.WriteString(u"Users");
            writer.WriteInteger(static_cast<int32_t>(users.size()));
            for (int32_t n : users) writer.WriteInteger(n);
            writer.WriteString(u"Roles");
            writer.WriteInteger(int32_t(0));
            writer.WriteString(u"End");
        };
        entry(u"DOCS/Plan.TXT", {1001});
        entry(u"docs/SUB/deep.TXT", {});  // nobody: closed to all but administrators
        entry(u"Top.txt", {1001});
        entry(u"top.txt", {1003});
        entry(u"Gone.txt", {1001});
        writer.WriteString(u"End");
        ASSERT_TRUE(writer.Close());
    }
    TTestDataCommand command;
    ASSERT_TRUE(Files.LoadFile(command.Output()));
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/Sub/deep.txt", u"Docs/plan.txt", u"TOP.TXT", u"top.txt"}));
    EXPECT_FALSE(Files.HasPermission(&Ann, u"Docs/plan.txt"));
    EXPECT_TRUE(Files.HasPermission(&Bob, u"Docs/plan.txt"));
    EXPECT_FALSE(Files.HasPermission(&Bob, u"Docs/Sub/deep.txt"));
    EXPECT_TRUE(Files.HasPermission(&Cat, u"Docs/Sub/deep.txt"));
    EXPECT_TRUE(Files.HasPermission(&Bob, u"TOP.TXT"));
    EXPECT_FALSE(Files.HasPermission(&Bob, u"top.txt"));
    EXPECT_TRUE(Files.HasPermission(&Dan, u"top.txt"));

    // Saved under the files' own names, they load as they are.
    Save();
    auto loaded = NewDatabase();
    TTestDataCommand again;
    ASSERT_TRUE(loaded->FilePermissions().LoadFile(again.Output()));
    EXPECT_EQ(Names(loaded->FilePermissions()), Names(Files));
}

// Under the older rule an entry covered every file its name matched ignoring case. It still does
// for each such file without an entry of its own, also where a file of its very name exists. The
// list a save writes carries the mark of the exact rule and is read as it stands: a file made since
// in yet another case is open.
TEST_F(FilePermissionTest, AnOlderListCoversEveryCaseVariantBesideAnExactMatch) {
    for (const char* name : {"Report.txt", "report.txt", "REPORT.TXT", "Docs/PLAN.txt"})
        std::ofstream(Dir / "Files" / name);
    WriteOlderList({{u"Report.txt", {1001}}, {u"Docs/plan.txt", {1003}}});
    const std::string older =
        "Docs/PLAN.txt:dan,/ Docs/plan.txt:dan,/ REPORT.TXT:bob,/ Report.txt:bob,/ report.txt:bob,/";
    EXPECT_EQ(OnDisk(), older);

    TTestDataCommand command;
    ASSERT_TRUE(Files.LoadFile(command.Output()));
    EXPECT_FALSE(Files.HasPermission(&Ann, u"report.txt"));
    Save();
    std::ofstream(Dir / "Files" / "REPORT.txt");
    EXPECT_EQ(OnDisk(), older);
}

// A rename writes Files.tdat in the same step: the entries as the last save left them, with that
// change and with no other change made since. While the rename runs the list restricts the file
// under both names, so a crash on either side of it finds the file closed.
TEST_F(FilePermissionTest, ARenameWritesTheSavedListInTheSameStep) {
    Files.InsertFile(u"top.txt", {&Bob}, {});
    Save();
    Files.InsertFile(u"Docs/plan.txt", {&Ann}, {});  // not saved
    std::string during;
    ASSERT_TRUE(Files.ChangeEntry(u"top.txt", u"top.txt", u"Docs/top.txt", u"Docs/top.txt", [&] {
        during = OnDisk();
        fs::rename(Dir / "Files" / "top.txt", Dir / "Files" / "Docs" / "top.txt");
        during += " | " + OnDisk();
        return true;
    }));
    EXPECT_EQ(during, "top.txt:bob,/ | Docs/top.txt:bob,/");
    EXPECT_EQ(OnDisk(), "Docs/top.txt:bob,/");
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/plan.txt", u"Docs/top.txt"}));

    // A change that fails leaves the list and the file as they were.
    EXPECT_FALSE(Files.ChangeEntry(u"Docs/top.txt", u"Docs/top.txt", u"x.txt", u"x.txt", [] { return false; }));
    EXPECT_EQ(OnDisk(), "Docs/top.txt:bob,/");
    EXPECT_EQ(Names(Files), (TStringList{u"Docs/plan.txt", u"Docs/top.txt"}));

    // Onto a file with an entry of its own, as a move that replaces it: while it runs, that name
    // is left to administrators, since the file under it may be the one before or the one after.
    std::ofstream(Dir / "Files" / "b.txt");
    Files.InsertFile(u"b.txt", {&Dan}, {});
    Save();
    ASSERT_TRUE(Files.ChangeEntry(u"Docs/top.txt", u"Docs/top.txt", u"b.txt", u"b.txt", [&] {
        during = OnDisk();
        fs::rename(Dir / "Files" / "Docs" / "top.txt", Dir / "Files" / "b.txt");
        return true;
    }));
    EXPECT_EQ(during, "Docs/plan.txt:ann,/ Docs/top.txt:bob,/ b.txt:/");
    EXPECT_EQ(OnDisk(), "Docs/plan.txt:ann,/ b.txt:bob,/");

    // A deletion takes the entry out of Files.tdat at once: a new file of that name is open.
    fs::remove(Dir / "Files" / "b.txt");
    Files.DeleteEntry(u"b.txt", u"b.txt");
    std::ofstream(Dir / "Files" / "b.txt");
    EXPECT_EQ(OnDisk(), "Docs/plan.txt:ann,/");
}

// A list that cannot be written before the change stops the change; a change that moves no saved
// entry writes nothing and needs nothing written. What a change wrote survives a crash.
TEST_F(FilePermissionTest, TheListWrittenForAChangeIsCrashSafe) {
    Files.InsertFile(u"top.txt", {&Bob}, {});
    Save();
    auto faults = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(faults);
    faults->SetFailCreateOf(u"Files.change.temp");
    bool ran = false;
    EXPECT_FALSE(Files.ChangeEntry(u"top.txt", u"top.txt", u"moved.txt", u"moved.txt", [&] { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_NE(Files.FindFilePermission(u"top.txt"), nullptr);
    EXPECT_TRUE(
        Files.ChangeEntry(u"Docs/plan.txt", u"Docs/plan.txt", u"plan.txt", u"plan.txt", [&] { return ran = true; }));
    EXPECT_TRUE(ran);

    faults->SetFailCreateOf(u"");
    ASSERT_TRUE(Files.ChangeEntry(u"top.txt", u"top.txt", u"moved.txt", u"moved.txt", [&] {
        fs::rename(Dir / "Files" / "top.txt", Dir / "Files" / "moved.txt");
        return true;
    }));
    faults->SimulateCrash();
    EXPECT_EQ(OnDisk(), "moved.txt:bob,/");
    EXPECT_FALSE(fs::exists(Dir / "Permissions" / "Files.change.temp"));
}

TEST_F(FilePermissionTest, LoadFailures) {
    TTestDataCommand missing;
    EXPECT_TRUE(Files.LoadFile(missing.Output()));  // no file: nothing to read
    EXPECT_EQ(Files.Count(), 0u);

    const fs::path path = Dir / "Permissions" / "Files.tdat";
    // An entry with a section that does not exist.
    std::ofstream(path, std::ios::binary) << "\x02\x14\x06\x05"
                                             "Files\x02\x01\x06\x07"
                                             "top.txt\x06\x04"
                                             "Nope";
    TTestDataCommand command;
    EXPECT_FALSE(Files.LoadFile(command.Output()));
    const TStringList& lines = command.Output().Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"Error: Reading file.");
    EXPECT_EQ(lines[1], u"File=" + Utf8ToStr(path.string()));
    EXPECT_EQ(lines[2], u"Message=Invalid property value");
}

}  // namespace
}  // namespace molvex
