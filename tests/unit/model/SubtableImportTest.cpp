// The text files of a subtable: what "Export Subtable" writes, byte for byte, and that "Import
// Subtable" reads it back into the same source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "api/commands/Table/TableRuns.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableExport.h"
#include "model/subtables/SubtableImport.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Answer;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Region with the tree Geo: Europe > North, South; East in no tree. The table Sales is keyed by
// Region; its subtable S1 holds North, South (Caption1 with a quote, an attribute) and the sum
// Europe (Caption1 Old Europe).
class SubtableImportTest : public test::TreeTest {
protected:
    SubtableImportTest() : TreeTest("SubtableImportTest") {
        AddItems({u"North", u"South", u"East"});
        CreateTree({u"Tree=Geo"});
        CreateSum(u"Geo", u"Top", u"Europe", {u"Caption1=Old Europe"});
        CreateItems(u"Geo", u"Europe", u"North,South");
        Item(u"South").SetCaption(0, u"Say \"hi\"");
        Item(u"South").AddAttribute(u"Code", u"S");
        auto command = Db.Command({u"Table=Sales", u"Dimension=Region", u"Double=Amount"});
        RunCreateTable(*Db.Database, *command);
        Sales = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Sales"));
        EXPECT_NE(Sales, nullptr) << Answer(*command);
        EXPECT_EQ(SetItems(u"S1", {{TSelectionKind::skItem, u"[Region].[South]"},
                                   {TSelectionKind::skSum, u"[Region].[Geo].[Europe]"},
                                   {TSelectionKind::skItem, u"[Region].[North]"}}),
                  "OK|Records=3|Errors=0");
    }

    fs::path Files() const { return Db.Dir / "Files"; }
    TSubtable* Find(const char16_t* name) const { return Sales->Subtables().FindSubtable(name); }

    std::string SetItems(const char16_t* name, std::vector<TSelectionEntry> entries) {
        auto command = Db.Command({});
        Sales->Subtables().SetSubtableItems({.Subtable = name, .Create = true, .Entries = std::move(entries)},
                                            *command);
        return Answer(*command);
    }
    std::string Export(const TSubtableExportOptions& options) {
        auto command = Db.Command({});
        TSubtableExport(*Find(u"S1"), options).Export(*command);
        return Answer(*command);
    }
    std::string Import(const char16_t* name, const TSubtableImportOptions& options) {
        auto command = Db.Command({});
        TSubtableImport(*Find(name), options).ImportFile(*command);
        return Answer(*command);
    }
    // Items as I:<dimension>.<item>, sums as S:<dimension>.<tree number>.<sum>, then the filter count.
    static std::string Source(const TSubtable& subtable) {
        std::string out;
        for (const TItem* item : subtable.SourceItems())
            out += "I:" + StrToUtf8(item->Dimension()->Name()) + "." + StrToUtf8(item->Name()) + "|";
        for (const TSourceDimensionTreeSum& sum : subtable.SourceSums())
            out += "S:" + StrToUtf8(sum.Dimension->Name()) + "." + std::to_string(sum.Tree) + "." + StrToUtf8(sum.Sum) +
                   "|";
        return out + std::to_string(subtable.Filters().ItemsCount());
    }

    TTable* Sales = nullptr;
};

// Items come first in their order, then the sums; the reference is written as it stands, never
// bracketed again or quoted, while Quoted doubles a quote inside a caption.
TEST_F(SubtableImportTest, ExportWritesItemsThenSumsAsAsked) {
    fs::create_directories(Files());
    const std::string empty9 = "\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]";
    struct TCase {
        TSubtableExportOptions Options;
        std::string Answer;
        std::string File;
    };
    const TCase cases[] = {
        {{.File = u"all.txt"},
         "OK|Records=3",
         "\xEF\xBB\xBF"
         "Kind\tItem\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\tCaption9\t"
         "Caption10\tAttribute\r\n"
         "[ITEM]\t[Region].[North]\t[]" +
             empty9 +
             "\t\r\n"
             "[ITEM]\t[Region].[South]\t[Say \"hi\"]" +
             empty9 +
             "\t[Code].[S]\r\n"
             "[SUM]\t[Region].[Geo].[Europe]\t[Old Europe]" +
             empty9 + "\t\r\n"},
        {{.File = u"quoted.txt",
          .Attribute = false,
          .Brackets = false,
          .Captions = {true, false, false, false, false, false, false, false, false, false},
          .FieldSeparator = u';',
          .Quoted = true},
         "OK|Records=3",
         "\xEF\xBB\xBF"
         "\"Kind\";\"Item\";\"Caption1\"\r\n"
         "\"ITEM\";[Region].[North];\"\"\r\n"
         "\"ITEM\";[Region].[South];\"Say \"\"hi\"\"\"\r\n"
         "\"SUM\";[Region].[Geo].[Europe];\"Old Europe\"\r\n"},
        {{.File = u"first.txt", .Attribute = false, .Captions = {}, .MaxRecords = 1},
         "OK|Records=1",
         "\xEF\xBB\xBF"
         "Kind\tItem\r\n[ITEM]\t[Region].[North]\r\n"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Export(c.Options), c.Answer) << StrToUtf8(c.Options.File);
        EXPECT_EQ(ReadBytes(Files() / StrToUtf8(c.Options.File)), c.File) << StrToUtf8(c.Options.File);
    }
}

// The columns of the default export, mapped one to one, give the same source and, with
// EditItems, the same captions and attributes.
TEST_F(SubtableImportTest, TheDefaultExportReadsBackIntoTheSameSource) {
    fs::create_directories(Files());
    ASSERT_EQ(Export({.File = u"all.txt"}), "OK|Records=3");
    ASSERT_EQ(SetItems(u"S2", {{TSelectionKind::skItem, u"[Region].[East]"}}), "OK|Records=1|Errors=0");
    Item(u"South").SetCaption(0, u"changed");
    TSubtableImportOptions options{
        .File = u"all.txt", .Adjust = false, .Attribute = 12, .EditItems = true, .Headers = 1, .Item = 1, .Kind = 0};
    for (size_t c = 0; c < options.Captions.size(); ++c) options.Captions[c] = static_cast<int32_t>(2 + c);
    EXPECT_EQ(Import(u"S2", options), "OK|Records=3|Errors=0");
    EXPECT_EQ(Source(*Find(u"S2")), Source(*Find(u"S1")));
    EXPECT_EQ(Source(*Find(u"S2")), "I:Region.North|I:Region.South|S:Region.1000.Europe|2");
    EXPECT_EQ(StrToUtf8(Item(u"South").Caption(0)), "Say \"hi\"");
    EXPECT_EQ(Item(u"South").AttributeCount(), 1u);
}

// A failing row or file leaves the source and the filters as they were; the captions that rows
// before it edited keep their edits.
TEST_F(SubtableImportTest, AFailingImportLeavesTheSourceAndKeepsEarlierCaptionEdits) {
    fs::create_directories(Files());
    std::ofstream(Files() / "bad.txt", std::ios::binary) << "Item\t[Region].[East]\tEastern\nItem\t[Region].[West]\n";
    const std::string before = Source(*Find(u"S1"));
    TSubtableImportOptions options{.File = u"bad.txt", .Adjust = false, .EditItems = true, .Item = 1, .Kind = 0};
    options.Captions[0] = 2;
    EXPECT_EQ(Import(u"S1", options), "Error: Item not found.|Dimension=Region|Item=West");
    EXPECT_EQ(Source(*Find(u"S1")), before);
    EXPECT_EQ(StrToUtf8(Item(u"East").Caption(0)), "Eastern");
    Item(u"East").SetCaption(0, u"");
    options.File = u"missing.txt";
    EXPECT_EQ(Import(u"S1", options), "Error: File not found.|File=missing.txt");
    EXPECT_EQ(Source(*Find(u"S1")), before);
    options.File = u"bad.txt";
    options.IgnoreErrors = true;
    EXPECT_EQ(Import(u"S1", options), "OK|Error: Item not found.|Dimension=Region|Item=West|Records=1|Errors=1");
    EXPECT_EQ(Source(*Find(u"S1")), "I:Region.East|1");
    EXPECT_EQ(StrToUtf8(Item(u"East").Caption(0)), "Eastern");
}

}  // namespace
}  // namespace molvex
