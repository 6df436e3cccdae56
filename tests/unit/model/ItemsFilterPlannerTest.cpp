// The planner of item filters: FILTER, FILTERRANGE, FILTERTREE, FILTERTREEFACTOR and FILTERATTRIBUTE
// read against the model, narrowed by the caller's item permissions and a subtable, and turned
// into the engine's items filter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/dimensions/ItemList.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/ItemsFilterPlanner.h"
#include "model/tables/query/ItemsFilterSubtable.h"
#include "model/tables/query/LevelDimensions.h"
#include "storage/Storage.h"
#include "storage/StorageItemsFilter.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using L = TDimensionList;

// One filter parameter of a command.
struct TParameter {
    const char16_t* Name;
    const char16_t* Value;
};

// A table keyed by Region (North, South, East, West), Customer (C0001 to C1000) and Day. Region's
// tree T1 holds Europe (factor 2) with North (factor 3) and South, and East under its top; T2 holds
// the sum B with West. East has the attribute Color=Blue. Ann may see only North of Region.
class ItemsFilterPlanner : public test::TreeTest {
protected:
    ItemsFilterPlanner() : TreeTest("ItemsFilterPlanner") {
        AddItems({u"North", u"South", u"East", u"West"});
        Item(u"East").SetAttributes({{u"Color", u"Blue"}});
        Db.AddDimension(u"Product").Items().NewItem(u"Bike");
        for (int32_t index = 1; index <= 1000; ++index) Customer.Items().NewItem(u"C" + IntToStrPadded(index, 4));
        CreateTree({u"Tree=T1"});
        CreateSum(u"T1", u"Top", u"Europe", {u"Factor=2"});
        CreateItems(u"T1", u"Europe", u"South");
        CreateItems(u"T1", u"Europe", u"North.3.False");
        CreateItems(u"T1", u"Top", u"East");
        CreateTree({u"Tree=T2"});
        CreateSum(u"T2", u"Top", u"B");
        CreateItems(u"T2", u"B", u"West");
        Ok(&SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=North"});
        Levels.AddDimension(Region);
        Levels.AddDimension(Customer);
        Levels.AddDimension(*Dimensions().DayDimension());
    }

    // Runs the parameters in order, closes and loads into Plan; "OK" or the first error.
    std::string Read(std::vector<TParameter> parameters, TUser* user = nullptr, bool create = false) {
        Request = Db.Command({}, {}, user);
        Planner = std::make_unique<TItemsFilterPlanner>(Levels, Dimensions(), *Request);
        for (const TParameter& parameter : parameters) {
            const TString name = parameter.Name;
            bool read = false;
            if (name == u"FILTER") {
                read = Planner->AddItem(parameter.Value, 0, false, true);
            } else if (name == u"FILTERRANGE") {
                read = Planner->AddItemRange(parameter.Value, 0, true);
            } else if (name == u"FILTERTREE" || name == u"FILTERTREEFACTOR") {
                read = Planner->AddTree(parameter.Value, 0, false, true, name == u"FILTERTREEFACTOR");
            } else if (name == u"FILTERATTRIBUTE") {
                read = Planner->AddAttribute(parameter.Value, 0, true);
            }
            if (!read) return test::Answer(*Request);
        }
        Planner->LoadTreeFactor(nullptr);
        Planner->CheckAttributeDimensions();
        Load(create);
        return "OK";
    }
    void Load(bool create) { Planner->LoadAndOptimize(create, Conversions, Plan); }
    // The planner's filters by level, "Dimension:item,item" joined by "#", levels by "|".
    std::string Filters() const {
        std::string text;
        for (int32_t level = 0; level < Planner->Count(); ++level) {
            if (level > 0) text += "|";
            bool first = true;
            for (const TItemsFilterPlanner::TFilter& filter : Planner->Filters(level)) {
                text += (first ? "" : "#") + StrToUtf8(filter.Dimension->Name()) + ":";
                first = false;
                for (size_t index = 0; index < filter.Items.size(); ++index) {
                    if (index > 0) text += ",";
                    // Customers by their position: their names are long.
                    text += StrToUtf8(filter.Dimension->Items().FindItem(filter.Items[index])->Name());
                }
            }
        }
        return text;
    }
    // The regions the plan admits on level 0.
    std::string Regions() const {
        std::string text;
        for (const char16_t* name : {u"North", u"South", u"East", u"West"})
            if (Plan.Admits(0, Item(name).Number())) text += (text.empty() ? "" : ",") + StrToUtf8(name);
        return text;
    }
    int32_t Number(TDimension* dimension, TStringView name) const {
        return dimension->Items().FindItem(name)->Number();
    }
    int32_t Day(TStringView name) const { return Number(Dimensions().DayDimension(), name); }

    TDimension& Customer = Db.AddDimension(u"Customer");
    TUser& Ann = Db.AddUser(u"Ann");
    TStorage Storage;
    TLevelDimensions Levels{Storage, Dimensions()};
    std::unique_ptr<test::TTestDataCommand> Request;
    std::unique_ptr<TItemsFilterPlanner> Planner;
    TConversionPlan Conversions;
    TStorageItemsFilter Plan{0};
};

TEST_F(ItemsFilterPlanner, ParametersAndTheirErrors) {
    const struct {
        std::vector<TParameter> Parameters;
        std::string Answer;
        std::string Filters;
        bool Valid;
    } cases[] = {
        {{{u"FILTER", u"Region.North,[Region].[South]"}}, "OK", "Region:North,South||", true},
        {{{u"FILTER", u"Region.South,Region.North,Region.South"}}, "OK", "Region:North,South||", true},
        // An entry of other than two or three parts ends the text; nothing of it is added.
        {{{u"FILTER", u"Region"}}, "Error: Invalid item.", "||", true},
        {{{u"FILTER", u"Region.North,Region"}}, "Error: Invalid item.", "||", true},
        {{{u"FILTER", u"Region.North,Region.T1.Europe.North"}}, "Error: Invalid item.", "||", true},
        {{{u"FILTER", u"Region.Nowhere"}}, "Error: Item not found.|Dimension=Region|Item=Nowhere", "||", true},
        {{{u"FILTER", u"Product.Bike"}}, "Error: Dimension not in table.|Dimension=Product", "||", true},
        // [dimension].[tree].[sum or item]: the items below.
        {{{u"FILTER", u"Region.T1.Europe,Region.West"}}, "OK", "Region:North,South,West||", true},
        // Two main date dimensions in one command (the items before the failing one stay, for a
        // caller that discards the filter anyway); a day and its month of year meet on the day level.
        {{{u"FILTER", u"Day.2024-03-15,Month.2024-03"}},
         "Error: More than one date dimension.|Dimension=Day, Month",
         "||Day:2024-03-15",
         true},
        {{{u"FILTER", u"Day.2024-03-15"}, {u"FILTER", u"Month.2024-03"}},
         "Error: More than one date dimension.|Dimension=Day, Month",
         "||Day:2024-03-15",
         true},
        {{{u"FILTER", u"Day.2024-03-15"}, {u"FILTER", u"MonthOfYear.03"}},
         "OK",
         "||Day:2024-03-15#MonthOfYear:03",
         true},
        {{{u"FILTERRANGE", u"Region.East.South"}}, "OK", "Region:North,South,East||", true},
        {{{u"FILTERRANGE", u"Region.East"}}, "Error: Invalid item.", "||", true},
        {{{u"FILTERTREE", u"Region.T1.Europe"}}, "OK", "Region:North,South||", true},
        {{{u"FILTERTREE", u"Region.T1"}}, "OK", "Region:North,South,East||", true},
        {{{u"FILTERTREEFACTOR", u"Region.T1.Europe,Region.T2.B"}},
         "Error: Only one factor tree allowed.|Dimension=Region|Tree1=T1|Tree2=T2",
         "Region:North,South||",
         true},
        {{{u"FILTERTREEFACTOR", u"Region.T1.Europe"}, {u"FILTERTREE", u"Region.T2.B"}},
         "OK",
         "Region:North,South,West||",
         true},
        {{{u"FILTERATTRIBUTE", u"Region.Color.Blue"}}, "OK", "Region:East||", true},
        {{{u"FILTERATTRIBUTE", u"Region.Color"}}, "Error: Invalid attribute.", "||", true},
        // An attribute no item has makes the filter read nothing, not everything.
        {{{u"FILTERATTRIBUTE", u"Region.Color.Pink"}}, "OK", "||", false},
        {{{u"FILTERATTRIBUTE", u"Region.Color.Pink"}, {u"FILTER", u"Region.North"}}, "OK", "Region:North||", true},
    };
    for (const auto& entry : cases) {
        std::string trace;
        for (const TParameter& parameter : entry.Parameters)
            trace += StrToUtf8(parameter.Name) + "=" + StrToUtf8(parameter.Value) + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(Read(entry.Parameters), entry.Answer);
        EXPECT_EQ(Filters(), entry.Filters);
        if (entry.Answer != "OK") continue;
        EXPECT_EQ(Planner->Valid(), entry.Valid);
        EXPECT_EQ(Plan.Valid(), entry.Valid);
    }
}

TEST_F(ItemsFilterPlanner, DayAndMonthOfYearOnTheDateLevel) {
    ASSERT_EQ(Read({{u"FILTER", u"Day.2024-03-15,Day.2024-04-15"}, {u"FILTER", u"MonthOfYear.03"}}), "OK");
    EXPECT_FALSE(Plan.Active(0));
    EXPECT_FALSE(Plan.Active(1));
    // A day is read only when both filters take it: the second through the day's month of year.
    EXPECT_TRUE(Plan.Admits(2, Day(u"2024-03-15")));
    EXPECT_FALSE(Plan.Admits(2, Day(u"2024-04-15")));
    EXPECT_FALSE(Plan.Admits(2, Day(u"2025-03-15")));
    EXPECT_EQ(Planner->DateDimension(), Dimensions().DayDimension());
    EXPECT_EQ(Planner->FilterDates(), (TStringList{u"2024-03-15", u"2024-04-15"}));
}

TEST_F(ItemsFilterPlanner, MostOfADimensionIsKeptInverted) {
    ASSERT_EQ(Read({{u"FILTERRANGE", u"Customer.C0201.C0800"},
                    {u"FILTER", u"Region.North,Region.South,Region.East,Region.West"}}),
              "OK");
    // 600 of 1000 customers: the plan keeps the 400 others, and admits exactly the 600.
    EXPECT_TRUE(Plan.Active(1));
    EXPECT_TRUE(Plan.Inverted(1));
    int32_t admitted = 0;
    for (int32_t index = 1; index <= 1000; ++index) {
        const bool selected = index >= 201 && index <= 800;
        EXPECT_EQ(Plan.Admits(1, Number(&Customer, u"C" + IntToStrPadded(index, 4))), selected) << index;
        admitted += selected ? 1 : 0;
    }
    EXPECT_EQ(admitted, 600);
    EXPECT_EQ(Planner->Filters(1)[0].Items.size(), 600u);
    // Every region: no condition at all on that level.
    EXPECT_FALSE(Plan.Active(0));
    EXPECT_EQ(Regions(), "North,South,East,West");

    // Half a dimension stays a selection; a record creation never inverts or drops.
    ASSERT_EQ(Read({{u"FILTERRANGE", u"Customer.C0001.C0500"}}), "OK");
    EXPECT_FALSE(Plan.Inverted(1));
    ASSERT_EQ(Read({{u"FILTERRANGE", u"Customer.C0201.C0800"},
                    {u"FILTER", u"Region.North,Region.South,Region.East,Region.West"}},
                   nullptr, true),
              "OK");
    EXPECT_FALSE(Plan.Inverted(1));
    EXPECT_TRUE(Plan.Active(0));
    EXPECT_EQ(Plan.CreateRecords(), 0);  // no day given
    Planner->FillEmpty();
    EXPECT_EQ(Planner->CreateRecords(),
              int64_t{4} * 600 * static_cast<int64_t>(Dimensions().DayDimension()->Items().Count()));
}

TEST_F(ItemsFilterPlanner, PermissionsNarrowTheFilters) {
    const struct {
        std::vector<TParameter> Parameters;
        std::string Regions;
        std::string Filters;
        bool Valid;
    } cases[] = {
        {{}, "North", "Region:North||", true},
        {{{u"FILTER", u"Region.North,Region.South"}}, "North", "Region:North||", true},
        // Nothing in common with the permitted items: nothing is read, and no default item stands in.
        {{{u"FILTER", u"Region.South"}}, "", "Region:||", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Filters);
        ASSERT_EQ(Read(entry.Parameters, &Ann), "OK");
        EXPECT_EQ(Regions(), entry.Regions);
        EXPECT_EQ(Filters(), entry.Filters);
        EXPECT_EQ(Plan.Valid(), entry.Valid);
    }
    // Sys sees everything.
    ASSERT_EQ(Read({}), "OK");
    EXPECT_FALSE(Plan.Active(0));
}

// A subtable's item lists narrow the same way, through the interface the tables' subtables fill.
class TFakeSubtable : public TItemsFilterSubtable {
public:
    TFakeSubtable(const TDimension& dimension, std::vector<int32_t> items) : FDimension(dimension), FItems(items) {}
    size_t FilterCount() const override { return 1; }
    const TDimension& FilterDimension(size_t) const override { return FDimension; }
    const std::vector<int32_t>& FilterItems(size_t) const override { return FItems; }

private:
    const TDimension& FDimension;
    std::vector<int32_t> FItems;
};

TEST_F(ItemsFilterPlanner, SubtableNarrowsTheFilters) {
    TFakeSubtable subtable(Region, {Item(u"South").Number(), Item(u"East").Number()});
    const struct {
        std::vector<TParameter> Parameters;
        std::string Regions;
        bool Valid;
    } cases[] = {
        {{}, "South,East", true},
        {{{u"FILTER", u"Region.North,Region.East"}}, "East", true},
        {{{u"FILTER", u"Region.North"}}, "", false},
    };
    for (const auto& entry : cases) {
        ASSERT_EQ(Read(entry.Parameters), "OK");
        Planner->SetSubtable(&subtable);
        Load(false);
        EXPECT_EQ(Regions(), entry.Regions);
        EXPECT_EQ(Plan.Valid(), entry.Valid);
    }
}

TEST_F(ItemsFilterPlanner, FactorTrees) {
    // North stands under Europe (2) with factor 3, and is also named alone: counted once.
    ASSERT_EQ(Read({{u"FILTERTREEFACTOR", u"Region.T1.Europe,Region.T1.North"}}), "OK");
    EXPECT_EQ(Regions(), "North,South");
    ASSERT_TRUE(Plan.HasFactors());
    EXPECT_EQ(Plan.FactorLevels(), (std::vector<int32_t>{0}));
    EXPECT_EQ(Plan.Factor(0, Item(u"North").Number()), 6.0);
    EXPECT_EQ(Plan.Factor(0, Item(u"South").Number()), 2.0);
    EXPECT_EQ(Plan.Factor(0, Item(u"East").Number()), 1.0);
    // Along a tree axis of the same dimension the axis carries the factors.
    Planner->LoadTreeFactor(&Tree(u"T1"));
    Load(false);
    EXPECT_FALSE(Plan.HasFactors());
    EXPECT_FALSE(Planner->TreeFactor());
}

TEST_F(ItemsFilterPlanner, DateAndTimeTreesWithFactorsAreRefused) {
    const auto run = [&](TStringList input, auto operation) {
        auto command = Db.Command(std::move(input), test::TreeFields());
        test::OnTrees(Dimensions(), *command, true, [&](TTreeList& trees) { operation(trees, *command); });
        return test::Answer(*command);
    };
    run({u"Dimension=Day", u"Tree=Quarters"},
        [](TTreeList& trees, TDataCommand& command) { trees.CreateTree(command, true); });
    EXPECT_EQ(run({u"Dimension=Day", u"Tree=Quarters", u"Parent=Top", u"Sum=Q1", u"Factor=2"},
                  [](TTreeList& trees, TDataCommand& command) { trees.FindName(u"Quarters")->CreateTreeSum(command); }),
              "OK|Records=1");
    EXPECT_EQ(
        run({u"Dimension=Day", u"Tree=Quarters", u"Sum=Q1", u"Item=2024-03-15"},
            [&](TTreeList&, TDataCommand& command) { CreateTreeItemDeclaration().RunDatabase(*Db.Database, command); }),
        "OK|Records=1");
    EXPECT_EQ(Read({{u"FILTERTREEFACTOR", u"Day.Quarters.Q1"}}),
              "Error: Date/time trees with factors are not allowed.|Dimension=Day");
    // The same tree only filters.
    ASSERT_EQ(Read({{u"FILTERTREE", u"Day.Quarters.Q1"}}), "OK");
    EXPECT_EQ(Filters(), "||Day:2024-03-15");

    // Two main time dimensions meet on a table's time level.
    TStorage times;
    TLevelDimensions timeLevels(times, Dimensions());
    timeLevels.AddDimension(*Dimensions().SecondDimension());
    auto command = Db.Command({});
    TItemsFilterPlanner planner(timeLevels, Dimensions(), *command);
    EXPECT_TRUE(planner.AddItem(u"Hour.10", 0, false, true));
    EXPECT_FALSE(planner.AddItem(u"Minute.10:30", 0, false, true));
    EXPECT_EQ(test::Answer(*command), "Error: More than one time dimension.|Dimension=Hour, Minute");
    // Time items are no filter dates.
    EXPECT_TRUE(planner.FilterDates().empty());
}

TEST_F(ItemsFilterPlanner, RecordCreationTakesTheDateLevelsOwnItems) {
    // As a creation prepares its filter: every item where nothing is filtered, the date level's
    // own items, then the plan.
    const auto prepare = [&] {
        Planner->FillEmpty();
        Planner->ReplaceDateTimeItems();
        Load(true);
    };
    // A day filter and a month-of-year filter become the days both take.
    ASSERT_EQ(Read({{u"FILTER", u"Day.2024-03-15,Day.2024-04-15"}, {u"FILTER", u"MonthOfYear.03"}}, nullptr, true),
              "OK");
    prepare();
    EXPECT_EQ(Filters().substr(Filters().rfind('|')), "|Day:2024-03-15");
    EXPECT_EQ(Planner->CreateRecords(), 4 * 1000);
    EXPECT_EQ(Plan.CreateRecords(), 4 * 1000);
    // A month of year alone: every March day of the calendar (1990 to 2100).
    ASSERT_EQ(Read({{u"FILTER", u"MonthOfYear.03"}}, nullptr, true), "OK");
    prepare();
    ASSERT_EQ(Planner->Filters(2).size(), 1u);
    EXPECT_EQ(Planner->Filters(2)[0].Dimension, Dimensions().DayDimension());
    EXPECT_EQ(Planner->ItemsCount(2), 31 * 111);
    // No day that every filter takes: the level is left without items, and nothing is created.
    ASSERT_EQ(Read({{u"FILTER", u"Day.2024-04-15"}, {u"FILTER", u"MonthOfYear.03"}}, nullptr, true), "OK");
    prepare();
    EXPECT_TRUE(Planner->Filters(2).empty());
    EXPECT_EQ(Plan.CreateRecords(), 0);
}

TEST_F(ItemsFilterPlanner, LookupKeyAndItems) {
    ASSERT_EQ(Read({{u"FILTER", u"Region.South,Region.North"},
                    {u"FILTER", u"MonthOfYear.03"},
                    {u"FILTER", u"Day.2024-03-15"}}),
              "OK");
    const auto number = [](const TDimension* dimension) { return StrToUtf8(IntToStr(dimension->Number())); };
    const auto item = [](TItem& entry) { return StrToUtf8(IntToStr(entry.Number())); };
    const std::string expected = "<0>" + number(&Region) + ":" + item(Item(u"North")) + "," + item(Item(u"South")) +
                                 "<1><2>" + number(Dimensions().DayDimension()) + ":" +
                                 std::to_string(Day(u"2024-03-15")) + "#" +
                                 number(Dimensions().FixedDimension(TDimensionKind::dkMonthOfYear)) + ":3";
    EXPECT_EQ(StrToUtf8(Planner->LookupKey()), expected);
    EXPECT_EQ(StrToUtf8(Plan.LookupKey()), expected);
    TItemArray items;
    Planner->GetItems(items, true, true);
    std::string names;
    for (const TItem* entry : items) names += (names.empty() ? "" : ",") + StrToUtf8(entry->Name());
    EXPECT_EQ(names, "2024-03-15,03,North,South");
}

TEST_F(ItemsFilterPlanner, DateRulesAndOffsets) {
    ASSERT_EQ(Read({{u"FILTER", u"Day.2024-03-15"}}), "OK");
    // A lookup's date rule adds the periods; the selected day stays.
    Planner->Consolidate(0, TDateCalc::dcYearToDate);
    EXPECT_EQ(Planner->Filters(2)[0].Items.size(), 75u);
    TItemArray items;
    Planner->DateFilterItems(items);
    ASSERT_EQ(items.size(), 75u);
    EXPECT_EQ(items.front()->Name(), u"2024-01-01");
    EXPECT_EQ(items.back()->Name(), u"2024-03-15");
    // An offset shifts a date item before it is filtered, and the filter dates note the shifted one.
    Request = Db.Command({});
    Planner = std::make_unique<TItemsFilterPlanner>(Levels, Dimensions(), *Request);
    ASSERT_TRUE(Planner->AddItem(u"Day.2024-03-15", 45, false, true));
    EXPECT_EQ(Filters(), "||Day:2024-04-29");
    EXPECT_EQ(Planner->FilterDates(), (TStringList{u"2024-04-29"}));
}

}  // namespace
}  // namespace molvex
