/*
 * Checks a tree's subtrees, which are named, ordered lists of entries that each point at a sum by
 * name or an item by number. The fixture builds one small tree, and its helpers change or read a
 * subtree, then return the command's answer or the entries as one string joined by "|" for
 * comparison. The tests cover entries following tree edits, batches of rows that are applied or
 * refused, and the text export and import. The persistence tests write the fixture's database to
 * its directory and load it into a second database, so pointers found in the copy are good only
 * while the copy lives. Literal numbers such as 1000 and 1001 in file names depend on the order in
 * which a test creates trees and subtrees.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command/UtilImportExport.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilAttribute.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeExport.h"
#include "model/trees/SubtreeImport.h"
#include "model/trees/SubtreeList.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using L = TTreeList;

// Binary mode keeps "\r\n" and the byte order mark as they were written, which the export tests
// compare literally. A file that cannot be opened reads as an empty string, so it shows up as a
// mismatch and not as an error of its own.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values of an object file, each as text ("S:" strings, "I:" integers), joined by "|", up to
// "End" or the first value that is not there.
std::string ObjectFileValues(const fs::path& path, const std::string& kinds) {
    // The letters of kinds drive the reading: 'I' reads an integer and any other letter a string,
    // so they must follow the exact order of the values in the file.
    TString error;
    const auto file = FileSystem().NewReadableFile(Utf8ToStr(path.string()), error);
    if (!file) return "no file: " + StrToUtf8(error);
    TFileReader reader(*file);
    std::string out;
    for (char kind : kinds) {
        if (!out.empty()) out += "|";
        if (kind == 'I') {
            int32_t value = 0;
            reader.ReadInteger(value);
            out += std::to_string(value);
        } else {
            TString value;
            reader.ReadString(value);
            out += StrToUtf8(value);
        }
    }
    // Failure is asked for once, after the loop, so a file that is too short still shows what was
    // read, followed by " (failed)".
    return reader.Failed() ? out + " (failed)" : out;
}

// The tree Sales of the dimension Region:
//   A > B (Caption1 Bee) > North, South
//   A > East
// West stands in no tree.
class SubtreeTest : public test::TreeTest {
protected:
    // The order matters: items must exist before CreateItems places them, and A must exist before
    // it can be the parent of B. Sales is the first tree, which gives it the number 1000 that the
    // file name checks expect; a tree made later in a test, such as Costs, gets 1001.
    SubtreeTest() : TreeTest("SubtreeTest") {
        AddItems({u"North", u"South", u"East", u"West"});
        CreateTree({u"Tree=Sales"});
        CreateSum(u"Sales", u"Top", u"A");
        CreateSum(u"Sales", u"A", u"B", {u"Caption1=Bee"});
        CreateItems(u"Sales", u"B", u"North,South");
        CreateItems(u"Sales", u"A", u"East");
    }

    // Relative names in the File option of an import or export resolve to this folder, so tests
    // put their input here and look for output here.
    fs::path Files() const { return Db.Dir / "Files"; }
    void WriteText(const std::string& name, const std::string& bytes) const {
        fs::create_directories((Files() / name).parent_path());
        std::ofstream(Files() / name, std::ios::binary) << bytes;
    }

    // Takes the database as a parameter so that a loaded copy can be searched like the fixture's
    // own. A missing tree or subtree gives null, but the dimension Region must exist, since the
    // result of its lookup is dereferenced at once.
    TSubtree* FindSubtree(const test::TModelDatabase& db, const char16_t* tree, const char16_t* name) const {
        const auto& region = static_cast<TDimension&>(*db.Dimensions().FindNameHashIdentifier(u"Region"));
        const auto* owner = static_cast<TTree*>(region.Trees().FindNameHashIdentifier(tree));
        return owner ? static_cast<TSubtree*>(owner->Subtrees().FindNameHashIdentifier(name)) : nullptr;
    }
    // For subtrees that must be there. Where absence is the expected result, use FindSubtree,
    // which answers null.
    TSubtree& Subtree(const char16_t* name, const char16_t* tree = u"Sales") const {
        TSubtree* subtree = FindSubtree(Db, tree, name);
        EXPECT_NE(subtree, nullptr) << StrToUtf8(name);
        return *subtree;
    }
    // The entries as S:<sum> and I:<item name>, joined by "|".
    static std::string Entries(const TSubtree& subtree) {
        std::string out;
        // Sum entries carry the name as stored, so a spelling that differs from the tree's shows
        // here. Item entries carry a number, turned into a name through the dimension; a number
        // that finds no item is printed as it is. Order and duplicates stay visible.
        for (const TSubtreeItem& entry : subtree.Items()) {
            if (!out.empty()) out += "|";
            if (entry.Kind == TSubtreeKind::skSum) {
                out += "S:" + StrToUtf8(entry.Sum);
                continue;
            }
            const TItem* item = subtree.Dimension().Items().FindItem(entry.Item);
            out += "I:" + (item ? StrToUtf8(item->Name()) : std::to_string(entry.Item));
        }
        return out;
    }

    // Goes through the command declaration, as opposed to SetItems, which calls the subtree list
    // directly. Input in more is appended after the tree and subtree names, for example the
    // captions.
    void CreateSubtree(const char16_t* name, TStringList more = {}, const char16_t* tree = u"Sales") {
        TStringList input{TString(u"Tree=") + tree, TString(u"Subtree=") + name};
        input.insert(input.end(), more.begin(), more.end());
        auto command = Command(input, test::TreeFields());
        test::RunTrees(Dimensions(), &CreateSubtreeDeclaration, *command);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
    }
    // The options are handed over as a struct; the command only names the tree and collects the
    // answer. The pointer found has no initial value and may be read only when ParseObject
    // returned true.
    std::string SetItems(TSetSubtreeItemsOptions options, const char16_t* tree = u"Sales") {
        auto command = Command({TString(u"Tree=") + tree});
        test::OnTrees(Dimensions(), *command, true, [&](TTreeList& trees) {
            TTree* found;
            if (trees.ParseObject(*command, false, found)) found->Subtrees().SetSubtreeItems(options, *command);
        });
        return Answer(*command);
    }
    // Both lookups are chained with &&, so the subtree is searched only in a tree that was found,
    // and picked is used only when both succeeded. Export is built the same way, but passes false
    // where this passes true, as it changes nothing.
    std::string Import(const TSubtreeImportOptions& options, const char16_t* subtree = u"Picks") {
        auto command = Command({u"Tree=Sales", TString(u"Subtree=") + subtree});
        test::OnTrees(Dimensions(), *command, true, [&](TTreeList& trees) {
            TTree* found;
            TSubtree* picked;
            if (trees.ParseObject(*command, false, found) && found->Subtrees().ParseObject(*command, true, picked))
                TSubtreeImport(*picked, options).ImportFile(*command);
        });
        return Answer(*command);
    }
    std::string Export(const TSubtreeExportOptions& options, const char16_t* subtree = u"Picks") {
        auto command = Command({u"Tree=Sales", TString(u"Subtree=") + subtree});
        test::OnTrees(Dimensions(), *command, false, [&](TTreeList& trees) {
            TTree* found;
            TSubtree* picked;
            if (trees.ParseObject(*command, false, found) && found->Subtrees().ParseObject(*command, false, picked))
                TSubtreeExport(*picked, options).Export(*command);
        });
        return Answer(*command);
    }
    // The subtree Picks with these entries, made when missing.
    void Picks(std::vector<std::pair<TSubtreeKind, TString>> entries) {
        // Setting entries replaces the whole list and does not append, so a test can call this
        // again to start from a new list. The subtree object stays the same, which keeps
        // references taken earlier usable. A failed ASSERT here leaves only this helper, not the
        // calling test.
        const std::string answer = SetItems({.Subtree = u"Picks", .Create = true, .Entries = std::move(entries)});
        ASSERT_EQ(answer.substr(0, 2), "OK") << answer;
    }

    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Answer(*command);
    }
    std::unique_ptr<test::TModelDatabase> Load() {
        // The copy is pointed at the directory Save wrote to, so Save must run first. The copy is
        // returned even when loading failed, because the check is an EXPECT; the caller has to
        // keep the pointer for as long as it uses objects from it.
        auto copy = std::make_unique<test::TModelDatabase>("SubtreeCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        EXPECT_TRUE(copy->Database->LoadFile(*command)) << Answer(*command);
        return copy;
    }

    static constexpr TSubtreeKind kSum = TSubtreeKind::skSum;
    static constexpr TSubtreeKind kItem = TSubtreeKind::skItem;
};

// Entries name sums and items, not tree nodes, so they are kept in step with every change of the
// tree that touches what they name.
TEST_F(SubtreeTest, EntriesFollowTheTree) {
    // East is listed twice on purpose: duplicates are kept, and a later removal has to take both.
    Picks({{kSum, u"B"}, {kItem, u"North"}, {kItem, u"East"}, {kItem, u"South"}, {kSum, u"A"}, {kItem, u"East"}});
    const TSubtree& picks = Subtree(u"Picks");
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=B", u"Name=Bravo"});
    EXPECT_EQ(Entries(picks), "S:Bravo|I:North|I:East|I:South|S:A|I:East");
    // A move changes the tree's shape; what the entries name stays in it.
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=Bravo", u"Parent=Top"});
    EXPECT_EQ(Entries(picks), "S:Bravo|I:North|I:East|I:South|S:A|I:East");
    // East stood only under A, so this takes it out of the tree altogether and both of its entries
    // go.
    Ok(&DeleteTreeItemDeclaration, {u"Tree=Sales", u"Item=East"});
    EXPECT_EQ(Entries(picks), "S:Bravo|I:North|I:South|S:A");
    // North and South stood only under Bravo. Deleting the sum takes them out of the tree too, so
    // their entries go along with the sum's own and just A is left.
    Ok(&DeleteTreeSumDeclaration, {u"Tree=Sales", u"Sum=Bravo"});
    EXPECT_EQ(Entries(picks), "S:A");

    // Items that leave the dimension leave every subtree, whatever tree holds them: their numbers
    // go to new items.
    CreateItems(u"Sales", u"A", u"West,North");
    // West and North could be picked only because they were placed under A just before; an item
    // that stands nowhere in the tree is refused.
    Picks({{kSum, u"A"}, {kItem, u"West"}, {kItem, u"North"}});
    Ok(&ClearDimensionDeclaration, {});
    EXPECT_EQ(Entries(picks), "S:A");
    // Clearing removes the sums, and with A the last entry goes. The tree and its subtree stay, as
    // the count of one tree confirms.
    Ok(&L::ClearTree, {u"Tree=Sales"});
    EXPECT_EQ(Entries(picks), "");
    EXPECT_EQ(Trees().Count(), 1u);
}

TEST_F(SubtreeTest, SetSubtreeItemsAnswersTheRowThatFailedAndChangesNothing) {
    // Gives the refused call something to leave untouched. In that call East, row 1, is acceptable
    // and West, row 2, is in no tree; Line counts rows from 1, and the entries must still be North
    // alone, not East.
    Picks({{kItem, u"North"}});
    const TSubtree& picks = Subtree(u"Picks");
    EXPECT_EQ(SetItems({.Subtree = u"Picks", .Entries = {{kItem, u"East"}, {kItem, u"West"}}}),
              "Error: Item not in tree.|Item=West|Line=2||ITEM->West->->->->->->->->->->->");
    EXPECT_EQ(Entries(picks), "I:North");
    // Rows 2 and 4 are refused and rows 1 and 3 are taken, hence Records=2 and Errors=2. Only the
    // last error, Ghost on row 4, is in the answer. Sum names match in any case, and the entry
    // takes the tree's spelling: "b" becomes B.
    EXPECT_EQ(SetItems({.Subtree = u"Picks",
                        .IgnoreErrors = true,
                        .Entries = {{kItem, u"East"}, {kSum, u"Nope"}, {kSum, u"b"}, {kItem, u"Ghost"}}}),
              "OK|Error: Item not found.|Item=Ghost|Line=4||ITEM->Ghost->->->->->->->->->->->|Records=2|Errors=2");
    EXPECT_EQ(Entries(picks), "I:East|S:B");
    // With Adjust off a reserved character is refused; with it, it is cleaned away first.
    EXPECT_EQ(SetItems({.Subtree = u"Picks", .Adjust = false, .Entries = {{kItem, u"No=rth"}}}),
              "Error: Char is reserved: = [ ]|Item=No=rth");
    // Adjust is on unless switched off: "No=rth" becomes North and "[South]" becomes South before
    // the lookup.
    EXPECT_EQ(SetItems({.Subtree = u"Picks", .Entries = {{kItem, u"No=rth"}, {kItem, u"[South]"}}}),
              "OK|Records=2|Errors=0");
    EXPECT_EQ(Entries(picks), "I:North|I:South");
    // A subtree made for the rows joins the list only when they went through.
    EXPECT_EQ(SetItems({.Subtree = u"New", .Create = true, .Entries = {{kItem, u"West"}}}).substr(0, 25),
              "Error: Item not in tree.|");
    EXPECT_EQ(FindSubtree(Db, u"Sales", u"New"), nullptr);
    // Adjust cleans the entries, not the name of a subtree to be created, so a reserved character
    // in that name is refused even with Adjust on.
    EXPECT_EQ(SetItems({.Subtree = u"New=", .Create = true}), "Error: Char is reserved: = [ ]|Subtree=New=");
    EXPECT_EQ(SetItems({.Subtree = u"Picks", .Create = true, .Entries = {{kItem, u"East"}}}), "OK|Records=1|Errors=0");
    EXPECT_EQ(Tree(u"Sales").Subtrees().Count(), 1u) << "Create names an existing subtree";
}

// Captions and attributes given with EditItems and EditSums change the items and sums only when
// the rows all went through.
TEST_F(SubtreeTest, EditsOfItemsAndSumsGoBackWhenARowFails) {
    // The existing value S makes both outcomes visible: it must survive the failed run and be
    // replaced by L in the good one.
    Item(u"North").AddAttribute(u"Size", u"S");
    Picks({});
    // With EditItems or EditSums an entry's text is split at FieldSeparator into the name, ten
    // captions and the attributes. In North's row Nord is caption 1, Third is caption 3, and the
    // empty fields up to caption 10 are needed to bring [Size].[L] to the attribute position. West
    // is last so that the failure comes after two rows that would have changed something.
    const TSetSubtreeItemsOptions edit{
        .Subtree = u"Picks",
        .EditItems = true,
        .EditSums = true,
        .FieldSeparator = u';',
        .Entries = {{kItem, u"North;Nord;;Third;;;;;;;;[Size].[L]"}, {kSum, u"B;Bravo"}, {kItem, u"West;Ouest"}}};
    EXPECT_EQ(SetItems(edit).substr(0, 24), "Error: Item not in tree.");
    EXPECT_EQ(Item(u"North").Caption(0), u"");
    EXPECT_EQ(AttributeArrayToText(Item(u"North").Attributes()), u"[Size].[S]");
    EXPECT_EQ(Tree(u"Sales").FindSum(u"B")->Caption(0), u"Bee");
    // The same options without the West row, so that row alone accounts for the different outcome.
    TSetSubtreeItemsOptions good = edit;
    good.Entries.pop_back();
    EXPECT_EQ(SetItems(good), "OK|Records=2|Errors=0");
    EXPECT_EQ(Item(u"North").Caption(0), u"Nord");
    EXPECT_EQ(Item(u"North").Caption(2), u"Third");
    EXPECT_EQ(AttributeArrayToText(Item(u"North").Attributes()), u"[Size].[L]");
    EXPECT_EQ(Tree(u"Sales").FindSum(u"B")->Caption(0), u"Bravo");
    EXPECT_EQ(Entries(Subtree(u"Picks")), "I:North|S:B");
}

TEST_F(SubtreeTest, SaveUnloadAndLoadBringEverySubtreeBack) {
    // A second tree with a subtree also called Picks shows that names and numbers are separate for
    // each tree. West has to be placed in Costs because entries are checked against the subtree's
    // own tree.
    CreateTree({u"Tree=Costs"});
    CreateItems(u"Costs", u"Top", u"West");
    CreateSubtree(u"Picks", {u"Caption1=First", u"Caption10=Last"});
    Picks({{kItem, u"South"}, {kSum, u"A"}, {kItem, u"South"}, {kSum, u"B"}});
    CreateSubtree(u"Empty");
    CreateSubtree(u"Picks", {}, u"Costs");
    ASSERT_EQ(SetItems({.Subtree = u"Picks", .Entries = {{kItem, u"West"}}}, u"Costs").substr(0, 2), "OK");
    Save();

    const fs::path folder = Db.Dir / "Subtrees";
    EXPECT_EQ(ObjectFileValues(folder / "1000_1000_List.tdat", "ISIISISS"), "20|Subtrees|2|1000|Picks|1001|Empty|End");
    // The eleven S stand for the word Captions and ten captions, of which the middle eight are
    // empty. Each entry is a kind word followed by an item number or a sum name, so South, picked
    // twice, is written twice.
    EXPECT_EQ(ObjectFileValues(folder / "1000_1000_1000.tdat", "I" + std::string(11, 'S') + "SISISSSISSS"),
              "20|Captions|First|||||||||Last|Items|4|Item|" + std::to_string(Item(u"South").Number()) +
                  "|Sum|A|Item|" + std::to_string(Item(u"South").Number()) + "|Sum|B|End");
    EXPECT_EQ(ObjectFileValues(folder / "1000_1001_List.tdat", "ISIISS"), "20|Subtrees|1|1000|Picks|End");

    const auto copy = Load();
    const TSubtree* picks = FindSubtree(*copy, u"Sales", u"Picks");
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(Entries(*picks), "I:South|S:A|I:South|S:B");
    EXPECT_EQ(picks->Number(), 1000);
    EXPECT_EQ(picks->Caption(0), u"First");
    EXPECT_EQ(picks->Caption(9), u"Last");
    ASSERT_NE(FindSubtree(*copy, u"Sales", u"Empty"), nullptr);
    EXPECT_EQ(FindSubtree(*copy, u"Sales", u"Empty")->Number(), 1001);
    ASSERT_NE(FindSubtree(*copy, u"Costs", u"Picks"), nullptr);
    EXPECT_EQ(Entries(*FindSubtree(*copy, u"Costs", u"Picks")), "I:West");
}

// What a subtree file names is looked up in the loaded tree: what it no longer holds is dropped,
// a kind of another name is skipped without a value, and a sum spelled otherwise still follows
// its renames.
TEST_F(SubtreeTest, ALoadTakesOnlyWhatTheTreeHolds) {
    // The first save writes the list file that names the subtree; without it the load would not
    // look for the object file that is replaced below.
    CreateSubtree(u"Picks");
    Save();
    const int32_t north = Item(u"North").Number();
    const int32_t west = Item(u"West").Number();
    // The count of 6 includes Thing, which has no value after it. Of the six, b matches the sum B
    // and keeps its spelling, and North stands in the tree. Gone names no sum, West is in the
    // dimension but not in the tree, and 99999 is no item, which leaves "S:b|I:North".
    test::WriteObjectFile(Db.Dir / "Subtrees" / "1000_1000_1000.tdat", [&](TFileWriter& writer) {
        writer.WriteString(u"Items");
        writer.WriteInteger(6);
        for (const char16_t* sum : {u"b", u"Gone"}) {
            writer.WriteString(u"Sum");
            writer.WriteString(sum);
        }
        writer.WriteString(u"Thing");
        for (int32_t number : {west, north, 99999}) {
            writer.WriteString(u"Item");
            writer.WriteInteger(number);
        }
        // A section of a later version is passed over by its name.
        writer.WriteString(u"Future");
        writer.WriteString(u"End");
    });
    auto copy = Load();
    TSubtree* picks = FindSubtree(*copy, u"Sales", u"Picks");
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(Entries(*picks), "S:b|I:North");
    // The entry reads "b" while the tree's sum is B, so the rename has to find its entries without
    // regard to case.
    auto rename = copy->Command({u"Dimension=Region", u"Tree=Sales", u"Sum=B", u"Name=Bravo"});
    test::RunTrees(copy->Dimensions(), &EditTreeSumDeclaration, *rename);
    EXPECT_EQ(Entries(*picks), "S:Bravo|I:North");
}

TEST_F(SubtreeTest, ADeletedSubtreeLosesItsFileAtTheNextSave) {
    CreateSubtree(u"First");
    CreateSubtree(u"Second");
    Save();
    const fs::path folder = Db.Dir / "Subtrees";
    ASSERT_TRUE(fs::exists(folder / "1000_1000_1001.tdat"));
    // Both names mean the same subtree, in different case, and it is counted once.
    EXPECT_EQ(RunAnswer(&DeleteSubtreeDeclaration, {u"Tree=Sales", u"Subtree=second,SECOND"}), "OK|Records=1");
    Save();
    EXPECT_FALSE(fs::exists(folder / "1000_1000_1001.tdat"));
    EXPECT_TRUE(fs::exists(folder / "1000_1000_1000.tdat"));
    const auto copy = Load();
    EXPECT_EQ(FindSubtree(*copy, u"Sales", u"Second"), nullptr);
    EXPECT_NE(FindSubtree(*copy, u"Sales", u"First"), nullptr);
}

// The database's text export writes each subtree beside its tree, named after the dimension, the
// tree and the subtree with their numbers.
TEST_F(SubtreeTest, TheTextExportWritesEverySubtree) {
    // The tree gives up the name Sales and the dimension takes it further down, so the expected
    // file name holds only if the export uses the current names and keeps dimension and tree
    // apart.
    Ok(&L::EditTree, {u"Tree=Sales", u"Name=All"});
    CreateSubtree(u"First", {}, u"All");
    CreateSubtree(u"Big Sums", {}, u"All");
    Item(u"North").AddAttribute(u"Code", u"N");
    ASSERT_EQ(SetItems({.Subtree = u"Big Sums", .Entries = {{kSum, u"B"}, {kItem, u"North"}}}, u"All").substr(0, 2),
              "OK");
    Region.SetName(u"Sales");
    const fs::path target = test::MakeTempDir("SubtreeText");
    auto save = Db.Command({u"DIRECTORY=" + Utf8ToStr(target.string())});
    ASSERT_TRUE(Db.Database->SaveText({Utf8ToStr(target.string())}, *save)) << Answer(*save);
    // Big Sums was created second, hence 1001, and its blank becomes an underscore in the file
    // name. Empty captions are written as [], while an empty attribute column has no brackets.
    EXPECT_EQ(ReadBytes(target / "Subtrees" / "1000#Sales_1000#All_1001#Big_Sums.txt"),
              "\xEF\xBB\xBF"
              "Kind\tItem\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\tCaption9\t"
              "Caption10\tAttribute\r\n"
              "[SUM]\t[B]\t[Bee]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\r\n"
              "[ITEM]\t[North]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Code].[N]\r\n");
    EXPECT_TRUE(fs::exists(target / "Subtrees" / "1000#Sales_1000#All_1000#First.txt"));
    fs::remove_all(target);
}

TEST_F(SubtreeTest, ExportWritesTheColumnsAsAsked) {
    // The quote inside the value is there for the quoted case, where it must be doubled: N"1 is
    // written as N""1.
    Item(u"North").AddAttribute(u"Code", u"N\"1");
    Item(u"North").SetCaption(0, u"Nord");
    Picks({{kSum, u"B"}, {kItem, u"North"}, {kItem, u"East"}});
    fs::create_directories(Files());
    struct TCase {
        TSubtreeExportOptions Options;
        std::string Answer;
        std::string File;
    };
    // The first case shows the defaults: brackets, tabs, a header and all ten captions. In the
    // second, leaving out captions also shortens the header, and with Quoted even empty fields get
    // quotes. In the third, MaxRecords = 2 cuts the three entries to two, and Records counts what
    // was written.
    const TCase cases[] = {
        {{.File = u"all.txt"},
         "OK|Records=3",
         "\xEF\xBB\xBF"
         "Kind\tItem\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\tCaption9\t"
         "Caption10\tAttribute\r\n"
         "[SUM]\t[B]\t[Bee]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\r\n"
         "[ITEM]\t[North]\t[Nord]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Code].[N\"1]\r\n"
         "[ITEM]\t[East]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\r\n"},
        {{.File = u"some.txt",
          .Brackets = false,
          .Captions = {true, false, false, false, false, false, false, false, false, false},
          .FieldSeparator = u';',
          .Quoted = true},
         "OK|Records=3",
         "\xEF\xBB\xBF"
         "\"Kind\";\"Item\";\"Caption1\";\"Attribute\"\r\n"
         "\"SUM\";\"B\";\"Bee\";\"\"\r\n"
         "\"ITEM\";\"North\";\"Nord\";\"[Code].[N\"\"1]\"\r\n"
         "\"ITEM\";\"East\";\"\";\"\"\r\n"},
        {{.File = u"first.txt",
          .Attribute = false,
          .Captions = {false, false, false, false, false, false, false, false, false, false},
          .Header = false,
          .MaxRecords = 2},
         "OK|Records=2",
         "\xEF\xBB\xBF[SUM]\t[B]\r\n[ITEM]\t[North]\r\n"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Export(c.Options), c.Answer) << StrToUtf8(c.Options.File);
        EXPECT_EQ(ReadBytes(Files() / StrToUtf8(c.Options.File)), c.File) << StrToUtf8(c.Options.File);
    }
}

TEST_F(SubtreeTest, ImportReadsTheRowsAsTheOptionsSay) {
    CreateSubtree(u"Picks");
    // The header, the blank line and the "skip me" line must not become entries, which leaves four
    // rows. The kinds and names vary in case and brackets to show that neither matters for
    // matching.
    WriteText("rows.txt", "Kind\tItem\r\n[sum]\tb\r\n\r\n[ITEM]\t[north]\r\nskip me\tA\r\nSUM\tA\r\nItem\tEast\r\n");
    WriteText("names.txt", "North\nEast\n");
    WriteText("words.txt", "S;A\nI;South\n");
    WriteText("header.txt", "Kind\tItem\n");
    WriteText("bad.txt", "Sum\tA\nItem\tWest\nItem\tNobody\nSum\tNope\nThing\tA\n");
    WriteText("reserved.txt", "Item\tNo=rth\n");
    struct TCase {
        const char* Title;
        TSubtreeImportOptions Options;
        std::string Answer;
        std::string Entries;
    };
    const TCase cases[] = {
        {"kinds in brackets and any case, sums as the tree spells them, items by name",
         {.File = u"rows.txt", .Headers = 1, .Item = 1, .Kind = 0, .Skip = u"SKIP"},
         "OK|Records=4|Errors=0",
         "S:B|I:North|S:A|I:East"},
        {"Contains keeps the lines that hold it",
         {.File = u"rows.txt", .Contains = u"&#83;um", .Headers = 1, .Item = 1, .Kind = 0},
         "OK|Records=2|Errors=0",
         "S:B|S:A"},
        {"MaxRecords counts the lines after the headers",
         {.File = u"rows.txt", .Headers = 1, .Item = 1, .Kind = 0, .MaxRecords = 2},
         "OK|Records=1|Errors=0",
         "S:B"},
        {"the word ITEM in place of a kind column",
         {.File = u"names.txt", .Item = 0, .Kind = kColumnItem},
         "OK|Records=2|Errors=0",
         "I:North|I:East"},
        {"kind words of the caller's choice",
         {.File = u"words.txt", .FieldSeparator = u';', .Item = 1, .ItemText = u"I", .Kind = 0, .SumText = u"s"},
         "OK|Records=2|Errors=0",
         "S:A|I:South"},
        {"a header alone empties the subtree",
         {.File = u"header.txt", .Headers = 1, .Item = 1, .Kind = 0},
         "OK|Records=0|Errors=0",
         ""},
        {"every refused row counts, the last one answers",
         {.File = u"bad.txt", .IgnoreErrors = true, .Item = 1, .Kind = 0},
         "OK|Error: Invalid tree kind.|TreeKind=THING|Records=1|Errors=4",
         "S:A"},
        {"the first refused row ends the import with its line",
         {.File = u"bad.txt", .Item = 1, .Kind = 0},
         "Error: Item not in tree.|Item=West|Line=2||Item->West",
         "S:A"},
        {"a row refused for a missing item",
         {.File = u"bad.txt", .Headers = 2, .Item = 1, .Kind = 0},
         "Error: Item not found.|Item=Nobody|Line=3||Item->Nobody",
         "S:A"},
        {"a row refused for a missing sum",
         {.File = u"bad.txt", .Headers = 3, .Item = 1, .Kind = 0},
         "Error: Sum not in tree.|Sum=Nope|Line=4||Sum->Nope",
         "S:A"},
        {"a reserved character without Adjust",
         {.File = u"reserved.txt", .Adjust = false, .Item = 1, .Kind = 0},
         "Error: Char is reserved: = [ ]|Item=No=rth",
         "S:A"},
    };
    // The cases run on the same subtree, so their order matters. A failing case must list the
    // entries its predecessor left: here S:A, from the import of bad.txt with IgnoreErrors. The
    // last check in the loop catches a case whose expected entries no longer fit after cases were
    // added or moved.
    for (const TCase& c : cases) {
        const std::string before = Entries(Subtree(u"Picks"));
        const std::string answer = Import(c.Options);
        EXPECT_EQ(answer, c.Answer) << c.Title;
        // A failed import leaves the entries of before.
        EXPECT_EQ(Entries(Subtree(u"Picks")), answer.starts_with("OK") ? c.Entries : before) << c.Title;
        if (!answer.starts_with("OK")) {
            EXPECT_EQ(before, c.Entries) << c.Title;
        }
    }
}

// With EditSums and only some caption columns, the sums get exactly those captions; their
// attributes are not an import's to change. An attribute that does not parse names its row.
TEST_F(SubtreeTest, ImportEditsOnlyTheCaptionsOfItsColumns) {
    CreateSubtree(u"Picks");
    TTreeSum& b = *Tree(u"Sales").FindSum(u"B");
    TTreeSum& a = *Tree(u"Sales").FindSum(u"A");
    b.SetCaption(2, u"Old");
    a.SetCaption(2, u"Old");
    a.AddAttribute(u"Kept", u"Yes");
    // The second row stops after the name. For a caption column that is mapped, a missing field
    // counts as empty, so A's third caption goes from Old to empty.
    WriteText("sums.txt", "Sum\tB\tNew\t[Kept].[No]\nSum\tA\n");
    TSubtreeImportOptions options{.File = u"sums.txt", .Attribute = 3, .EditSums = true, .Item = 1, .Kind = 0};
    // The index is the caption and the value is the file column: the third caption is read from
    // the third column. Captions without a column are left alone, so B keeps Bee as its first.
    options.Captions[2] = 2;
    EXPECT_EQ(Import(options), "OK|Records=2|Errors=0");
    EXPECT_EQ(b.Caption(0), u"Bee");
    EXPECT_EQ(b.Caption(2), u"New");
    EXPECT_EQ(a.Caption(2), u"");
    EXPECT_EQ(AttributeArrayToText(a.Attributes()), u"[Kept].[Yes]");

    WriteText("items.txt", "Item\tNorth\tNord\t[Size].[L]\nItem\tSouth\tSud\t[a].[b].[c]\n");
    TSubtreeImportOptions items{.File = u"items.txt", .Attribute = 3, .EditItems = true, .Item = 1, .Kind = 0};
    items.Captions[0] = 2;
    EXPECT_EQ(Import(items), "Error: Invalid attribute.|Line=2||Item->South->Sud->[a].[b].[c]");
    EXPECT_EQ(Item(u"North").Caption(0), u"");
    EXPECT_EQ(Entries(Subtree(u"Picks")), "S:B|S:A");
}

// The files of the export and the import stay in the database's file area, also through links.
TEST_F(SubtreeTest, AFileOutsideTheAreaIsRefused) {
    CreateSubtree(u"Picks");
    const fs::path outside = test::MakeTempDir("SubtreeOutside");
    std::ofstream(outside / "rows.txt") << "Item\tNorth\n";
    fs::create_directories(Files());
    // The link lies inside the file area but leads out of it, so a check of the path's text alone
    // would let it through. The target folder and rows.txt really exist, which means the refusal
    // cannot come from a missing file.
    fs::create_directory_symlink(outside, Files() / "out");
    EXPECT_EQ(Export({.File = u"out/picks.txt"}), "Error: File not found.|File=out/picks.txt");
    EXPECT_FALSE(fs::exists(outside / "picks.txt"));
    EXPECT_EQ(Import({.File = u"out/rows.txt", .Item = 1, .Kind = 0}), "Error: File not found.|File=out/rows.txt");
    // A path that climbs with ".." gets a message of its own, unlike the link, which is answered
    // as a file not found.
    EXPECT_EQ(Import({.File = u"<Database>/../rows.txt", .Item = 1, .Kind = 0}).substr(0, 36),
              "Error: Directory up (..) not allowed");
    EXPECT_EQ(Import({.File = TString(), .Item = 1, .Kind = 0}), "Error: File is empty.");
    fs::remove_all(outside);
}

}  // namespace
}  // namespace molvex
