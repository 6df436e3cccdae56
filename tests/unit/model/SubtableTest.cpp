// Subtables: the filters derived from the source, their reactions to tree, item and dimension
// changes, their object and list files, the text dump and the database outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/commands/Database/DatabaseRuns.h"
#include "api/commands/Table/TableRuns.h"
#include "foundation/FileWriter.h"
#include "foundation/LogSettings.h"
#include "foundation/TextExport.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

class TSystemLogSettings : public TLogSettings {
public:
    explicit TSystemLogSettings(TString directory) : FDirectory(std::move(directory)) {}
    TString LogDirectory() const override { return FDirectory; }
    THttpCommandKindSet LogKinds() const override { return {THttpCommandKind::ckSystem}; }

private:
    TString FDirectory;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sales (Region x Product: Amount) and Daily (Day x Region: Amount). Region's tree Geo:
//   All > Big > North, South
//       > Zero (factor 0) > East
//   Other > West, North
// Product's tree Kind, the first tree of its dimension as Geo is of its own: Big > A, B.
class SubtableTest : public ::testing::Test {
protected:
    SubtableTest() {
        Create({u"TABLE=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount"});
        Create({u"TABLE=Daily", u"DIMENSION=Day,Region", u"DOUBLE=Amount"});
        Geo = &NewTree(Region, u"Geo");
        TTreeSum& all = Geo->Top().AddSum(u"All");
        TTreeSum& big = all.AddSum(u"Big");
        big.AddItem(Item(Region, u"North"));
        big.AddItem(Item(Region, u"South"));
        TTreeSum& zero = all.AddSum(u"Zero");
        zero.SetFactor(0);
        zero.AddItem(Item(Region, u"East"));
        TTreeSum& other = Geo->Top().AddSum(u"Other");
        other.AddItem(Item(Region, u"West"));
        other.AddItem(Item(Region, u"North"));
        Geo->Recalculate();
        Kind = &NewTree(Product, u"Kind");
        TTreeSum& kindBig = Kind->Top().AddSum(u"Big");
        kindBig.AddItem(Item(Product, u"A"));
        kindBig.AddItem(Item(Product, u"B"));
        Kind->Recalculate();
    }

    TTable& Create(TStringList input) {
        auto command = Db.Command(std::move(input));
        RunCreateTable(*Db.Database, *command);
        auto* table = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(command->Text(u"Table")));
        EXPECT_NE(table, nullptr) << Lines(command->Output());
        return *table;
    }
    TTree& NewTree(TDimension& dimension, const char16_t* name) {
        auto command = Db.Command({u"Dimension=" + dimension.Name(), TString(u"Tree=") + name});
        TTree* tree = dimension.Trees().CreateTree(*command, false);
        EXPECT_NE(tree, nullptr) << Lines(command->Output());
        return *tree;
    }
    TTable& Table(const char16_t* name, test::TModelDatabase* db = nullptr) const {
        return *static_cast<TTable*>((db ? *db : Db).Database->Tables().FindNameHashIdentifier(name));
    }
    static TItem& Item(const TDimension& dimension, const char16_t* name) {
        TItem* item = dimension.Items().FindItem(name);
        EXPECT_NE(item, nullptr) << StrToUtf8(name);
        return *item;
    }
    static TSubtable& Add(TTable& table, const char16_t* name) {
        auto subtable = std::make_unique<TSubtable>(table);
        subtable->SetName(name);
        return table.Subtables().Insert(std::move(subtable));
    }
    // A source sum of the tree, the filters rebuilt.
    static void AddSum(TSubtable& subtable, const TTree& tree, const char16_t* sum) {
        subtable.SourceSums().push_back({&tree.Dimension(), tree.Number(), sum});
        subtable.FiltersFromSource();
    }
    static void AddItems(TSubtable& subtable, std::vector<TItem*> items) {
        for (TItem* item : items) subtable.AddSourceItem(*item);
        subtable.FiltersFromSource();
    }
    // "Dimension:item,item|..." in filter order.
    static std::string Filters(const TSubtable& subtable) {
        std::string text;
        const TSubtableFilterList& filters = subtable.Filters();
        for (size_t index = 0; index < filters.Count(); ++index) {
            const TSubtableFilter& filter = filters.Filter(index);
            text += (index ? "|" : "") + StrToUtf8(filter.Dimension->Name()) + ":";
            // An item number that names no item any more shows as #number.
            for (size_t at = 0; at < filter.Items.size(); ++at) {
                const TItem* item = filter.Dimension->Items().FindItem(filter.Items[at]);
                text += (at ? "," : "") + (item ? StrToUtf8(item->Name()) : "#" + std::to_string(filter.Items[at]));
            }
        }
        return text;
    }
    // "Dimension.tree.sum" and "Dimension.item" entries, sums first.
    static std::string Source(const TSubtable& subtable) {
        std::string text;
        for (const TSourceDimensionTreeSum& entry : subtable.SourceSums())
            text += (text.empty() ? "" : "|") + StrToUtf8(entry.Dimension->Name()) + "." + std::to_string(entry.Tree) +
                    "." + StrToUtf8(entry.Sum);
        for (const TItem* item : subtable.SourceItems())
            text += (text.empty() ? "" : "|") + StrToUtf8(item->Dimension()->Name()) + "." + StrToUtf8(item->Name());
        return text;
    }
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    std::unique_ptr<test::TModelDatabase> Load(bool& loaded, std::string& output) {
        auto copy = std::make_unique<test::TModelDatabase>("SubtableCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        loaded = copy->Database->LoadFile(*command);
        output = Lines(command->Output());
        return copy;
    }
    fs::path ObjectFile(const TTable& table, const TSubtable& subtable) const {
        return Db.Dir / "Subtables" /
               (std::to_string(table.Number()) + "_" + std::to_string(subtable.Number()) + ".tdat");
    }

    test::TModelDatabase Db{"SubtableTest"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East,West");
    TDimension& Product = Db.AddDimension(u"Product", u"A,B,C");
    TTree* Geo = nullptr;
    TTree* Kind = nullptr;
};

// ---- Filters ------------------------------------------------------------------------------------

TEST_F(SubtableTest, SumsAndItemsBecomeOneSortedListPerDimension) {
    struct TCase {
        const char* Name;
        std::vector<const char16_t*> Sums;
        std::vector<const char16_t*> Regions;
        std::string Filters;
        int64_t Count;
    };
    // Items are numbered in creation order: North, South, East, West.
    const std::vector<TCase> cases = {
        // The factor-0 sum below All and the item under it are in: factors play no part.
        {"factor 0", {u"All"}, {}, "Region:North,South,East", 3},
        // North lies under both sums and is chosen itself as well: it is there once.
        {"shared", {u"Big", u"Other"}, {u"North"}, "Region:North,South,West", 3},
        {"items only", {}, {u"West", u"South"}, "Region:South,West", 2},
        // The top sum is not among the sums a name finds.
        {"top", {u"<Top>"}, {}, "", 0},
    };
    for (const TCase& c : cases) {
        TSubtable& subtable = Add(Table(u"Sales"), u"S");
        for (const char16_t* sum : c.Sums) AddSum(subtable, *Geo, sum);
        std::vector<TItem*> items;
        for (const char16_t* name : c.Regions) items.push_back(&Item(Region, name));
        AddItems(subtable, items);
        EXPECT_EQ(Filters(subtable), c.Filters) << c.Name;
        EXPECT_EQ(subtable.Filters().ItemsCount(), c.Count) << c.Name;
        Table(u"Sales").Subtables().DeleteIdentifier(&subtable);
    }
    // Two dimensions: a filter each, ascending by dimension number.
    TSubtable& both = Add(Table(u"Sales"), u"Both");
    AddItems(both, {&Item(Product, u"C"), &Item(Region, u"West")});
    AddSum(both, *Kind, u"Big");
    EXPECT_EQ(Filters(both), "Region:West|Product:A,B,C");
    EXPECT_EQ(both.Filters().ItemsCount(), 4);
}

TEST_F(SubtableTest, DateItemsGoUnderTheirOwnDimensionAndForeignDimensionsAreRefused) {
    TSubtable& daily = Add(Table(u"Daily"), u"D");
    TDimension& month = *Db.Dimensions().MonthDimension();
    TDimension& hour = *Db.Dimensions().HourDimension();
    ASSERT_GT(hour.Items().Count(), 0u);
    THttpCommandStrings output;
    // A month in a table keyed by day: its filter is Month's, which the storage maps.
    EXPECT_TRUE(daily.Filters().AddItem(output, Item(month, u"2024-03")));
    EXPECT_EQ(Filters(daily), "Month:2024-03");
    EXPECT_EQ(Lines(output), "");
    // A time item where the table has no time dimension, after an item that is taken: the first
    // stays, the walk stops at the refused one.
    TItem& anHour = static_cast<TItem&>(hour.Items()[0]);
    EXPECT_FALSE(
        daily.Filters().AddItem(output, std::vector<TItem*>{&Item(Region, u"East"), &anHour, &Item(Region, u"West")}));
    EXPECT_EQ(Lines(output), "Error: Dimension not in table.|Dimension=" + StrToUtf8(hour.Name()));
    EXPECT_EQ(Filters(daily), "Month:2024-03|Region:East");
    // A dimension the table does not hold at all, silently.
    EXPECT_FALSE(daily.Filters().AddItem(std::vector<TItem*>{&Item(Product, u"A")}));
    EXPECT_EQ(daily.Filters().ItemsCount(), 2);
}

// A source item the table cannot take does not keep the ones after it out of the filters.
TEST_F(SubtableTest, ARefusedSourceItemKeepsNoOtherOut) {
    TSubtable& daily = Add(Table(u"Daily"), u"D");
    TDimension& hour = *Db.Dimensions().HourDimension();
    // The hour sorts first among the source items.
    ASSERT_GT(Region.Number(), hour.Number());
    AddItems(daily, {&static_cast<TItem&>(hour.Items()[0]), &Item(Region, u"South")});
    AddItems(daily, {&Item(Product, u"A")});
    EXPECT_EQ(Filters(daily), "Region:South");
}

// ---- Reactions ----------------------------------------------------------------------------------

TEST_F(SubtableTest, RenamingAUsedSumRenamesItsEntryOnly) {
    ASSERT_EQ(Geo->Number(), Kind->Number());
    TSubtable& subtable = Add(Table(u"Sales"), u"S");
    AddSum(subtable, *Geo, u"Big");
    AddSum(subtable, *Kind, u"Big");
    const std::string filters = Filters(subtable);
    auto command = Db.Command({u"Dimension=Region", u"Tree=Geo", u"Sum=Big", u"Name=Large"});
    Geo->EditTreeSum(*command);
    ASSERT_EQ(Lines(command->Output()), "OK");
    const std::string number = std::to_string(Geo->Number());
    EXPECT_EQ(Source(subtable), "Region." + number + ".Large|Product." + number + ".Big");
    EXPECT_EQ(Filters(subtable), filters);
}

TEST_F(SubtableTest, TreeEditsReachTheSubtablesOfTablesHoldingTheDimension) {
    TSubtable& sales = Add(Table(u"Sales"), u"S");
    AddSum(sales, *Geo, u"Big");
    AddSum(sales, *Geo, u"Other");
    TSubtable& daily = Add(Table(u"Daily"), u"D");
    AddSum(daily, *Geo, u"All");
    ASSERT_EQ(Filters(sales), "Region:North,South,West");
    const std::string number = std::to_string(Geo->Number());

    // The sum goes: its entry goes, and the filters no longer hold what only it gave.
    THttpCommandStrings output;
    ASSERT_EQ(Geo->DeleteTreeSum({u"Big"}, output), 1);
    ASSERT_EQ(Lines(output), "");
    EXPECT_EQ(Source(sales), "Region." + number + ".Other");
    EXPECT_EQ(Filters(sales), "Region:North,West");
    EXPECT_EQ(Filters(daily), "Region:East");

    // Items placed in the tree reach the filters of the sums above them.
    ASSERT_EQ(Geo->CreateTreeItem({.Sum = u"Other", .Items = {u"South"}}, output), 1);
    ASSERT_EQ(Lines(output), "");
    EXPECT_EQ(Filters(sales), "Region:North,South,West");

    // A sum moved takes its items from the sums it left to those it joins; the entry on the sum it
    // left stays while that sum exists.
    auto move = Db.Command({u"Dimension=Region", u"Tree=Geo", u"Sum=Zero", u"Parent=Other"});
    Geo->EditTreeSum(*move);
    ASSERT_EQ(Lines(move->Output()), "OK");
    EXPECT_EQ(Filters(sales), "Region:North,South,East,West");
    EXPECT_EQ(Source(daily), "Region." + number + ".All");
    EXPECT_EQ(Filters(daily), "");

    // A tree emptied: the entries whose sums went go.
    Geo->Clear();
    EXPECT_EQ(Source(sales), "");
    EXPECT_EQ(Filters(sales), "");
    EXPECT_EQ(Source(daily), "");
}

TEST_F(SubtableTest, DeletedTreesTakeTheirEntriesWithThem) {
    TSubtable& subtable = Add(Table(u"Sales"), u"S");
    AddSum(subtable, *Geo, u"Big");
    AddSum(subtable, *Kind, u"Big");
    auto command = Db.Command({u"Dimension=Product", u"Tree=Kind"});
    Product.Trees().DeleteTree(*command);
    ASSERT_EQ(Lines(command->Output()), "OK");
    EXPECT_EQ(Source(subtable), "Region." + std::to_string(Geo->Number()) + ".Big");
    EXPECT_EQ(Filters(subtable), "Region:North,South");
}

TEST_F(SubtableTest, DeletedItemsLeaveTheSourceAndTheFilters) {
    TSubtable& subtable = Add(Table(u"Sales"), u"S");
    AddSum(subtable, *Geo, u"Big");
    AddItems(subtable, {&Item(Region, u"West"), &Item(Product, u"A"), &Item(Product, u"C")});
    const std::string big = "Region." + std::to_string(Geo->Number()) + ".Big";
    // A chosen item goes from the source; one held only through a sum leaves the source alone
    // and the filters with the tree.
    Region.Items().DeleteItems(TIdentifierArray{&Item(Region, u"South"), &Item(Region, u"West")});
    EXPECT_EQ(Source(subtable), big + "|Product.A|Product.C");
    EXPECT_EQ(Filters(subtable), "Region:North|Product:A,C");
    // All items of a dimension: none of them is left behind.
    Product.Items().DeleteItems();
    EXPECT_EQ(Source(subtable), big);
    EXPECT_EQ(Filters(subtable), "Region:North");
    Region.Items().DeleteItems();
    EXPECT_EQ(Source(subtable), big);
    EXPECT_EQ(Filters(subtable), "");
}

TEST_F(SubtableTest, ADimensionTheTableDropsLeavesEverySubtable) {
    TTable& sales = Table(u"Sales");
    TSubtable& first = Add(sales, u"First");
    AddSum(first, *Kind, u"Big");
    AddItems(first, {&Item(Region, u"North"), &Item(Product, u"C")});
    TSubtable& second = Add(sales, u"Second");
    AddItems(second, {&Item(Product, u"A")});
    ASSERT_EQ(first.Filters().ItemsCount(), 4);
    THttpCommandStrings output;
    int32_t deleted = 0;
    ASSERT_TRUE(sales.DeleteDimensions({&Product}, output, deleted)) << Lines(output);
    EXPECT_EQ(Source(first), "Region.North");
    EXPECT_EQ(Filters(first), "Region:North");
    EXPECT_EQ(first.Filters().ItemsCount(), 1);
    EXPECT_EQ(Source(second), "");
    EXPECT_EQ(second.Filters().Count(), 0u);
}

// The table's only date dimension goes: a month it held as a day table goes with it.
TEST_F(SubtableTest, TheLastDateDimensionTakesEveryDateItem) {
    TTable& daily = Table(u"Daily");
    TSubtable& subtable = Add(daily, u"D");
    AddItems(subtable, {&Item(*Db.Dimensions().MonthDimension(), u"2024-03"), &Item(Region, u"North")});
    THttpCommandStrings output;
    int32_t deleted = 0;
    ASSERT_TRUE(daily.DeleteDimensions({Db.Dimensions().DayDimension()}, output, deleted)) << Lines(output);
    EXPECT_EQ(Source(subtable), "Region.North");
    EXPECT_EQ(Filters(subtable), "Region:North");
}

// ---- Files --------------------------------------------------------------------------------------

TEST_F(SubtableTest, SubtablesComeBackFromTheirFiles) {
    TTable& sales = Table(u"Sales");
    TSubtable& north = Add(sales, u"North side");
    AddSum(north, *Geo, u"Other");
    AddItems(north, {&Item(Product, u"C"), &Item(Region, u"East")});
    north.SetCaptions(TCaptionArray{u"Nord", u"", u"Third"});
    Add(sales, u"Empty");
    Save();
    // A second save replaces the .temp files it wrote before.
    Save();
    EXPECT_TRUE(fs::exists(Db.Dir / "Subtables" / (std::to_string(sales.Number()) + "_List.tdat")));
    EXPECT_FALSE(fs::exists(Db.Dir / "Subtables" / (std::to_string(Table(u"Daily").Number()) + "_List.temp")));

    bool loaded = false;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    TSubtableList& list = Table(u"Sales", copy.get()).Subtables();
    ASSERT_EQ(list.Count(), 2u);
    TSubtable* back = list.FindSubtable(u"north SIDE");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Number(), north.Number());
    EXPECT_EQ(Source(*back), Source(north));
    EXPECT_EQ(Filters(*back), "Region:North,East,West|Product:C");
    EXPECT_EQ(back->Caption(0), u"Nord");
    EXPECT_EQ(back->Caption(2), u"Third");
    // The source refers to the copy's own objects.
    EXPECT_EQ(back->SourceSums()[0].Dimension, copy->Dimensions().FindNameHashIdentifier(u"Region"));
    EXPECT_EQ(Source(*list.FindSubtable(u"Empty")), "");
    EXPECT_EQ(Table(u"Daily", copy.get()).Subtables().Count(), 0u);
}

TEST_F(SubtableTest, OldAndMissingObjectFiles) {
    TTable& sales = Table(u"Sales");
    TSubtable& old = Add(sales, u"Old");
    TSubtable& gone = Add(sales, u"Gone");
    AddItems(gone, {&Item(Region, u"West")});
    Save();
    // A version 9 file holds the filters alone: they are the chosen items as well. An item that no
    // longer exists is skipped.
    test::WriteObjectFile(
        ObjectFile(sales, old),
        [&](TFileWriter& writer) {
            writer.WriteString(u"Captions");
            for (int c = 0; c < 10; ++c) writer.WriteString(c == 0 ? u"Old caption" : u"");
            writer.WriteString(u"Items");
            writer.WriteInteger(4);
            for (const auto& [dimension, item] :
                 std::vector<std::pair<int32_t, int32_t>>{{Product.Number(), Item(Product, u"B").Number()},
                                                          {Region.Number(), Item(Region, u"South").Number()},
                                                          {Region.Number(), 99999},
                                                          {Region.Number(), Item(Region, u"North").Number()}}) {
                writer.WriteInteger(dimension);
                writer.WriteInteger(item);
            }
            writer.WriteString(u"End");
        },
        9);
    fs::remove(ObjectFile(sales, gone));
    bool loaded = false;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    TSubtableList& list = Table(u"Sales", copy.get()).Subtables();
    const TSubtable& oldBack = *list.FindSubtable(u"Old");
    EXPECT_EQ(Source(oldBack), "Region.North|Region.South|Product.B");
    EXPECT_EQ(Filters(oldBack), "Region:North,South|Product:B");
    EXPECT_EQ(oldBack.Caption(0), u"Old caption");
    // Without its file the subtable is there, empty, with its name and number.
    const TSubtable* goneBack = list.FindSubtable(u"Gone");
    ASSERT_NE(goneBack, nullptr);
    EXPECT_EQ(goneBack->Number(), gone.Number());
    EXPECT_EQ(Source(*goneBack), "");
    EXPECT_EQ(goneBack->Filters().Count(), 0u);
}

// A subtable file written while the table still held Product, read after it no longer does: the
// Product entries go, the log names them, the load answers no error.
TEST_F(SubtableTest, EntriesOfADimensionTheTableLostAreDroppedAndLogged) {
    TTable& sales = Table(u"Sales");
    TSubtable& subtable = Add(sales, u"S");
    AddSum(subtable, *Kind, u"Big");
    AddItems(subtable, {&Item(Product, u"C"), &Item(Region, u"North")});
    Save();
    const fs::path file = ObjectFile(sales, subtable);
    const std::string before = ReadBytes(file);
    THttpCommandStrings output;
    int32_t deleted = 0;
    ASSERT_TRUE(sales.DeleteDimensions({&Product}, output, deleted)) << Lines(output);
    Save();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << before;

    const fs::path logs = test::MakeTempDir("SubtableLog");
    SetLogSettings(std::make_shared<TSystemLogSettings>(Utf8ToStr(logs.string()) + u"/"));
    bool loaded = false;
    std::string answer;
    auto copy = Load(loaded, answer);
    SetLogSettings(nullptr);
    ASSERT_TRUE(loaded) << answer;
    EXPECT_EQ(answer.find("Error"), std::string::npos) << answer;
    const TSubtable& back = *Table(u"Sales", copy.get()).Subtables().FindSubtable(u"S");
    EXPECT_EQ(Source(back), "Region.North");
    EXPECT_EQ(Filters(back), "Region:North");
    std::string log;
    for (const auto& entry : fs::directory_iterator(logs)) log += ReadBytes(entry.path());
    fs::remove_all(logs);
    EXPECT_NE(log.find("Warning: Subtable item dropped."), std::string::npos) << log;
    EXPECT_NE(log.find("Item=" + std::to_string(Item(Product, u"C").Number())), std::string::npos) << log;
    EXPECT_NE(log.find("Warning: Subtable sum dropped."), std::string::npos) << log;
}

TEST_F(SubtableTest, ADamagedFileFailsTheLoadNamingTheSubtable) {
    TTable& sales = Table(u"Sales");
    TSubtable& subtable = Add(sales, u"Broken");
    Save();
    test::WriteObjectFile(ObjectFile(sales, subtable), [&](TFileWriter& writer) {
        writer.WriteString(u"SourceItems");
        writer.WriteInteger(2);
        writer.WriteInteger(Region.Number());
    });
    bool loaded = true;
    std::string output;
    auto copy = Load(loaded, output);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(output.starts_with("Error: Reading file.")) << output;
    EXPECT_NE(output.find("Number=" + std::to_string(subtable.Number())), std::string::npos) << output;
    EXPECT_NE(output.find("Name=Broken"), std::string::npos) << output;
    EXPECT_NE(output.find("Message="), std::string::npos) << output;
}

// ---- Text dump and outline ----------------------------------------------------------------------

TEST_F(SubtableTest, TheDumpWritesItemsThenResolvedSums) {
    TTable& sales = Table(u"Sales");
    TSubtable& subtable = Add(sales, u"My set");
    AddItems(subtable, {&Item(Region, u"West")});
    Item(Region, u"West").SetCaptions(TCaptionArray{u"Westen"});
    AddSum(subtable, *Geo, u"Other");
    // A sum that no longer resolves writes no row.
    subtable.SourceSums().push_back({&Region, Geo->Number(), u"Nowhere"});
    const std::string header =
        "Kind\tItem\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\tCaption9\t"
        "Caption10\tAttribute\tFactor\tInvisible\r\n";
    // Captions 2 to 10 and the attribute text, all empty.
    const std::string empty(10, '\t');
    for (const bool brackets : {false, true}) {
        const fs::path dir = test::MakeTempDir("SubtableDump");
        fs::create_directories(dir / "Subtables");
        fs::create_directories(dir / "Tables");
        TTextExport files(Utf8ToStr(dir.string()));
        ASSERT_TRUE(sales.SaveText(files, brackets, TTextEncoding::teUtf8));
        ASSERT_TRUE(files.Commit());
        const fs::path path =
            dir / "Subtables" /
            (std::to_string(sales.Number()) + "#Sales_" + std::to_string(subtable.Number()) + "#My_set.txt");
        std::string text = ReadBytes(path);
        ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF")) << path;
        text.erase(0, 3);
        const std::string emptyBracketed = "\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t";
        EXPECT_EQ(text, brackets ? header + "[ITEM]\t[[Region].[West]]\t[Westen]" + emptyBracketed + "\r\n" +
                                       "[SUM]\t[[Region].[Geo].[Other]]\t[]" + emptyBracketed + "\r\n"
                                 : header + "ITEM\t[Region].[West]\tWesten" + empty + "\r\n" +
                                       "SUM\t[Region].[Geo].[Other]\t" + empty + "\r\n");
        fs::remove_all(dir);
    }
    // The database's text export writes the dump beside the tables' copies.
    const fs::path exported = test::MakeTempDir("SubtableExport");
    auto command = Db.Command({u"DIRECTORY=" + Utf8ToStr(exported.string()), u"BRACKETS=FALSE"});
    ASSERT_TRUE(Db.Database->SaveText({Utf8ToStr(exported.string()), false}, *command)) << Lines(command->Output());
    const std::string text =
        ReadBytes(exported / "Subtables" /
                  (std::to_string(sales.Number()) + "#Sales_" + std::to_string(subtable.Number()) + "#My_set.txt"));
    EXPECT_NE(text.find(header + "ITEM\t[Region].[West]\tWesten"), std::string::npos) << text;
    fs::remove_all(exported);
}

TEST_F(SubtableTest, TheOutlineListsSubtablesUnderTheirTable) {
    Add(Table(u"Sales"), u"Zeta");
    Add(Table(u"Sales"), u"alpha");
    const test::TFieldList rows{{u"Level", TFieldKind::fkInteger},
                                {u"Kind", TFieldKind::fkString},
                                {u"Name", TFieldKind::fkString},
                                {u"Fixed", TFieldKind::fkBoolean}};
    auto outline = Db.Command({u"Fields=FALSE", u"Dimensions=FALSE"}, rows);
    RunShowDatabaseTree(*Db.Database, *outline);
    EXPECT_EQ(test::Records(*outline), R"([[1,"HeaderTables","Tables",false],[2,"Table","Daily",false],)"
                                       R"([2,"Table","Sales",false],[3,"Subtable","alpha",false],)"
                                       R"([3,"Subtable","Zeta",false]])");
    auto without = Db.Command({u"Subtables=FALSE", u"Fields=FALSE", u"Dimensions=FALSE"}, rows);
    RunShowDatabaseTree(*Db.Database, *without);
    EXPECT_EQ(test::Records(*without).find("Subtable"), std::string::npos);
    auto noTables = Db.Command({u"Tables=FALSE", u"Dimensions=FALSE"}, rows);
    RunShowDatabaseTree(*Db.Database, *noTables);
    EXPECT_EQ(test::Records(*noTables).find("Subtable"), std::string::npos);
}

}  // namespace
}  // namespace molvex
