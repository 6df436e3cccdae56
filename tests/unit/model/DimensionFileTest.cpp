/*
 * Checks that dimensions survive a save and a load, and what a load does with files that are
 * reordered, damaged or missing. A test fills the fixture's database and saves it, or writes
 * object files by hand, then loads a second database over the same directory and inspects the
 * result. The list file gives numbers and names, a file named by the number holds captions,
 * attributes and permissions, and items lie in a folder of their own. The last tests follow the
 * dimensions into the text export, the database record and the outline tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "api/commands/Database/DatabaseRuns.h"
#include "command/CommandHost.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/LogSettings.h"
#include "foundation/TextExport.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "security/Role.h"
#include "security/User.h"
#include "security/UserList.h"
#include "support/FakeHost.h"
#include "support/FaultFileSystem.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Records;
using P = TPermission;

// Installed through THostScope, this host makes a load take its parallel path; the damaged-file
// test needs it to compare both paths.
class TParallelHost : public TCommandHost {
public:
    bool Parallel() const override { return true; }
};

// Narrows logging to the system kind and sends it to a directory of the test's choosing. The
// directory is handed on unchanged, so the caller supplies the trailing slash.
class TSystemLogSettings : public TLogSettings {
public:
    explicit TSystemLogSettings(TString directory) : FDirectory(std::move(directory)) {}
    TString LogDirectory() const override { return FDirectory; }
    THttpCommandKindSet LogKinds() const override { return {THttpCommandKind::ckSystem}; }

private:
    TString FDirectory;
};

// Binary mode keeps line ends and string bytes as they are on disk. A file that cannot be opened
// yields an empty string, just as an empty file does.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa". A hit inside a longer word counts as well, which the permission test
// relies on.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Writes the list file by hand: heading, entry count, number and name of each entry, end mark.
// Entries keep the given order and are not checked, so a test can write lists with falling numbers
// or repeated names.
void WriteList(const fs::path& path, std::initializer_list<std::pair<int32_t, const char16_t*>> entries) {
    test::WriteObjectFile(path, [&](TFileWriter& writer) {
        writer.WriteString(u"Dimensions");
        writer.WriteInteger(static_cast<int32_t>(entries.size()));
        for (const auto& [number, name] : entries) {
            writer.WriteInteger(number);
            writer.WriteString(name);
        }
        writer.WriteString(u"End");
    });
}

class DimensionFileTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"DimensionFileTest"};
    fs::path Folder() const { return Db.Dir / "Dimensions"; }

    // Takes the database as a parameter because one test also creates in the loaded copy. The
    // ASSERT leaves only this helper; the calling test goes on after a failure.
    void Create(test::TModelDatabase& db, TStringList input) {
        auto command = db.Command(std::move(input), test::DimensionFields());
        ASSERT_NE(db.Dimensions().CreateDimension(*command), nullptr) << StrToUtf8(command->Output()[0]);
    }
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << StrToUtf8(command->Output()[0]);
    }
    // A new database over the directory of the first, loaded; output holds what the load wrote.
    std::unique_ptr<test::TModelDatabase> Load(bool& loaded, TStringList& output) {
        // The copy starts with a directory of its own and is then pointed at the first database's
        // directory, which must happen before LoadFile. A later save of the copy therefore
        // overwrites the files of the first.
        auto copy = std::make_unique<test::TModelDatabase>("DimensionFileCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        loaded = copy->Database->LoadFile(*command);
        output = command->Output().Lines();
        return copy;
    }
    // For loads that must succeed. EXPECT is used since ASSERT cannot return from a function with
    // a result; the lines the load wrote become the failure message.
    std::unique_ptr<test::TModelDatabase> Load() {
        bool loaded;
        TStringList output;
        auto copy = Load(loaded, output);
        EXPECT_TRUE(loaded) << StrToUtf8(StrJoin(output, u"|", false, false, false));
        return copy;
    }
    // Sorting by number gives two databases the same record order, so their listings compare as
    // plain text. The user matters because the record ends with that user's right on the
    // dimension.
    static std::string Listing(test::TModelDatabase& db, TUser* user = nullptr) {
        auto command = db.Command({u"SORT=NUMBER"}, test::DimensionFields(), user);
        db.Dimensions().ShowDimensions({}, *command);
        return Records(*command);
    }
    // The dimension must exist, as the result of Find is used without a check.
    static std::string Items(test::TModelDatabase& db, const char16_t* dimension) {
        auto command = db.Command({u"DIMENSION=" + TString(dimension)}, test::ItemFields());
        Find(db, dimension)->Items().ShowItems(*command);
        return Records(*command);
    }
    // Returns null for an unknown name. The lookup hands back a more general type, hence the cast.
    static TDimension* Find(test::TModelDatabase& db, const char16_t* name) {
        return static_cast<TDimension*>(db.Dimensions().FindNameHashIdentifier(name));
    }
};

TEST_F(DimensionFileTest, SaveAndLoadBringEveryDimensionBack) {
    TRole& reader = Db.AddRole(u"Reader");
    TUser& ann = Db.AddUser(u"Ann", &reader);
    Create(Db, {u"DIMENSION=Region", u"CAPTION1=Area", u"CAPTION10=Last", u"CAPTIONTEXT3=Text",
                u"STANDARDATTRIBUTE=Color,Size"});
    // Takes number 1001 between Region (1000) and Product (1002). Deleting it below leaves a gap
    // that the save and the load have to keep.
    Create(Db, {u"DIMENSION=Gone"});
    Create(Db, {u"DIMENSION=Product", u"CAPTION2=Ware"});
    THttpCommandStrings drop;
    ASSERT_EQ(Db.Dimensions().DeleteDimension({.Dimensions = {u"Gone"}}, drop), 1);
    // Ann ends up with Write on Region through her own entry and Read on Product through her role,
    // so both kinds of permission have to be restored for the listings to match.
    Find(Db, u"Region")->RolePermissions()->SetPermission({&reader}, P::pmRead);
    Find(Db, u"Region")->UserPermissions()->SetPermission({&ann}, P::pmWrite);
    Find(Db, u"Product")->RolePermissions()->SetPermission({&reader}, P::pmRead);
    // Renames a fixed dimension, whose own name must come back from the file while its original
    // name stays Day.
    auto rename = Db.Command({u"DIMENSION=Day", u"NAME=Tag"}, test::DimensionFields());
    Db.Dimensions().EditDimension(*rename);
    for (const auto& [dimension, input] :
         {std::pair{u"Region", TStringList{u"ITEM=North", u"CAPTION2=Nord", u"ATTRIBUTE=[Code].[N],[Size].[3]"}},
          std::pair{u"Region", TStringList{u"ITEM=South"}},
          std::pair{u"Product", TStringList{u"ITEM=Tea", u"CAPTION10=T"}}}) {
        auto item = Db.Command(input, test::ItemFields());
        ASSERT_NE(Find(Db, dimension)->Items().CreateItem(*item), nullptr);
    }
    auto edit = Db.Command({u"ITEM=2024-02-29", u"CAPTION1=Leap"}, test::ItemFields());
    Db.Dimensions().DayDimension()->Items().EditItem(*edit);
    Save();
    EXPECT_TRUE(fs::exists(Folder() / "List.tdat"));
    EXPECT_TRUE(fs::exists(Folder() / "1000.tdat"));
    // The deleted dimension leaves no file behind, and Product keeps 1002 instead of moving up.
    EXPECT_FALSE(fs::exists(Folder() / "1001.tdat"));
    EXPECT_TRUE(fs::exists(Folder() / "1002.tdat"));

    auto copy = Load();
    EXPECT_EQ(Listing(*copy), Listing(Db));
    TUser* copiedAnn = copy->Database->Users().FindUser(u"Ann");
    ASSERT_NE(copiedAnn, nullptr);
    EXPECT_EQ(Listing(*copy, copiedAnn), Listing(Db, &ann));
    // Guards against two listings that agree merely because both lost their permissions: Ann's
    // Read on Product has to appear.
    EXPECT_NE(Listing(*copy, copiedAnn).find("\"Read\""), std::string::npos);
    EXPECT_EQ(Find(*copy, u"Product")->Number(), 1002);
    EXPECT_EQ(copy->Dimensions().DayDimension(), Find(*copy, u"Tag"));
    EXPECT_EQ(Find(*copy, u"Tag")->OriginalName(), u"Day");
    EXPECT_EQ(Find(*copy, u"Day"), nullptr);
    for (const char16_t* name : {u"Region", u"Product"})
        EXPECT_EQ(Items(*copy, name), Items(Db, name)) << StrToUtf8(name);
    EXPECT_NE(Items(*copy, u"Region").find(R"("North","","Nord")"), std::string::npos);
    // An item of the day dimension is found by its date written as a number, 2024-02-29 as
    // 20240229. Captions count from 0 here, so CAPTION1 is Caption(0).
    EXPECT_EQ(copy->Dimensions().DayDimension()->Items().FindItem(20240229)->Caption(0), u"Leap");
    // The freed number is given again after the load.
    Create(*copy, {u"DIMENSION=New"});
    EXPECT_EQ(Find(*copy, u"New")->Number(), 1001);
}

// Sections may come in any order, and the user permissions under their older name.
TEST_F(DimensionFileTest, DimensionFileSectionsInAnyOrderAndTheOlderPermissionName) {
    TUser& ann = Db.AddUser(u"Ann");
    // Saving first puts Ann into the directory, so that the permission entry below can refer to
    // her by number.
    Save();
    WriteList(Folder() / "List.tdat", {{1000, u"Region"}});
    test::WriteObjectFile(Folder() / "1000.tdat", [&](TFileWriter& writer) {
        writer.WriteString(u"Permissions");
        // One entry follows: the user's number, then the right as text. Blanks around it and lower
        // case are accepted, as the "Read" expected after the load shows.
        writer.WriteInteger(1);
        writer.WriteInteger(ann.Number());
        writer.WriteString(u" read ");
        writer.WriteString(u"StandardAttributes");
        writer.WriteInteger(2);
        writer.WriteString(u"Color");
        writer.WriteString(u"Size");
        writer.WriteString(u"CaptionTexts");
        // The two caption sections hold ten strings without a count in front, empty ones included,
        // whereas the attributes are preceded by their count.
        for (int i = 1; i <= 10; ++i) writer.WriteString(i == 2 ? u"T2" : u"");
        writer.WriteString(u"Captions");
        for (int i = 1; i <= 10; ++i) writer.WriteString(u"C" + IntToStr(i));
        writer.WriteString(u"End");
    });
    auto copy = Load();
    TDimension* region = Find(*copy, u"Region");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Caption(9), u"C10");
    EXPECT_EQ(region->CaptionText(1), u"T2");
    EXPECT_EQ(region->StandardAttributes, (TStringList{u"Color", u"Size"}));
    TUser* copiedAnn = copy->Database->Users().FindUser(u"Ann");
    EXPECT_EQ(region->PermissionString(copiedAnn), u"Read");

    auto save = copy->Command({});
    // The copy works on the same directory, so this save replaces the file written by hand above.
    ASSERT_TRUE(copy->Database->SaveFile(*save));
    const std::string bytes = ReadBytes(Folder() / "1000.tdat");
    EXPECT_EQ(CountOf(bytes, "UserPermissions"), 1u);
    // The word is also found inside "RolePermissions" and "UserPermissions", which makes two hits.
    // A section still saved under the older name would be a third.
    EXPECT_EQ(CountOf(bytes, "Permissions"), 2u) << "RolePermissions and UserPermissions only";
    auto again = Load();
    EXPECT_EQ(Find(*again, u"Region")->PermissionString(again->Database->Users().FindUser(u"Ann")), u"Read");
}

TEST_F(DimensionFileTest, ListFileEntries) {
    Save();
    // An entry below 1000 that names no fixed dimension is passed over; fixed dimensions may take
    // each other's names.
    WriteList(Folder() / "List.tdat",
              {{100, u"Tag"}, {101, u"Month"}, {102, u"Week"}, {107, u"Nope"}, {1000, u"A"}, {1003, u"D"}});
    // Number 1000 gets no file of its own, and the load still succeeds; D shows that captions are
    // read for the entry that has one.
    test::WriteObjectFile(Folder() / "1003.tdat", [](TFileWriter& writer) {
        writer.WriteString(u"Captions");
        for (int i = 1; i <= 10; ++i) writer.WriteString(i == 1 ? u"Dee" : u"");
        writer.WriteString(u"End");
    });
    auto copy = Load();
    TDimensionList& dimensions = copy->Dimensions();
    // A and D. The entry numbered 107 is neither counted here nor found by name.
    EXPECT_EQ(dimensions.UnfixedCount(), 2u);
    EXPECT_EQ(Find(*copy, u"Nope"), nullptr);
    EXPECT_EQ(Find(*copy, u"a")->Number(), 1000);
    EXPECT_EQ(Find(*copy, u"d")->Number(), 1003);
    EXPECT_EQ(Find(*copy, u"D")->Caption(0), u"Dee");
    EXPECT_EQ(Find(*copy, u"Tag"), dimensions.DayDimension());
    EXPECT_EQ(Find(*copy, u"Tag")->Items().Count(), 40542u);
    // Week and Month have swapped names. Applying them one at a time passes through a moment when
    // both would share a name, and that must not count as a duplicate.
    EXPECT_EQ(Find(*copy, u"Month"), dimensions.WeekDimension());
    EXPECT_EQ(Find(*copy, u"Week"), dimensions.MonthDimension());
    EXPECT_EQ(dimensions.WeekDimension()->OriginalName(), u"Week");
    // One name per dimension: a former name left behind in the index after a rename would make the
    // counts differ.
    EXPECT_EQ(dimensions.Names().Count(), dimensions.Count());

    const std::string path = (Folder() / "List.tdat").string();
    // The first list has falling numbers. The second repeats a name, because " a" equals "A" once
    // blanks and case are ignored.
    const std::initializer_list<std::pair<int32_t, const char16_t*>> damaged[] = {
        {{1001, u"A"}, {1000, u"B"}},
        {{1000, u"A"}, {1001, u" a"}},
    };
    for (const auto& entries : damaged) {
        WriteList(Folder() / "List.tdat", entries);
        bool loaded;
        TStringList output;
        Load(loaded, output);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(output, (TStringList{u"Error: Reading file.", u"File=" + Utf8ToStr(path),
                                       u"Message=Invalid property value"}));
    }
}

// Items of a dimension without its own file belong to a dimension that is gone.
TEST_F(DimensionFileTest, ADimensionWithoutItsFileLoadsNoItems) {
    Create(Db, {u"DIMENSION=A", u"CAPTION1=Alpha"});
    auto item = Db.Command({u"ITEM=a1"}, test::ItemFields());
    ASSERT_NE(Find(Db, u"A")->Items().CreateItem(*item), nullptr);
    Save();
    // The item file stays in place, so the empty item list below comes from the missing dimension
    // file and not from missing items.
    fs::remove(Folder() / "1000.tdat");
    ASSERT_TRUE(fs::exists(Db.Dir / "Items" / "1000.tdat"));
    auto copy = Load();
    // The name comes from the list file and is still there; the caption was stored in the removed
    // file and is empty.
    ASSERT_NE(Find(*copy, u"A"), nullptr);
    EXPECT_EQ(Find(*copy, u"A")->Items().Count(), 0u);
    EXPECT_EQ(Find(*copy, u"A")->Caption(0), u"");
}

TEST_F(DimensionFileTest, WithoutTheListFileNoDimensionFileIsRead) {
    Create(Db, {u"DIMENSION=A", u"CAPTION1=Alpha"});
    Save();
    fs::remove(Folder() / "List.tdat");
    ASSERT_TRUE(fs::exists(Folder() / "1000.tdat"));
    auto copy = Load();
    EXPECT_EQ(copy->Dimensions().UnfixedCount(), 0u);
    // What remains are the 21 fixed dimensions, which exist without any list file.
    EXPECT_EQ(copy->Dimensions().Count(), 21u);
}

// Serially the first damaged dimension ends the load; in parallel every other one still loads.
TEST_F(DimensionFileTest, DamagedDimensionFileSerialAndParallel) {
    for (const char16_t* name : {u"A", u"B", u"C"})
        Create(Db, {u"DIMENSION=" + TString(name), u"CAPTION1=" + TString(name) + u"1"});
    Save();
    // B has number 1001, as the three are created in the order A, B, C. Its file is replaced by
    // bytes that do not form a readable object file.
    std::ofstream(Folder() / "1001.tdat", std::ios::binary | std::ios::trunc) << "\x06garbage";
    const TString path = Utf8ToStr((Folder() / "1001.tdat").string());
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        test::THostScope host(parallel ? std::make_shared<TParallelHost>() : nullptr);
        bool loaded;
        TStringList output;
        auto copy = Load(loaded, output);
        EXPECT_FALSE(loaded);
        // Has to hold before the first four lines are cut out below. Lines after them are not
        // compared.
        ASSERT_GE(output.size(), 4u);
        EXPECT_EQ(TStringList(output.begin(), output.begin() + 4),
                  (TStringList{u"Error: Reading file.", u"File=" + path, u"Number=1001", u"Name=B"}));
        EXPECT_EQ(Find(*copy, u"A")->Caption(0), u"A1");
        // C is found in both rounds because its name comes from the list file. Its caption tells
        // whether its own file was read after B failed.
        EXPECT_EQ(Find(*copy, u"C")->Caption(0), parallel ? u"C1" : u"");
    }
}

// A file that a saved database should have and does not is a warning in the system log, one per
// file; a database never saved has nothing to miss.
TEST_F(DimensionFileTest, MissingFilesAreWarnedInTheSystemLog) {
    const fs::path logs = test::MakeTempDir("DimensionFileLog");
    SetLogSettings(std::make_shared<TSystemLogSettings>(Utf8ToStr(logs.string()) + u"/"));
    // Joins the text of all log files, so the counts grow from load to load and are not those of
    // the latest load alone.
    const auto warnings = [&] {
        std::string text;
        for (const auto& entry : fs::directory_iterator(logs)) text += ReadBytes(entry.path());
        return text;
    };

    Load();
    EXPECT_EQ(warnings(), "");

    // With this control file the directory passes for a saved database, so the missing list file
    // is now worth a warning.
    std::ofstream(Db.Dir / "Control.txt") << "Version=20\r\n";
    Load();
    std::string text = warnings();
    EXPECT_EQ(CountOf(text, "Warning: File not found."), 1u);
    EXPECT_EQ(CountOf(text, (Folder() / "List.tdat").string()), 1u);

    WriteList(Folder() / "List.tdat", {{1000, u"A"}, {1001, u"B"}});
    // An object file holding nothing but the end mark is complete, so A causes no warning and only
    // B's file is missing.
    test::WriteObjectFile(Folder() / "1000.tdat", [](TFileWriter& writer) { writer.WriteString(u"End"); });
    Load();
    text = warnings();
    // One warning from the load before and one new one for B.
    EXPECT_EQ(CountOf(text, "Warning: File not found."), 2u);
    EXPECT_EQ(CountOf(text, (Folder() / "1001.tdat").string()), 1u);
    EXPECT_EQ(CountOf(text, "Dimension=B"), 1u);

    // The settings are global and point into the directory removed next, so they are reset first.
    SetLogSettings(nullptr);
    fs::remove_all(logs);
}

// The text export writes the items of every dimension, even after one of them failed.
TEST_F(DimensionFileTest, TextExportOfEveryDimension) {
    for (const char16_t* name : {u"A", u"B"}) Create(Db, {u"DIMENSION=" + TString(name)});
    auto item = Db.Command({u"ITEM=b1", u"CAPTION1=Bee"}, test::ItemFields());
    ASSERT_NE(Find(Db, u"B")->Items().CreateItem(*item), nullptr);
    const fs::path target = test::MakeTempDir("DimensionFileText");
    auto exportCommand = Db.Command({u"DIRECTORY=" + Utf8ToStr(target.string())});
    ASSERT_TRUE(Db.Database->SaveText({Utf8ToStr(target.string())}, *exportCommand))
        << StrToUtf8(exportCommand->Output()[0]);
    size_t texts = 0;
    // Adds 1 for a file with the extension .txt and 0 for others.
    for (const auto& entry : fs::directory_iterator(target / "Dimensions")) texts += entry.path().extension() == ".txt";
    // The 21 fixed dimensions plus A and B.
    EXPECT_EQ(texts, 23u);
    EXPECT_NE(ReadBytes(target / "Dimensions" / "1001#B.txt").find("[b1]\t[Bee]"), std::string::npos);

    // A's text that cannot be written fails the export; the texts after it are still written.
    auto faults = std::make_shared<test::TFaultFileSystem>();
    // Makes the creation of A's text fail, and no other, since file names have the form
    // number#name.
    faults->SetFailCreateOf(u"#A.txt");
    {
        test::TFileSystemScope scope(faults);
        TTextExport files(Utf8ToStr(target.string()));
        // Called without brackets this time: the line reads "b1\tBee" where the first export wrote
        // "[b1]\t[Bee]".
        EXPECT_FALSE(Db.Dimensions().SaveText(files, false, TTextEncoding::teUtf8));
        EXPECT_EQ(fs::path(StrToUtf8(files.FailedFile())), target / "Dimensions" / "1000#A.txt");
        size_t written = 0;
        for (const auto& entry : fs::directory_iterator(target / "Dimensions")) {
            const std::string name = entry.path().filename().string();
            // During this export new texts stand under names with a leading dot, beside the
            // finished files of the first export. The dot tells the two apart.
            if (name.starts_with(".1001#B.txt.")) {
                EXPECT_NE(ReadBytes(entry.path()).find("b1\tBee"), std::string::npos);
            }
            written += name.starts_with(".");
        }
        // 23 dimensions less A, whose file could not be created.
        EXPECT_EQ(written, 22u);
    }
    fs::remove_all(target);
}

TEST_F(DimensionFileTest, DatabaseRecordAndOutlineHoldTheDimensions) {
    for (const char16_t* name : {u"b", u"A", u"c"}) Create(Db, {u"DIMENSION=" + TString(name)});
    THttpCommandStrings drop;
    ASSERT_EQ(Db.Dimensions().DeleteDimension({.Dimensions = {u"c"}}, drop), 1);

    test::TFieldList record;
    // The columns are all read as strings and named by position, as the test looks at a stretch of
    // values and not at names.
    for (int i = 0; i < 21; ++i) record.push_back({u"F" + IntToStr(i), TFieldKind::fkString});
    auto show = Db.Command({}, record);
    Db.Database->ShowDatabase(*show);
    // 23 dimensions: 21 fixed ones, b and A. The deleted c no longer counts.
    EXPECT_NE(Records(*show).find(",1,\"\",23,0,0,0,0,0,0,0,"), std::string::npos) << Records(*show);

    const test::TFieldList rows{{u"Level", TFieldKind::fkInteger},
                                {u"Kind", TFieldKind::fkString},
                                {u"Name", TFieldKind::fkString},
                                {u"Fixed", TFieldKind::fkBoolean}};
    auto tree = Db.Command({u"VARIABLES=TRUE"}, rows);
    RunShowDatabaseTree(*Db.Database, *tree);
    // Searching backwards from position 0 can match at the very start alone, so this compares the
    // beginning of the records. A stands before b although b was created first: names sort without
    // regard to case.
    EXPECT_EQ(Records(*tree).rfind(
                  R"([[1,"HeaderDimensions","Dimensions",false],[2,"HeaderDimensionsCustom","Custom",false],)"
                  R"([3,"Dimension","A",false],[3,"Dimension","b",false],)"
                  R"([2,"HeaderDimensionsFixed","Fixed",false],[3,"Dimension","Day",true],)",
                  0),
              0u)
        << Records(*tree);
    // Three headings, two custom and 21 fixed dimensions make 26.
    EXPECT_EQ(tree->Statistic().ValueByName(u"Records"), u"26");
    auto without = Db.Command({u"DIMENSIONS=FALSE"}, rows);
    RunShowDatabaseTree(*Db.Database, *without);
    EXPECT_EQ(Records(*without), "[]");
}

}  // namespace
}  // namespace molvex
