/*
 * Checks how a dimension's items are saved to a file, loaded again and exported as text. Some
 * tests take the file that SaveFile wrote under ".temp", copy it to ".tdat" in a second database
 * and load it there. Others build a ".tdat" file by hand with the section writers, so that it can
 * hold old versions, unknown numbers or a cut end. The outcome is mostly compared as one line of
 * text: Load gives the result and messages, Describe the items. Since files are named by dimension
 * number, a file must be written under the number of the dimension that loads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/TextExport.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilFile.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// An item as the file stores it.
struct TFileItem {
    int32_t Number;
    TString Name;
    // May hold fewer than ten captions; WriteItemsSection fills up the rest.
    TStringList Captions;
    TAttributeArray Attributes;
};

// Writes the items in the order given, without sorting or checking them, so a test can also store
// numbers out of order or a name twice.
void WriteItemsSection(TFileWriter& writer, const std::vector<TFileItem>& items) {
    writer.WriteString(u"Items");
    writer.WriteInteger(static_cast<int32_t>(items.size()));
    for (const TFileItem& item : items) {
        writer.WriteInteger(item.Number);
        writer.WriteString(item.Name);
        // The file has no caption count, so exactly ten strings must follow the name. With the
        // captions {"n"} this writes "n" and nine empty strings; one fewer would shift everything
        // read after it.
        for (size_t c = 0; c < 10; ++c) writer.WriteString(c < item.Captions.size() ? item.Captions[c] : TString());
        // Unlike the captions, attributes vary in number and need their count in front.
        writer.WriteInteger(static_cast<int32_t>(item.Attributes.size()));
        for (const TAttribute& attribute : item.Attributes) {
            writer.WriteString(attribute.Name);
            writer.WriteString(attribute.Value);
        }
    }
}

// A permission entry body: List, then (from version 10) SourceSums and SourceItems.
void WritePermissionSection(TFileWriter& writer, TStringView section, int32_t version, int32_t owner) {
    writer.WriteString(section);
    // The section holds one entry, which starts with the number of its role or user.
    writer.WriteInteger(int32_t(1));
    writer.WriteInteger(owner);
    // The List: two items, 1000 and 1005. Tests using this section need items with these numbers,
    // or the list loads shorter.
    writer.WriteInteger(int32_t(2));
    writer.WriteInteger(int32_t(1000));
    writer.WriteInteger(int32_t(1005));
    // An entry of version 9 ends after the List. Writing more would make a reader take the source
    // counts for the next section.
    if (version <= 9) return;
    // One source sum, made of the tree number 1 and the sum name "Total".
    writer.WriteInteger(int32_t(1));
    writer.WriteInteger(int32_t(1));
    writer.WriteString(u"Total");
    // One source item, 1005. It differs from the List on purpose of the checks: a reader that
    // copied the List would give "1000,1005" instead.
    writer.WriteInteger(int32_t(1));
    writer.WriteInteger(int32_t(1005));
}

// Gives each test a database with an empty Region dimension, and helpers that turn files and items
// into comparable text.
class ItemsFileTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"ItemsFileTest"};
    // Initialised from Db, so it has to stay declared after it.
    TDimension& Region = Db.AddDimension(u"Region");

    // Takes the database as a parameter because the round trips also need paths in a second one.
    // The extension chooses between ".temp", which SaveFile writes, and ".tdat", which LoadFile
    // reads.
    static fs::path ItemsFile(const test::TModelDatabase& db, int32_t number, const char* ext) {
        return db.Dir / "Items" / (std::to_string(number) + ext);
    }
    // Writes Items/<number>.tdat with that version and the sections the writer adds, then "End".
    void WriteFile(int32_t number, int32_t version, const std::function<void(TFileWriter&)>& sections) {
        test::WriteObjectFile(
            ItemsFile(Db, number, ".tdat"),
            [&](TFileWriter& writer) {
                sections(writer);
                // Added here for every file, so the callbacks must not write the end mark
                // themselves.
                writer.WriteString(u"End");
            },
            version);
    }
    // Returns the result of LoadFile followed by the output lines, joined by "|". Comparing with
    // plain "true" therefore also checks that the load reported nothing.
    static std::string Load(test::TModelDatabase& db, TItemList& items) {
        auto command = db.Command({});
        const bool loaded = items.LoadFile(command->Output());
        TStringList lines = command->Output().Lines();
        lines.insert(lines.begin(), loaded ? u"true" : u"false");
        return StrToUtf8(StrJoin(lines, u"|", false, false, false));
    }
    // Gives each item as number, name, non-empty captions and attributes, closed by ";". Captions
    // are counted from 1 in the text but from 0 in the code: caption 0 "n" of North gives
    // "1000:North C1=n;". Empty captions are left out, so C1 may be followed by C3.
    static std::string Describe(const TItemList& items) {
        TString out;
        for (size_t i = 0; i < items.Count(); ++i) {
            const TItem& item = items.Item(i);
            out += IntToStr(item.Number()) + u":" + item.Name();
            for (size_t c = 0; c < 10; ++c)
                if (!item.Caption(c).empty()) out += u" C" + IntToStr(int64_t(c + 1)) + u"=" + item.Caption(c);
            if (item.AttributeCount() > 0) out += u" " + AttributeArrayToText(item.Attributes());
            out += u";";
        }
        return StrToUtf8(out);
    }
    // Passes the text as a single entry, which may name several items separated by commas. A
    // failed assertion here ends only this helper; the calling test runs on and fails later as
    // well.
    void Create(const TString& items) {
        THttpCommandStrings output;
        int32_t created = 0;
        ASSERT_TRUE(Region.Items().CreateItems({.Items = {items}}, output, created))
            << StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false));
    }
};

TEST_F(ItemsFileTest, SaveAndLoadKeepNumbersNamesCaptionsAndAttributes) {
    // The numbers are given in this order: North 1000, Gone 1001, South 1002, West 1003. West sets
    // only the tenth caption, to test the last place.
    Create(u"[North].[n1].[].[n3],[Gone],[South],[West].[].[].[].[].[].[].[].[].[].[w10]");
    // South exists already, so this adds attributes to it. The repeated name Color and its empty
    // value must both survive the file.
    Create(u"[South].[].[].[].[].[].[].[].[].[].[].[Color].[Red].[Color].[].[Size].[L]");
    THttpCommandStrings deleted;
    // Leaves a gap at 1001, which the end of the test relies on.
    ASSERT_EQ(Region.Items().DeleteItem({.Items = {u"Gone"}}, deleted), 1);
    fs::create_directories(Db.Dir / "Items");
    auto save = Db.Command({});
    ASSERT_TRUE(Region.Items().SaveFile(save->Output()));
    // SaveFile leaves its result under ".temp" only; the name that a load reads does not appear
    // yet.
    EXPECT_FALSE(fs::exists(ItemsFile(Db, Region.Number(), ".tdat")));

    test::TModelDatabase other("ItemsFileTestOther");
    TDimension& copy = other.AddDimension(u"Region");
    ASSERT_EQ(copy.Number(), Region.Number());
    fs::create_directories(other.Dir / "Items");
    // Puts the saved file under the name that Load reads.
    fs::copy_file(ItemsFile(Db, Region.Number(), ".temp"), ItemsFile(other, copy.Number(), ".tdat"));
    EXPECT_EQ(Load(other, copy.Items()), "true");
    EXPECT_EQ(Describe(copy.Items()), Describe(Region.Items()));
    EXPECT_EQ(Describe(copy.Items()),
              "1000:North C1=n1 C3=n3;1002:South [Color].[Red],[Color].[],[Size].[L];1003:West C10=w10;");

    // The name indexes are ready: lookups, name order and the free number.
    EXPECT_EQ(copy.Items().FindItem(u"south")->Number(), 1002);
    TItemArray range;
    copy.Items().NameRangeItems(u"North", u"South", range);
    // North and South themselves; West sorts after the range.
    EXPECT_EQ(range.size(), 2u);
    THttpCommandStrings output;
    int32_t created = 0;
    ASSERT_TRUE(copy.Items().CreateItems({.Items = {u"East"}}, output, created));
    // The loaded list gives out the gap left by Gone, not 1004 after the last item.
    EXPECT_EQ(copy.Items().FindItem(u"East")->Number(), 1001);
}

// The database's own save and load carry the items of user and calendar dimensions.
TEST_F(ItemsFileTest, DatabaseSaveAndLoadCarryTheItems) {
    THttpCommandStrings output;
    int32_t created = 0;
    ASSERT_TRUE(Region.Items().CreateItems({.Items = {u"[North].[n].[].[].[].[].[].[].[].[].[].[Size].[L],[South]"}},
                                           output, created));
    // Items of the Day dimension are numbered by their date, here 29 February 2024.
    TItem& leap = *Db.Dimensions().DayDimension()->Items().FindItem(20240229);
    leap.SetCaption(2, u"leap");
    leap.AddAttribute(u"Note", u"x");
    auto save = Db.Command({});
    ASSERT_TRUE(Db.Database->SaveFile(*save)) << StrToUtf8(save->Output()[0]);

    test::TModelDatabase copy("ItemsFileTestCopy");
    // Points the second database at the first one's folder, so that it loads what was just saved.
    copy.Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
    auto load = copy.Command({});
    ASSERT_TRUE(copy.Database->LoadFile(*load)) << StrToUtf8(load->Output()[0]);
    // Region was never added to this database, so finding it shows that the load made it. The
    // pointer is checked before use, as the lookup may find nothing.
    TDimension* region = static_cast<TDimension*>(copy.Dimensions().FindNameHashIdentifier(u"Region"));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Describe(region->Items()), "1000:North C1=n [Size].[L];1001:South;");
    const TItem& loaded = *copy.Dimensions().DayDimension()->Items().FindItem(20240229);
    EXPECT_EQ(loaded.Caption(2), u"leap");
    // The attribute built in by the calendar comes first, the added one after it.
    EXPECT_EQ(AttributeArrayToText(loaded.Attributes()), u"[LastDayOfMonth].[True],[Note].[x]");
}

TEST_F(ItemsFileTest, SavedFileListsItsSectionsInOrder) {
    Create(u"[A].[a]");
    fs::create_directories(Db.Dir / "Items");
    auto save = Db.Command({});
    ASSERT_TRUE(Region.Items().SaveFile(save->Output()));
    TString error;
    auto file = FileSystem().NewReadableFile(Utf8ToStr(ItemsFile(Db, Region.Number(), ".temp").string()), error);
    ASSERT_NE(file, nullptr);
    TFileReader reader(*file);
    // The counts start at -1 because 0 is an expected value: a read that did nothing would
    // otherwise look right.
    int32_t version = 0, count = -1, number = 0, attributes = -1, roles = -1, users = -1;
    TString section, name, caption, end;
    reader.ReadInteger(version);
    reader.ReadString(section);
    EXPECT_EQ(section, u"Items");
    reader.ReadInteger(count);
    reader.ReadInteger(number);
    reader.ReadString(name);
    reader.ReadString(caption);
    // Skips the nine other captions; "end" only serves as a place to put them until the end mark
    // is read.
    for (int i = 1; i < 10; ++i) reader.ReadString(end);
    reader.ReadInteger(attributes);
    // One item without attributes, in a file of version 20.
    EXPECT_EQ(std::make_tuple(version, count, number, name, caption, attributes),
              std::make_tuple(20, 1, 1000, TString(u"A"), TString(u"a"), 0));
    reader.ReadString(section);
    EXPECT_EQ(section, u"RolePermissions");
    reader.ReadInteger(roles);
    reader.ReadString(section);
    EXPECT_EQ(section, u"UserPermissions");
    reader.ReadInteger(users);
    reader.ReadString(end);
    EXPECT_EQ(std::make_tuple(roles, users, end), std::make_tuple(0, 0, TString(u"End")));
    // The single reads above ignore their results, so this check stands for them.
    EXPECT_FALSE(reader.Failed());
}

// The item numbers of an item array, joined by ",".
std::string Numbers(const TItemArray& items) {
    std::string out;
    for (const TItem* item : items) out += (out.empty() ? "" : ",") + std::to_string(item->Number());
    return out;
}

// Prints plain numbers just as the overload above prints items, so both kinds of list compare with
// the same text.
std::string Numbers(const std::vector<int32_t>& numbers) {
    std::string out;
    for (int32_t number : numbers) out += (out.empty() ? "" : ",") + std::to_string(number);
    return out;
}

// Prints each source sum as "tree:sum", for instance "1:Total".
std::string Sums(const TSourceTreeSumArray& sums) {
    std::string out;
    for (const TSourceTreeSum& sum : sums)
        out += (out.empty() ? "" : ",") + std::to_string(sum.Tree) + ":" + StrToUtf8(sum.Sum);
    return out;
}

// Runs four files: versions 9 and 20, each with both names under which the user section is
// accepted.
TEST_F(ItemsFileTest, PermissionSectionsOfEitherVersionAreRead) {
    // The item numbers match those that WritePermissionSection puts in its lists.
    const std::vector<TFileItem> items = {{1000, u"North", {u"n"}, {}}, {1005, u"South", {}, {{u"Size", u"L"}}}};
    const TRole& role = Db.AddRole(u"Planners");
    const TUser& user = Db.AddUser(u"Ann");
    for (const int32_t version : {9, 20}) {
        for (const char16_t* userSection : {u"UserPermissions", u"Permissions"}) {
            SCOPED_TRACE(version);
            WriteFile(Region.Number(), version, [&](TFileWriter& writer) {
                WriteItemsSection(writer, items);
                WritePermissionSection(writer, u"RolePermissions", version, role.Number());
                WritePermissionSection(writer, userSection, version, user.Number());
            });
            EXPECT_EQ(Load(Db, Region.Items()), "true");
            EXPECT_EQ(Describe(Region.Items()), "1000:North C1=n;1005:South [Size].[L];");
            // Looked up again in every round, since each load reads the permissions anew.
            const TItemPermission* roleEntry = Region.Items().RolePermissions().FindEntry(&role);
            const TItemPermission* userEntry = Region.Items().UserPermissions().FindEntry(&user);
            ASSERT_TRUE(roleEntry && userEntry);
            for (const TItemPermission* entry : {roleEntry, userEntry}) {
                EXPECT_EQ(Numbers(entry->List()), "1000,1005");
                // Before version 10 the permitted items were the only source.
                EXPECT_EQ(Numbers(entry->SourceItems()), version <= 9 ? "1000,1005" : "1005");
                // Region has no trees here, yet the sum is kept: loading does not compare source
                // sums with the trees. CheckPermissionSources does that, as the next test shows.
                EXPECT_EQ(Sums(entry->SourceSums()), version <= 9 ? "" : "1:Total");
            }
        }
    }
}

// A file naming what is gone since loads the rest: items that no longer exist leave the lists,
// the entries of deleted roles are dropped, and once the trees are there, so are source sums of
// trees or sums that are gone. Entries and lists are sorted, each item once.
TEST_F(ItemsFileTest, PermissionEntriesLoadWithoutWhatIsGone) {
    TRole& planners = Db.AddRole(u"Planners");
    TRole& buyers = Db.AddRole(u"Buyers");
    // Runs one tree command on Region and expects "OK" as its first output line. It adds the
    // Dimension parameter, so callers pass only the others.
    const auto run = [&](auto operation, TStringList input) {
        input.insert(input.begin(), u"Dimension=Region");
        auto command = Db.Command(std::move(input));
        operation(Region.Trees(), *command);
        ASSERT_EQ(command->Output()[0], u"OK") << StrToUtf8(command->Output()[0]);
    };
    // The tree the file names is made after the load, under the number the first tree takes.
    const int32_t sales = 1000;
    // Writes what follows the role number in an entry: List, source sums and source items, each
    // with its own count in front. This is the layout from version 10 on.
    const auto body = [](TFileWriter& writer, std::vector<int32_t> list, std::vector<std::pair<int32_t, TString>> sums,
                         std::vector<int32_t> sourceItems) {
        writer.WriteInteger(static_cast<int32_t>(list.size()));
        for (int32_t number : list) writer.WriteInteger(number);
        writer.WriteInteger(static_cast<int32_t>(sums.size()));
        for (const auto& [tree, sum] : sums) {
            writer.WriteInteger(tree);
            writer.WriteString(sum);
        }
        writer.WriteInteger(static_cast<int32_t>(sourceItems.size()));
        for (int32_t number : sourceItems) writer.WriteInteger(number);
    };
    WriteFile(Region.Number(), 20, [&](TFileWriter& writer) {
        WriteItemsSection(writer, {{1000, u"A", {}, {}}, {1001, u"B", {}, {}}, {1002, u"C", {}, {}}});
        writer.WriteString(u"RolePermissions");
        // Counts the entries in the file, including the unknown role and the repeated one, not
        // those that remain after loading.
        writer.WriteInteger(int32_t(4));
        writer.WriteInteger(buyers.Number());
        body(writer, {1000}, {}, {1000});
        // No role has this number. Its body must still be read to the end, or the entry of
        // Planners after it would be read from the wrong place.
        writer.WriteInteger(int32_t(1500));
        body(writer, {1001}, {}, {1001});
        writer.WriteInteger(planners.Number());
        // In the List 1999 is no item and 1002 stands twice, which leaves 1000 and 1002. Of the
        // sums, "Gone" will be missing in the tree and 77 will be no tree.
        body(writer, {1002, 1999, 1000, 1002}, {{sales, u"Europe"}, {sales, u"Gone"}, {77, u"X"}, {sales, u"<Top>"}},
             {1999, 1002});
        // A later entry of a role replaces an earlier one.
        writer.WriteInteger(buyers.Number());
        body(writer, {1001}, {}, {1001});
        writer.WriteString(u"UserPermissions");
        writer.WriteInteger(int32_t(0));
    });
    EXPECT_EQ(Load(Db, Region.Items()), "true");
    const TItemRolePermissionList& roles = Region.Items().RolePermissions();
    // Four entries become two: 1500 is dropped and both entries of Buyers become one.
    ASSERT_EQ(roles.Count(), 2u);
    // Planners comes first although the file starts with Buyers, so the order is not that of the
    // file, nor that of the names.
    EXPECT_EQ(roles[0].Role(), &planners);
    EXPECT_EQ(Numbers(roles[0].List()), "1000,1002");
    EXPECT_EQ(Numbers(roles[0].SourceItems()), "1002");
    EXPECT_EQ(roles[1].Role(), &buyers);
    EXPECT_EQ(Numbers(roles[1].List()), "1001");
    run([](TTreeList& trees, TDataCommand& command) { trees.CreateTree(command, true); }, {u"Tree=Sales"});
    // The stored sums name tree 1000, so the rest of the test means something only if Sales got
    // this number.
    ASSERT_EQ(Region.Trees()[0].Number(), sales);
    run([](TTreeList& trees, TDataCommand& command) { trees.FindName(u"Sales")->CreateTreeSum(command); },
        {u"Tree=Sales", u"Parent=Top", u"Sum=Europe"});
    run(
        [](TTreeList& trees, TDataCommand& command) {
            // The helper above looks for "OK" in the output, so it is written here when the call
            // succeeds.
            if (trees.FindName(u"Sales")->CreateTreeItem({.Sum = u"Europe", .Items = {u"A"}}, command.Output()))
                command.Output().Ok();
        },
        {u"Tree=Sales", u"Sum=Europe", u"Item=A"});
    // Now that the tree exists, the sums can be checked against it. Europe and the top remain;
    // "Gone" and tree 77 go.
    Region.Items().CheckPermissionSources();
    EXPECT_EQ(Sums(roles[0].SourceSums()), std::to_string(sales) + ":Europe," + std::to_string(sales) + ":<Top>");
    // Dropping sources leaves the permitted items as they were.
    EXPECT_EQ(Numbers(roles[0].List()), "1000,1002");
}

// No ".tdat" file was written, which counts as success: nothing is reported and the existing items
// stay.
TEST_F(ItemsFileTest, MissingFileLoadsNothing) {
    Create(u"Kept");
    EXPECT_EQ(Load(Db, Region.Items()), "true");
    EXPECT_EQ(Describe(Region.Items()), "1000:Kept;");
}

TEST_F(ItemsFileTest, DamagedFileKeepsWhatWasRead) {
    // Entries out of number order or with a taken name cannot stand in the list and are dropped.
    WriteFile(Region.Number(), 20, [&](TFileWriter& writer) {
        // 1002 follows 1003 and is out of order; "b" at 1004 is the name of 1003 in another case.
        // C after them is still read.
        WriteItemsSection(writer, {{1000, u"A", {}, {}},
                                   {1003, u"B", {}, {}},
                                   {1002, u"Late", {}, {}},
                                   {1004, u"b", {}, {}},
                                   {1005, u"C", {}, {}}});
    });
    // Dropped entries are no failure and bring no message.
    EXPECT_EQ(Load(Db, Region.Items()), "true");
    EXPECT_EQ(Describe(Region.Items()), "1000:A;1003:B;1005:C;");
    // The name still leads to the first holder, so the dropped 1004 left no trace in the lookup.
    EXPECT_EQ(Region.Items().FindItem(u"b")->Number(), 1003);

    // A file that ends inside the third item.
    const std::string path = ItemsFile(Db, Region.Number(), ".tdat").string();
    WriteFile(Region.Number(), 20, [&](TFileWriter& writer) {
        WriteItemsSection(writer, {{1000, u"A", {}, {}}, {1001, u"B", {}, {}}, {1002, u"C", {}, {}}});
    });
    // Cuts off the end mark and the last part of item C, while A and B stay whole.
    fs::resize_file(path, fs::file_size(path) - 20);
    const std::string answer = Load(Db, Region.Items());
    // Only the part before "|Message=" is compared word for word; of the message itself the test
    // asks only that there is one.
    EXPECT_EQ(answer.substr(0, answer.find("|Message=")),
              "false|Error: Reading file.|File=" + StrToUtf8(FileToSlash(Utf8ToStr(path))));
    EXPECT_NE(answer.find("|Message="), std::string::npos);
    // B now has the number 1001, not 1003 as after the load before: a failed load does not bring
    // back the earlier items, and the incomplete C is not added.
    EXPECT_EQ(Describe(Region.Items()), "1000:A;1001:B;");
}

// A calendar dimension keeps its items and their names; the file brings captions and extra
// attributes. Items the file leaves as built keep sharing the calendar's texts.
TEST_F(ItemsFileTest, FixedDimensionTakesCaptionsAndAppendsAttributes) {
    TDimensionList& dimensions = Db.Dimensions();
    TItemList& day = dimensions.DayDimension()->Items();
    // Both references are used again after the load, which therefore has to change these items in
    // place and not build new ones.
    TItem& leap = *day.FindItem(20240229);
    TItem& before = *day.FindItem(20240228);
    // 100 has to be the number of the Day dimension, since the load of "day" looks for its file
    // under that number.
    WriteFile(100, 20, [&](TFileWriter& writer) {
        // The first item repeats its built-in captions and writes its attribute with a leading
        // space and in lower case. The second is no item of the calendar and must be skipped
        // without stopping the third.
        WriteItemsSection(
            writer, {{20240228, u"Renamed", {before.Caption(0), before.Caption(1)}, {{u" lastdayofmonth", u"False"}}},
                     {19000101, u"Unknown", {u"x"}, {{u"Note", u"skipped"}}},
                     {20240229, u"Other", {u"Leap", u"", u"3"}, {{u"Note", u"leap"}}}});
    });
    EXPECT_EQ(Load(Db, day), "true");
    EXPECT_EQ(before.Name(), u"2024-02-28");
    // The file's spelling is recognised as the built-in attribute, so it is not appended a second
    // time. 2024 is a leap year, which makes False right for 28 February.
    EXPECT_EQ(AttributeArrayToText(before.Attributes()), u"[LastDayOfMonth].[False]");
    // Compares pointers, not contents: an item that gets nothing new must not receive its own copy
    // of the texts.
    EXPECT_EQ(before.Texts().Get(), dimensions.Calendar().BuiltInTexts(TDimensionKind::dkDay, before.Position()));
    EXPECT_EQ(leap.Name(), u"2024-02-29");
    EXPECT_EQ(leap.Captions(), (TCaptionArray{u"Leap", u"", u"3"}));
    EXPECT_EQ(AttributeArrayToText(leap.Attributes()), u"[LastDayOfMonth].[True],[Note].[leap]");
    // The file's name "Other" was ignored, both in the item and in the lookup by name.
    EXPECT_EQ(day.FindItem(u"2024-02-29"), &leap);
    EXPECT_EQ(day.FindItem(u"Other"), nullptr);

    // Elsewhere than in the Day dimension the attribute is appended like any other.
    TItemList& month = dimensions.MonthDimension()->Items();
    WriteFile(dimensions.MonthDimension()->Number(), 20, [&](TFileWriter& writer) {
        WriteItemsSection(writer, {{202402, u"2024-02", {}, {{u"LastDayOfMonth", u"x"}}}});
    });
    EXPECT_EQ(Load(Db, month), "true");
    EXPECT_EQ(AttributeArrayToText(month.FindItem(202402)->Attributes()), u"[LastDayOfMonth].[x]");
}

// What the Day dimension saves loads into another database without doubling its attribute.
TEST_F(ItemsFileTest, FixedDimensionRoundTrip) {
    TDimension& day = *Db.Dimensions().DayDimension();
    // One changed caption is enough to give the item texts of its own, so that it is saved.
    day.Items().FindItem(20240229)->SetCaption(2, u"leap");
    fs::create_directories(Db.Dir / "Items");
    auto save = Db.Command({});
    ASSERT_TRUE(day.Items().SaveFile(save->Output()));
    // Only the item whose texts changed is written; the others come from the calendar.
    {
        TString error;
        auto file = FileSystem().NewReadableFile(Utf8ToStr(ItemsFile(Db, day.Number(), ".temp").string()), error);
        ASSERT_TRUE(file) << StrToUtf8(error);
        TFileReader reader(*file);
        int32_t version = 0, count = 0;
        TString section;
        // The chain stops at the first failed read, and the counts below are compared only if all
        // three succeeded.
        ASSERT_TRUE(reader.ReadInteger(version) && reader.ReadString(section) && reader.ReadInteger(count));
        EXPECT_EQ(section, u"Items");
        EXPECT_EQ(count, 1);
    }

    // Only the item with texts of its own is stored; the others load as the calendar built them.
    TString error;
    auto file = FileSystem().NewReadableFile(Utf8ToStr(ItemsFile(Db, day.Number(), ".temp").string()), error);
    ASSERT_NE(file, nullptr);
    TFileReader reader(*file);
    int32_t version = 0, count = -1, number = 0;
    TString section;
    reader.ReadInteger(version);
    reader.ReadString(section);
    reader.ReadInteger(count);
    reader.ReadInteger(number);
    // The one stored item is the changed day itself.
    EXPECT_EQ(std::make_tuple(section, count, number), std::make_tuple(TString(u"Items"), 1, 20240229));

    test::TModelDatabase other("ItemsFileTestOther");
    TItemList& copy = other.Dimensions().DayDimension()->Items();
    fs::create_directories(other.Dir / "Items");
    // The same number serves for both paths because Day is a fixed dimension with the same number
    // in each database.
    fs::copy_file(ItemsFile(Db, day.Number(), ".temp"), ItemsFile(other, day.Number(), ".tdat"));
    EXPECT_EQ(Load(other, copy), "true");
    EXPECT_EQ(copy.FindItem(20240229)->Caption(2), u"leap");
    // The attribute is built in and, being part of the item's texts, must not appear twice after
    // the load.
    EXPECT_EQ(AttributeArrayToText(copy.FindItem(20240229)->Attributes()), u"[LastDayOfMonth].[True]");
    // The two databases point to the same texts for an unchanged day, so these are shared between
    // databases and must not be changed through one item.
    EXPECT_EQ(copy.FindItem(20240228)->Texts().Get(), day.Items().FindItem(20240228)->Texts().Get());
}

TEST_F(ItemsFileTest, TextCopyWithAndWithoutBrackets) {
    Create(u"[North].[n1].[].[n3].[].[].[].[].[].[].[].[Color].[Red],[South]");
    const fs::path folder = Db.Dir / "Export";
    fs::create_directories(folder / "Dimensions");
    const TString directory = Utf8ToStr(folder.string());
    // Twelve columns: the item, ten captions and the attributes, so each line has eleven tabs even
    // when a field is empty.
    TString header = u"Item";
    for (int i = 1; i <= 10; ++i) header += u"\tCaption" + IntToStr(i);
    header += u"\tAttribute\r\n";
    // Brackets affect the name and captions, where an empty caption becomes "[]". Attributes have
    // brackets in both forms, and an item without any leaves its last column empty.
    struct TCase {
        bool Brackets;
        TString Lines;
    } const cases[] = {
        {false, u"North\tn1\t\tn3\t\t\t\t\t\t\t\t[Color].[Red]\r\nSouth\t\t\t\t\t\t\t\t\t\t\t\r\n"},
        {true,
         u"[North]\t[n1]\t[]\t[n3]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Color].[Red]\r\n"
         u"[South]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\r\n"},
    };
    for (const TCase& c : cases) {
        TTextExport files(directory);
        ASSERT_TRUE(Region.Items().SaveText(files, 1000, u"Sales Region!", c.Brackets, TTextEncoding::teUtf8));
        // The file is read only after the commit. The second round writes to the same name and
        // must replace the first text, not add to it.
        ASSERT_TRUE(files.Commit());
        // The name is made of the number 1000, "#" and the title, with the space turned into "_"
        // and the "!" left out. Binary mode keeps "\r\n" as stored on every platform.
        std::ifstream in(folder / "Dimensions" / "1000#Sales_Region.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removes a UTF-8 byte order mark if there is one, so the comparison covers only the text.
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        EXPECT_EQ(text, StrToUtf8(header + c.Lines)) << c.Brackets;
    }
}

}  // namespace
}  // namespace molvex
