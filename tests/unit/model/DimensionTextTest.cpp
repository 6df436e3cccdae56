#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "command/UtilImportExport.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionExport.h"
#include "model/dimensions/DimensionImport.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"

namespace molvex::test {
namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";
// The captions of a default export's header: Caption1 to Caption10, tab-separated.
const std::string kCaptionHeader =
    "Caption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\tCaption9\tCaption10";

// The output lines joined by "|", then " / " and the statistic lines when there are any.
std::string Answer(const TDataCommand& command) {
    std::string answer = StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
    if (!command.Statistic().Empty())
        answer += " / " + StrToUtf8(StrJoin(command.Statistic().Lines(), u"|", false, false, false));
    return answer;
}

// The columns of a file laid out as the default export writes it: the name, ten captions, the
// attributes.
TDimensionImportOptions ExportLayout(std::string file) {
    TDimensionImportOptions options;
    options.File = Utf8ToStr(file);
    options.Item = 0;
    for (size_t c = 0; c < 10; ++c) options.Captions[c] = static_cast<int32_t>(c) + 1;
    options.Attribute = 11;
    options.Headers = 1;
    return options;
}

class DimensionTextTest : public ::testing::Test {
protected:
    DimensionTextTest() : Db("DimensionTextTest"), Region(Db.AddDimension(u"Region")) {
        fs::create_directories(Area());
    }

    fs::path Area() const { return Db.Dir / "Files"; }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        fs::create_directories((Area() / name).parent_path());
        std::ofstream(Area() / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Area() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TItem& AddItem(TDimension& dimension, const char16_t* name, TCaptionArray captions = {},
                   TAttributeArray attributes = {}) {
        TItem& item = dimension.Items().NewItem(name);
        item.SetCaptions(captions);
        item.ReplaceAttributes(attributes);
        return item;
    }
    // North (captions Nord and N, Size L and Color Blue) and South.
    void AddRegions() {
        AddItem(Region, u"North", {u"Nord", u"N"}, {{u"Size", u"L"}, {u"Color", u"Blue"}});
        AddItem(Region, u"South");
    }

    std::string Export(const TDimensionExportOptions& options, const char16_t* dimension = u"Region",
                       TUser* user = nullptr) {
        auto command = Db.Command({u"Dimension=" + TString(dimension)}, {}, user);
        Db.Dimensions().ExportDimension(options, *command);
        return Answer(*command);
    }
    std::string Import(const TDimensionImportOptions& options, const char16_t* dimension = u"Region",
                       TUser* user = nullptr) {
        auto command = Db.Command({u"Dimension=" + TString(dimension)}, {}, user);
        Db.Dimensions().ImportDimension(options, *command);
        return Answer(*command);
    }
    // One line of the file: the tab-separated fields of a row.
    std::string Import(const std::string& lines, TDimensionImportOptions options,
                       const char16_t* dimension = u"Region") {
        WriteFile("import.txt", lines);
        options.File = u"import.txt";
        return Import(options, dimension);
    }

    // Every item in number order: number, name, the captions given, attributes.
    static std::string Items(const TDimension& dimension) {
        std::string out;
        const TItemList& items = dimension.Items();
        for (size_t i = 0; i < items.Count(); ++i) {
            const TItem& item = items.Item(i);
            std::string row = std::to_string(item.Number()) + ":" + StrToUtf8(item.Name());
            for (size_t c = 0; c < 10; ++c)
                if (!item.Caption(c).empty()) row += ":c" + std::to_string(c + 1) + "=" + StrToUtf8(item.Caption(c));
            if (!item.Attributes().empty()) row += ":" + StrToUtf8(AttributeArrayToText(item.Attributes()));
            out += (out.empty() ? "" : "|") + row;
        }
        return out;
    }
    static TDimensionImportOptions Columns(int32_t item, int32_t caption1 = -1, int32_t attribute = -1) {
        TDimensionImportOptions options;
        options.Item = item;
        options.Captions[0] = caption1;
        options.Attribute = attribute;
        return options;
    }

    TModelDatabase Db;
    TDimension& Region;
};

TEST_F(DimensionTextTest, ExportWithDefaultsWritesBomHeaderBracketsAndCrLf) {
    AddRegions();
    TDimensionExportOptions options;
    options.File = u"region.txt";
    EXPECT_EQ(Export(options), "OK / Records=2");
    EXPECT_EQ(ReadFile("region.txt"),
              kBom + "Item\t" + kCaptionHeader + "\tAttribute\r\n" +
                  "[North]\t[Nord]\t[N]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Size].[L],[Color].[Blue]\r\n"
                  "[South]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\r\n");
}

TEST_F(DimensionTextTest, ExportedFileImportedIntoAnEmptyDimensionGivesTheSameItems) {
    AddRegions();
    AddItem(Region, u"East", {u"Ost"}, {{u"Size", u"S"}});
    TDimensionExportOptions options;
    options.File = u"<Files>/region.txt";
    ASSERT_EQ(Export(options), "OK / Records=3");
    TDimension& copy = Db.AddDimension(u"Copy");
    EXPECT_EQ(Import(ExportLayout("region.txt"), u"Copy"),
              "OK / region.txt: New=3|region.txt: Records=3|region.txt: Errors=0");
    EXPECT_EQ(Items(copy), Items(Region));
}

TEST_F(DimensionTextTest, ExportStartsAtStartRecordStopsAfterMaxRecordsAndQuotes) {
    for (const char16_t* name : {u"A", u"B", u"C\"D", u"E", u"F"}) AddItem(Region, name);
    TDimensionExportOptions options;
    options.File = u"part.txt";
    options.StartRecord = 3;
    options.MaxRecords = 2;
    options.Quoted = true;
    options.Header = false;
    options.Captions.fill(false);
    options.Attribute = false;
    EXPECT_EQ(Export(options), "OK / Records=2");
    EXPECT_EQ(ReadFile("part.txt"), kBom + "\"[C\"\"D]\"\r\n\"[E]\"\r\n");
}

TEST_F(DimensionTextTest, ImportWithHeadersAndMaxRecordsTakesTheLinesBetween) {
    TDimensionImportOptions options = Columns(0);
    options.Headers = 1;
    options.MaxRecords = 2;
    EXPECT_EQ(Import("Item\nA\nB\nC\nD\n", options),
              "OK / import.txt: New=2|import.txt: Records=2|import.txt: Errors=0");
    EXPECT_EQ(Items(Region), "1000:A|1001:B");
}

TEST_F(DimensionTextTest, ImportUpdatesExistingItemsOnlyInTheColumnsGiven) {
    AddRegions();
    // Caption 2 and the attributes of North stay; the blank line and the bracketed name are read
    // as the file means them.
    EXPECT_EQ(Import("[North]\tNorden\n \t \n[West]\tWesten\n", Columns(0, 1)),
              "OK / import.txt: New=1|import.txt: Records=2|import.txt: Errors=0");
    EXPECT_EQ(Items(Region), "1000:North:c1=Norden:c2=N:[Size].[L],[Color].[Blue]|1001:South|1002:West:c1=Westen");
    EXPECT_EQ(Import("South\t\t[Size].[M]\n", Columns(0, -1, 2)),
              "OK / import.txt: New=0|import.txt: Records=1|import.txt: Errors=0");
    EXPECT_EQ(Items(Region).substr(Items(Region).find("|1001")), "|1001:South:[Size].[M]|1002:West:c1=Westen");
}

TEST_F(DimensionTextTest, ImportContainsAndSkipFilterTheLines) {
    TDimensionImportOptions options = Columns(1);
    // A character reference stands for the tab, which a request could not carry.
    options.Contains = u"&#9;";
    options.Skip = u"old";
    EXPECT_EQ(Import("A\n1\tB\n2\tOLD C\n", options),
              "OK / import.txt: New=1|import.txt: Records=1|import.txt: Errors=0");
    EXPECT_EQ(Items(Region), "1000:B");
}

// Each failing line names the file, its number and shows the line with its tabs as "->"; a
// caption's refusal names the caption alone.
TEST_F(DimensionTextTest, ImportLineErrorsNameFileAndLine) {
    AddRegions();
    struct TCase {
        const char* Lines;
        TDimensionImportOptions Options;
        const char16_t* Dimension;
        const char* Answer;
    } cases[] = {
        {"1\tNorth=1\n", Columns(1), u"Region",
         "Error: Char is reserved: = [ ]|Item=North=1|File=import.txt|Line=1||1->North=1"},
        {"1\tSouth\n2\t\n", Columns(1), u"Region", "Error: Empty Item.|File=import.txt|Line=2||2->"},
        {"North\tA=B\n", Columns(0, 1), u"Region", "Error: Char is reserved: = [ ]|Caption=A=B"},
        {"Far\n", Columns(0), u"Day",
         "Error: Item not found in fixed dimension.|Dimension=Day|Item=Far|File=import.txt|Line=1||Far"},
    };
    cases[0].Options.Adjust = false;
    cases[2].Options.Adjust = false;
    for (const TCase& c : cases) EXPECT_EQ(Import(c.Lines, c.Options, c.Dimension), c.Answer) << c.Lines;

    TDimensionImportOptions noCreate = Columns(0);
    noCreate.CreateItems = false;
    EXPECT_EQ(Import("North\nFar\n", noCreate),
              "Error: Item not found.|Dimension=Region|Item=Far|File=import.txt|Line=2||Far");
    EXPECT_EQ(Items(Region), "1000:North:c1=Nord:c2=N:[Size].[L],[Color].[Blue]|1001:South");
}

TEST_F(DimensionTextTest, ImportWithAdjustCleansReservedCharacters) {
    EXPECT_EQ(Import("[North=1]\t[a[b]]\n", Columns(0, 1)),
              "OK / import.txt: New=1|import.txt: Records=1|import.txt: Errors=0");
    EXPECT_EQ(Items(Region), "1000:North1:c1=a(b)");
}

// A row's name is guessed from its field before the row is read, and the guess's hash is taken
// only where it is the name: an adjusted name, a repeated one after a row passed over or refused,
// and empty captions in every form still find and make the right items, in a dimension that has
// items and in one cleared.
TEST_F(DimensionTextTest, ImportFindsNamesThatDifferFromTheirFieldsAndKeepsEmptyCaptionsEmpty) {
    AddRegions();
    const std::string lines =
        "[x=1]\t[]\n"
        "skip me\t[a]\n"
        "[x1]\t[ ]\n"
        "North\t\n"
        "[]\t[b]\n"
        "X1\t[c=d]\n"
        "[[y]]\t[e]\n"
        "[(y)]\t[f]\n";
    TDimensionImportOptions options = Columns(0, 1);
    options.Skip = u"skip";
    options.EmptyItem = u"empty";
    EXPECT_EQ(Import(lines, options), "OK / import.txt: New=3|import.txt: Records=7|import.txt: Errors=0");
    EXPECT_EQ(Items(Region),
              "1000:North:c2=N:[Size].[L],[Color].[Blue]|1001:South|1002:x1:c1=cd|1003:empty:c1=b|1004:(y):c1=f");
    EXPECT_EQ(Region.Items().FindItem(u"X1"), &Region.Items().Item(2));
    EXPECT_EQ(Region.Items().FindItem(u"(Y)"), &Region.Items().Item(4));

    options.Clear = true;
    options.Adjust = false;
    options.IgnoreErrors = true;
    EXPECT_EQ(Import("a\t[]\n[b=]\t\nA\tx\nb\t[ ]\n", options),
              "OK / import.txt: New=2|import.txt: Records=3|import.txt: Errors=1");
    EXPECT_EQ(Items(Region), "1000:a:c1=x|1001:b");
    EXPECT_EQ(Region.Items().FindItem(u"B"), &Region.Items().Item(1));
    EXPECT_EQ(Region.Items().FindItem(u"North"), nullptr);
}

TEST_F(DimensionTextTest, ImportIntoAFixedDimensionChangesTheCaptionsOfItsItems) {
    TDimension& day = *Db.Dimensions().DayDimension();
    const TString name = day.Items().Item(0).Name();
    EXPECT_EQ(Import(StrToUtf8(name) + "\tFirst day\n", Columns(0, 1), u"Day"),
              "OK / import.txt: New=0|import.txt: Records=1|import.txt: Errors=0");
    EXPECT_EQ(day.Items().Item(0).Caption(0), u"First day");
}

// The lines before the failing one changed items, made new ones and (with Clear) would have
// emptied the dimension: none of it shows afterwards.
TEST_F(DimensionTextTest, FailingImportLeavesTheDimensionAsItWas) {
    AddRegions();
    Region.Trees().CreateTree(*Db.Command({u"Dimension=Region", u"Tree=All", u"AddNewItems=True"}), true);
    const std::string before = Items(Region);
    for (bool clear : {false, true}) {
        TDimensionImportOptions options = Columns(0, 1, 2);
        options.Clear = clear;
        options.CreateItems = true;
        options.Adjust = false;
        EXPECT_EQ(Import("North\tChanged\t[Size].[XL]\nNew\tMade\n=\n", options).substr(0, 31),
                  "Error: Char is reserved: = [ ]|")
            << clear;
        EXPECT_EQ(Items(Region), before) << clear;
        EXPECT_EQ(Region.Items().FindItem(u"New"), nullptr);
        EXPECT_EQ(Region.Trees().At(0).Items(), 0);
    }
}

// The bound on a line of the text imports holds here as in every import that reads lines; the
// import is all or nothing, so a line too long leaves the dimension as it was.
TEST_F(DimensionTextTest, ALineTooLongFailsTheImport) {
    auto host = std::make_shared<test::TFakeHost>();
    host->Facts.DataServiceMaxLineLength = 8;
    const test::THostScope scope(host);
    TDimensionImportOptions options = Columns(0, 1);
    options.CreateItems = true;
    options.IgnoreErrors = true;
    EXPECT_EQ(Import("North\tN\nSouthern\nSouthwest\nWest\n", options),
              "Error: Line too long.|File=import.txt|Line=3|Length=9");
    EXPECT_EQ(Items(Region), "");
}

TEST_F(DimensionTextTest, ImportWithClearReplacesEveryItemAndTheTreesThatTakeNewItemsGetThem) {
    AddRegions();
    auto command = Db.Command({u"Dimension=Region", u"Tree=All", u"AddNewItems=True"});
    TTree* tree = Region.Trees().CreateTree(*command, true);
    ASSERT_NE(tree, nullptr) << Answer(*command);
    TDimensionImportOptions options = Columns(0);
    options.Clear = true;
    EXPECT_EQ(Import("West\nEast\n", options), "OK / import.txt: New=2|import.txt: Records=2|import.txt: Errors=0");
    EXPECT_EQ(Items(Region), "1000:West|1001:East");
    EXPECT_EQ(tree->Items(), 2);
    EXPECT_NE(tree->Top().FindTreeItem(*Region.Items().FindItem(u"East")), nullptr);
    EXPECT_EQ(Region.Items().FindItem(u"east")->Number(), 1001);

    TDimensionImportOptions fixed = Columns(0);
    fixed.Clear = true;
    EXPECT_EQ(Import("x\n", fixed, u"Day"), "Error: Fixed.|Dimension=Day");
}

// With IgnoreErrors the bad lines are counted and left out, and the answer is "OK" alone.
TEST_F(DimensionTextTest, WildcardImportCountsEachFilesOwnLines) {
    WriteFile("items1.txt", "A\n=\nB\n");
    WriteFile("items2.txt", "C\nA\n");
    WriteFile("other.txt", "X\n");
    WriteFile("sub/items3.txt", "Y\n");
    TDimensionImportOptions options = Columns(0);
    options.File = u"items*.txt";
    options.IgnoreErrors = true;
    options.Adjust = false;
    EXPECT_EQ(Import(options),
              "OK / items1.txt: New=2|items1.txt: Records=2|items1.txt: Errors=1|items2.txt: New=1|items2.txt: "
              "Records=2|items2.txt: Errors=0");
    EXPECT_EQ(Items(Region), "1000:A|1001:B|1002:C");

    options.File = u"sub/items?.txt";
    EXPECT_EQ(Import(options), "OK / items3.txt: New=1|items3.txt: Records=1|items3.txt: Errors=0");
    options.File = u"none*.txt";
    EXPECT_EQ(Import(options), "Error: File not found.|File=none*.txt");
    options.IgnoreErrors = false;
    options.File = u"items*.txt";
    EXPECT_EQ(Import(options), "Error: Char is reserved: = [ ]|Item==|File=items1.txt|Line=2||=");
}

// Rows are read some at a time: a row many batches in still names its own line, a name that
// comes again later edits the item its first row made, and the items made go into both name
// indexes, found by name in any case and listed in name order.
TEST_F(DimensionTextTest, LargeImportsKeepLineNumbersRepeatsAndNameIndexes) {
    AddRegions();
    std::string lines;
    for (int i = 0; i < 150; ++i)
        lines += "Item " + std::to_string((i * 37) % 100) + "\tcaption " + std::to_string(i) + "\n";
    lines += "north\tNorden\n";
    EXPECT_EQ(Import(lines, Columns(0, 1)), "OK / import.txt: New=100|import.txt: Records=151|import.txt: Errors=0");
    const TItemList& items = Region.Items();
    ASSERT_EQ(items.Count(), 102u);
    EXPECT_EQ(items.FindItem(u"ITEM 37")->Caption(0), u"caption 101");  // rows 1 and 101 name it
    EXPECT_EQ(items.FindItem(u" item 0")->Number(), 1002);
    EXPECT_EQ(items.FindItem(u"NORTH")->Caption(0), u"Norden");
    ASSERT_EQ(items.Names().Count(), items.Count());
    for (size_t i = 1; i < items.Names().Count(); ++i)
        ASSERT_LT(StrCompareKey(items.Names()[i - 1]->Name(), items.Names()[i]->Name()), 0) << i;

    std::string bad;
    for (int i = 0; i < 99; ++i) bad += "More " + std::to_string(i) + "\n";
    bad += "Bad=\n";
    TDimensionImportOptions options = Columns(0);
    options.Adjust = false;
    EXPECT_EQ(Import(bad, options), "Error: Char is reserved: = [ ]|Item=Bad=|File=import.txt|Line=100||Bad=");
    EXPECT_EQ(items.FindItem(u"More 1"), nullptr);
    options.IgnoreErrors = true;
    options.Headers = 40;
    options.MaxRecords = 50;
    EXPECT_EQ(Import(bad, options), "OK / import.txt: New=50|import.txt: Records=50|import.txt: Errors=0");
    EXPECT_NE(items.FindItem(u"More 40"), nullptr);
    EXPECT_NE(items.FindItem(u"More 89"), nullptr);
    EXPECT_EQ(items.FindItem(u"More 90"), nullptr);
}

// Items made in name order into a dimension that holds no other item are indexed by name as they
// stand; any other way they are sorted among the names there are.
TEST_F(DimensionTextTest, NewItemsTakeTheirPlacesInTheNameIndex) {
    const struct {
        const char* Present;
        const char* Lines;
        bool Clear;
        const char* Names;
    } cases[] = {
        {"", "a\nB\nc\n", false, "a|B|c"}, {"", "b\na\nc\n", false, "a|b|c"}, {"", "a\nc\nB\n", false, "a|B|c"},
        {"", "a\nb\nA\n", false, "a|b"},   {"m", "a\nz\n", false, "a|m|z"},   {"m", "a\nz\n", true, "a|z"},
        {"m", "z\nm\n", true, "m|z"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const TString name = u"D" + IntToStr(++number);
        TDimension& dimension = Db.AddDimension(name);
        if (*c.Present) AddItem(dimension, Utf8ToStr(c.Present).c_str());
        TDimensionImportOptions options = Columns(0);
        options.Clear = c.Clear;
        EXPECT_EQ(Import(c.Lines, options, name.c_str()).substr(0, 2), "OK") << c.Lines;
        const TItemList& items = dimension.Items();
        std::string names;
        for (size_t i = 0; i < items.Names().Count(); ++i)
            names += (i > 0 ? "|" : "") + StrToUtf8(items.Names()[i]->Name());
        EXPECT_EQ(names, c.Names) << c.Lines;
        for (size_t i = 0; i < items.Count(); ++i) EXPECT_EQ(items.FindItem(items.Item(i).Name()), &items.Item(i));
    }
}

TEST_F(DimensionTextTest, FilesStayInsideTheFileArea) {
    const fs::path outside = Db.Dir / "outside.txt";
    std::ofstream(outside) << "Secret\n";
    fs::create_symlink(outside, Area() / "link.txt");
    fs::create_symlink(Db.Dir, Area() / "up");
    struct TCase {
        const char16_t* File;
        const char* Answer;
    } cases[] = {
        {u"../outside.txt", "Error: Directory up (..) not allowed.|File=../outside.txt"},
        {u"/etc/passwd", "Error: Absolute path not allowed.|File=/etc/passwd"},
        {u"link.txt", "Error: File not found.|File=link.txt"},
        {u"up/outside.txt", "Error: File not found.|File=up/outside.txt"},
        {u"<Database>/outside.txt", nullptr},
        {u"", "Error: File is empty."},
    };
    TDimensionImportOptions import = Columns(0);
    TDimensionExportOptions exportTo;
    for (const TCase& c : cases) {
        import.File = c.File;
        exportTo.File = c.File;
        const std::string imported = Import(import);
        const std::string exported = Export(exportTo);
        if (c.Answer) {
            EXPECT_EQ(imported, c.Answer) << StrToUtf8(c.File);
            if (*c.File) {
                EXPECT_EQ(exported, c.Answer) << StrToUtf8(c.File);
            }
        } else {
            EXPECT_EQ(imported.substr(0, 33), "Error: Absolute path not allowed.") << imported;
        }
    }
    // A file that cannot be written is the system's word.
    fs::create_directories(Area() / "folder");
    exportTo.File = u"folder";
    EXPECT_EQ(Export(exportTo).substr(0, 20), "Error: Export error.");
    // A pattern may not lead out either, and a link among its matches is refused.
    import.File = u"*.txt";
    EXPECT_EQ(Import(import), "Error: File not found.|File=link.txt");
    EXPECT_EQ(Items(Region), "");
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Secret\n");
}

}  // namespace
}  // namespace molvex::test
