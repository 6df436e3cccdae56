// The visual function Lookup over rows of a query: what each row gets, and what the rows cost the
// lookup table.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <tuple>
#include <vector>

#include "api/commands/Table/TableRuns.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "model/visual/functions/VisualItemLookup.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

// The columns of a query row: a dimension, the Double Value and the String Note.
class TKeyRow : public TVisualReference {
public:
    explicit TKeyRow(const TDimension& dimension) : FDimension(dimension) {}
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        if (StrSame(name, FDimension.Name()))
            kind = TVisualKind::vkDimension;
        else if (StrSame(name, u"Value"))
            kind = TVisualKind::vkDouble;
        else if (StrSame(name, u"Note"))
            kind = TVisualKind::vkString;
        else
            return false;
        index = 0;
        return true;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (index != 0) return TString();
        switch (kind) {
            case TVisualKind::vkDimension:
                return FDimension.Name();
            case TVisualKind::vkDouble:
                return u"Value";
            case TVisualKind::vkString:
                return u"Note";
            default:
                return TString();
        }
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
    int32_t FieldDimension(int32_t level) const override { return level == 0 ? FDimension.Number() : -1; }

private:
    const TDimension& FDimension;
};

// The columns of another query row: the Strings Key (named like the lookup table's dimension) and
// Note.
class TTextRow : public TVisualReference {
public:
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        kind = TVisualKind::vkString;
        index = StrSame(name, u"Key") ? 0 : StrSame(name, u"Note") ? 1 : -1;
        return index >= 0;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (kind != TVisualKind::vkString) return TString();
        return index == 0 ? u"Key" : index == 1 ? u"Note" : TString();
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
};

// Prices keyed by Key holds the Price 1, 2 and 4 for K1, K2 and K3.
class VisualLookupTest : public ::testing::Test {
protected:
    VisualLookupTest() {
        auto create = Db.Command({u"Table=Prices", u"Dimension=Key", u"Double=Price"});
        RunCreateTable(*Db.Database, *create);
        Prices = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Prices"));
        EXPECT_NE(Prices, nullptr) << test::Lines(create->Output());
        const double prices[] = {1, 2, 4};
        for (int32_t index = 0; index < 3; ++index) {
            const int32_t items[] = {Item(index)};
            const TStorageDouble doubles[] = {{0, prices[index]}};
            bool isNew = false;
            Prices->Storage().SetTableRecord(items, doubles, {}, false, isNew);
        }
    }

    int32_t Item(int32_t index) const { return Key.Items().Item(static_cast<size_t>(index)).Number(); }

    // The visual group = Lookup(Prices, Price, Sum, inputs after the sixth), parsed for the command.
    std::string Parse(TVisual& visual, const char16_t* group, std::initializer_list<const char16_t*> inputs) {
        TStringList lines = {u"Consolidate Records", u"GROUP=" + TString(group), u"ITEM=Lookup", u"ITEMID=l"};
        for (const char16_t* input : {u"", u"", u"", u"Prices", u"Price", u"Sum"})
            lines.push_back(u"ITEMINPUT=" + TString(input));
        for (const char16_t* input : inputs) lines.push_back(u"ITEMINPUT=" + TString(input));
        THttpCommandStrings output;
        visual.SetCommand(Command.get());
        return visual.Parse(lines, output, false) ? "OK" : test::Lines(output);
    }

    test::TModelDatabase Db{"VisualLookupTest"};
    TDimension& Key = Db.AddDimension(u"Key", u"K1,K2,K3");
    TTable* Prices = nullptr;
    std::unique_ptr<test::TTestDataCommand> Command = Db.Command({});
};

// Rows of the same key share one lookup; a row without a key item (a total row) looks up every
// record.
TEST_F(VisualLookupTest, EachDistinctKeyIsLookedUpOnce) {
    TKeyRow row(Key);
    TVisual visual(TVisualSource::vsSelect, &row);
    ASSERT_EQ(Parse(visual, u"Value", {u"", u"[Key]"}), "OK");
    const std::vector<int32_t> keys = {Item(0), Item(1), Item(0), Item(2), Item(1), Item(0), 0};
    std::vector<double> values;
    for (int32_t key : keys) {
        const int32_t items[] = {key};
        double value = -1;
        visual.Run(TVisualRecord{items, {&value, 1}, {}}, false);
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<double>{1, 2, 1, 4, 2, 1, 7}));
    const auto& lookup = static_cast<const TVisualItemLookup&>(visual.Group(0).Item(0));
    EXPECT_EQ(lookup.Lookups(), 4);
    EXPECT_EQ(test::Lines(Command->Output()), "");
}

// A text field names the lookup item: an empty text gives Null, a name no item bears sets no
// condition.
TEST_F(VisualLookupTest, TextFieldNamesTheItem) {
    TTextRow row;
    TVisual visual(TVisualSource::vsSelect, &row);
    ASSERT_EQ(Parse(visual, u"Note", {u"", u"", u"", u"", u"", u"", u"Key"}), "OK");
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"K2", "2"}, {u"", ""}, {u"K9", "7"}, {u"K3", "4"}};
    for (const auto& [key, note] : cases) {
        std::vector<TString> strings = {key, u"-"};
        visual.Run(TVisualRecord{{}, {}, strings}, false);
        EXPECT_EQ(StrToUtf8(strings[1]), note) << StrToUtf8(key);
    }
    TVisual other(TVisualSource::vsSelect, &row);
    EXPECT_EQ(Parse(other, u"Note", {u"", u"", u"", u"", u"", u"", u"Note,Lost"}),
              "Error: Lookup dimension not found.|Dimension=Note");
}

// An attribute of the row's item names the lookup item: a row whose item lacks it gives Null, a
// name no item bears sets no condition.
TEST_F(VisualLookupTest, AttributeOfTheRowsItemNamesTheItem) {
    TDimension& shop = Db.AddDimension(u"Shop", u"S1,S2,S3");
    shop.Items().FindItem(u"S1")->ReplaceAttributes({{u"Key", u"K3"}});
    shop.Items().FindItem(u"S3")->ReplaceAttributes({{u"Key", u"K9"}});
    TKeyRow row(shop);
    TVisual visual(TVisualSource::vsSelect, &row);
    ASSERT_EQ(Parse(visual, u"Note", {u"", u"", u"", u"", u"", u"[Shop].[Key]"}), "OK");
    const std::vector<std::pair<const char16_t*, std::string>> cases = {{u"S1", "4"}, {u"S2", ""}, {u"S3", "7"}};
    for (const auto& [name, note] : cases) {
        const int32_t items[] = {shop.Items().FindItem(name)->Number()};
        double value = 0;
        std::vector<TString> strings = {u"-"};
        visual.Run(TVisualRecord{items, {&value, 1}, strings}, false);
        EXPECT_EQ(StrToUtf8(strings[0]), note) << StrToUtf8(name);
    }
    TVisual other(TVisualSource::vsSelect, &row);
    EXPECT_EQ(Parse(other, u"Note", {u"", u"", u"", u"", u"", u"[Shop].[Lost]"}),
              "Error: Lookup dimension not found.|Dimension=Lost");
}

// The columns of a query row by Key and Year (levels 0 and 1) with the Double Value.
class TKeyYearRow : public TVisualReference {
public:
    TKeyYearRow(const TDimension& key, const TDimension& year) : FKey(key), FYear(year) {}
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        kind = StrSame(name, u"Value") ? TVisualKind::vkDouble : TVisualKind::vkDimension;
        index = kind == TVisualKind::vkDouble ? 0
                : StrSame(name, FKey.Name())  ? 0
                : StrSame(name, FYear.Name()) ? 1
                                              : -1;
        return index >= 0;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (kind == TVisualKind::vkDouble) return index == 0 ? u"Value" : TString();
        return index == 0 ? FKey.Name() : index == 1 ? FYear.Name() : TString();
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
    int32_t FieldDimension(int32_t level) const override {
        return level == 0 ? FKey.Number() : level == 1 ? FYear.Number() : -1;
    }

private:
    const TDimension& FKey;
    const TDimension& FYear;
};

// Rows by Key and Year look up the year before in a table keyed by Key and Day, each row's Year
// converted to the table's days. Without an additional filter the rows are answered from one walk
// grouped by the transfers; a filter that admits every record makes each row select its own.
// Both ways give each row the same value, for each calculation; a row without a key (a total) is
// the year before over every key (over the fixed item's alone).
TEST_F(VisualLookupTest, YearBeforeOverDaysIsTheSameGroupedAndRowByRow) {
    TDimension& day = *Db.Database->Dimensions().DayDimension();
    TDimension& year = *Db.Database->Dimensions().YearDimension();
    auto create = Db.Command({u"Table=Daily", u"Dimension=Key," + day.Name(), u"Double=Amount"});
    RunCreateTable(*Db.Database, *create);
    auto* daily = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Daily"));
    ASSERT_NE(daily, nullptr) << test::Lines(create->Output());
    const std::vector<std::tuple<int32_t, const char16_t*, double>> records = {{0, u"2020-03-01", 5},
                                                                               {0, u"2020-07-01", 7},
                                                                               {0, u"2021-01-15", 1},
                                                                               {1, u"2021-05-05", 4},
                                                                               {1, u"2019-12-31", 100}};
    for (const auto& [key, date, amount] : records) {
        const int32_t items[] = {Item(key), day.Items().FindItem(TStringView(date))->Number()};
        const TStorageDouble doubles[] = {{0, amount}};
        bool isNew = false;
        daily->Storage().SetTableRecord(items, doubles, {}, false, isNew);
    }
    const auto yearItem = [&](const char16_t* name) { return year.Items().FindItem(TStringView(name))->Number(); };
    const std::vector<std::pair<int32_t, int32_t>> rows = {{Item(0), yearItem(u"2021")},
                                                           {Item(0), yearItem(u"2020")},
                                                           {Item(1), yearItem(u"2020")},
                                                           {Item(1), yearItem(u"2022")},
                                                           {0, yearItem(u"2021")}};
    // The fixed item K2 joins each row's own key rather than narrowing it.
    const std::vector<std::tuple<const char16_t*, const char16_t*, std::vector<double>>> calcs = {
        {u"Sum", u"", {12, 0, 100, 4, 12}},   {u"Count", u"", {2, 0, 1, 1, 2}},
        {u"Max", u"", {7, 0, 100, 4, 7}},     {u"Min", u"", {5, 0, 100, 4, 5}},
        {u"Average", u"", {6, 0, 100, 4, 6}}, {u"Sum", u"[Key].[K2]", {12, 100, 100, 4, 0}}};
    TKeyYearRow row(Key, year);
    for (const auto& [calc, fixed, expected] : calcs) {
        for (const bool rowByRow : {false, true}) {
            TStringList lines = {u"Consolidate Records", u"GROUP=Value", u"ITEM=Lookup", u"ITEMID=l",
                                 rowByRow ? u"ITEMINPUT=t" : u"ITEMINPUT="};
            for (const TString& input : {TString(), TString(), TString(u"Daily"), TString(u"Amount"), TString(calc),
                                         TString(u"-1"), TString(u"[Key],[") + year.Name() + u"]", TString(fixed)})
                lines.push_back(u"ITEMINPUT=" + input);
            if (rowByRow)
                for (const char16_t* line : {u"ITEM=Text", u"ITEMID=t", u"ITEMINPUT=FILTERFIELD=Amount.GR.-1"})
                    lines.push_back(line);
            TVisual visual(TVisualSource::vsSelect, &row);
            visual.SetCommand(Command.get());
            THttpCommandStrings output;
            ASSERT_TRUE(visual.Parse(lines, output, false)) << test::Lines(output);
            std::vector<double> values;
            for (const auto& [key, yearNumber] : rows) {
                const int32_t items[] = {key, yearNumber};
                double value = -1;
                visual.Run(TVisualRecord{items, {&value, 1}, {}}, false);
                values.push_back(value);
            }
            EXPECT_EQ(values, expected) << StrToUtf8(calc) << StrToUtf8(fixed)
                                        << (rowByRow ? " row by row" : " grouped");
        }
    }
    EXPECT_EQ(test::Lines(Command->Output()), "");
}

// The grouped walk on several threads gives every row the bits of the walk on one: over a table
// whose first level is the key's (split by it into parts) and over one whose first level is the
// day (whose years span any split, so it walks on one thread). Amounts in cents make the sums
// depend on the order of their additions.
TEST_F(VisualLookupTest, GroupedWalkOnThreadsGivesTheBitsOfOneWalk) {
    TDimension& day = *Db.Database->Dimensions().DayDimension();
    TDimension& year = *Db.Database->Dimensions().YearDimension();
    const std::vector<const char16_t*> days = {u"2019-01-03", u"2019-06-30", u"2019-11-11", u"2020-02-29",
                                               u"2020-08-08", u"2020-12-31", u"2021-04-01", u"2021-09-09"};
    // The group Value = Lookup(table, Amount, Sum, a year before, by Key and Year).
    const auto yearBefore = [&](const TString& table) {
        TStringList lines = {u"Consolidate Records", u"GROUP=Value", u"ITEM=Lookup", u"ITEMID=l", u"ITEMINPUT="};
        for (const TString& input : {TString(), TString(), table, TString(u"Amount"), TString(u"Sum"), TString(u"-1"),
                                     TString(u"[Key],[") + year.Name() + u"]"})
            lines.push_back(u"ITEMINPUT=" + input);
        return lines;
    };
    for (const bool keyFirst : {true, false}) {
        SCOPED_TRACE(keyFirst ? "key first" : "day first");
        const TString name = keyFirst ? u"KeyFirst" : u"DayFirst";
        auto create = Db.Command({u"Table=" + name,
                                  keyFirst ? u"Dimension=Key," + day.Name() : u"Dimension=" + day.Name() + u",Key",
                                  u"Double=Amount"});
        RunCreateTable(*Db.Database, *create);
        auto* table = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(name));
        ASSERT_NE(table, nullptr) << test::Lines(create->Output());
        uint32_t seed = 17;
        for (int32_t key = 0; key < 3; ++key)
            for (const char16_t* date : days) {
                seed = seed * 1103515245u + 12345u;
                const int32_t dayItem = day.Items().FindItem(TStringView(date))->Number();
                const int32_t items[] = {keyFirst ? Item(key) : dayItem, keyFirst ? dayItem : Item(key)};
                const TStorageDouble doubles[] = {{0, static_cast<double>(seed % 2000001) / 100 - 10000.07}};
                bool isNew = false;
                table->Storage().SetTableRecord(items, doubles, {}, false, isNew);
            }
        TKeyYearRow row(Key, year);
        std::vector<std::vector<double>> answers;
        for (const int32_t threads : {1, 4}) {
            TStringList lines = yearBefore(name);
            TVisual visual(TVisualSource::vsSelect, &row);
            visual.SetCommand(Command.get());
            visual.SetThreads(threads, 1);
            THttpCommandStrings output;
            ASSERT_TRUE(visual.Parse(lines, output, false)) << test::Lines(output);
            std::vector<double> values;
            for (int32_t key = 0; key < 3; ++key)
                for (const char16_t* rowYear : {u"2020", u"2021", u"2022"}) {
                    const int32_t items[] = {Item(key), year.Items().FindItem(TStringView(rowYear))->Number()};
                    double value = -1;
                    visual.Run(TVisualRecord{items, {&value, 1}, {}}, false);
                    values.push_back(value);
                }
            answers.push_back(values);
        }
        ASSERT_EQ(answers.size(), 2u);
        ASSERT_EQ(answers[0].size(), answers[1].size());
        for (size_t at = 0; at < answers[0].size(); ++at) {
            EXPECT_NE(answers[0][at], 0) << "row " << at;
            EXPECT_EQ(std::bit_cast<uint64_t>(answers[1][at]), std::bit_cast<uint64_t>(answers[0][at]))
                << "row " << at << ": " << answers[1][at] << " against " << answers[0][at];
        }
    }
    // An empty table on many threads: no part to walk, and no value.
    auto create = Db.Command({u"Table=Empty", u"Dimension=Key," + day.Name(), u"Double=Amount"});
    RunCreateTable(*Db.Database, *create);
    TKeyYearRow row(Key, year);
    TStringList lines = yearBefore(u"Empty");
    TVisual visual(TVisualSource::vsSelect, &row);
    visual.SetCommand(Command.get());
    visual.SetThreads(4, 0);
    THttpCommandStrings output;
    ASSERT_TRUE(visual.Parse(lines, output, false)) << test::Lines(output);
    const int32_t items[] = {Item(0), year.Items().FindItem(u"2021")->Number()};
    double value = -1;
    visual.Run(TVisualRecord{items, {&value, 1}, {}}, false);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(test::Lines(Command->Output()), "");
}

}  // namespace
}  // namespace molvex
