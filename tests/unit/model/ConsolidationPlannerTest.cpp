// Consolidate Records as a client sees it: the columns, the sort, NULLS and MAXRECORDS read from a
// request, planned, consolidated by the engine and written as fields and records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/ItemsFilterPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "storage/ConsolidationStorage.h"
#include "storage/Storage.h"
#include "storage/StorageItemsFilter.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;

// Its columns and sort keys planned in the order of their lines.
bool Plan(const TRecordRequest& request, TConsolidationPlanner& planner, TDataCommand& command) {
    // Each parameter the request hands over goes to planner.Add, and error lines collect in the
    // command's output. Callers test the result first, so a refused column or sort key ends the
    // run before any consolidation starts.
    return request.Apply(nullptr, {}, command.Output(),
                         [&](const TRecordParameter& parameter) { return planner.Add(command, parameter); });
}

// Two tables: Sales keyed by Region and Product, and Stock keyed by Article (ten articles, the
// first five without stock).
class ConsolidationPlanner : public ::testing::Test {
protected:
    // The items are named out of alphabetical order on purpose of the checks: Region stands as
    // South, North, East and Product as Pear, Apple. Rows in item order can so be told from rows
    // sorted by text, which would begin with East or Apple.
    void SetUp() override {
        FRegion = &Add(u"Region", u"South,North,East");
        FProduct = &Add(u"Product", u"Pear,Apple");
        FArticle = &Add(u"Article", u"A01,A02,A03,A04,A05,A06,A07,A08,A09,A10");
        // The order of these two calls fixes the key layout: Sale must pass the region's number
        // first and the product's second.
        FSalesLevels.AddDimension(*FRegion);
        FSalesLevels.AddDimension(*FProduct);
        // Fields are addressed by index in the order they are added, doubles and strings counted
        // apart: Amount is double 0, Price double 1 and Note string 0. Sale relies on these
        // indexes.
        FSales.AddDouble(u"Amount", TValueCalc::vcSum);
        FSales.AddDouble(u"Price", TValueCalc::vcSum);
        FSales.AddString(u"Note");
        // All prices are negative, so a maximum that wrongly began at zero would show. South's
        // Apple record has an empty note, which lets MIN=Note prove that an empty text does not
        // win: South answers "ripe".
        Sale(u"South", u"Pear", 10, -5, u"ripe");
        Sale(u"South", u"Apple", 30, -2, u"");
        Sale(u"North", u"Pear", 20, -7, u"green");
        Sale(u"East", u"Apple", 30, -1, u"red");
        FStockLevels.AddDimension(*FArticle);
        FStock.AddDouble(u"Amount", TValueCalc::vcSum);
        for (int32_t index = 0; index < 10; ++index) {
            const int32_t items[] = {FArticle->Items().Item(static_cast<size_t>(index)).Number()};
            // Indexes 0 to 4 (A01 to A05) store 0, the later ones index + 1, so A06 holds 6 and
            // A10 holds 10. The stored zeros are what NULLS=FALSE skips.
            const TStorageDouble doubles[] = {{0, index < 5 ? 0.0 : index + 1.0}};
            bool isNew = false;
            FStock.SetRecord(items, doubles, {}, false, isNew);
        }
    }
    TDimensionList& Dimensions() const { return FDatabase.Dimensions(); }
    TDimension& Add(const char16_t* name, const char16_t* items) { return FDatabase.AddDimension(name, items); }
    void Sale(const char16_t* region, const char16_t* product, double amount, double price, const char16_t* note) {
        // Region and product must name items made in SetUp, because the result of each lookup is
        // dereferenced at once.
        const int32_t items[] = {FRegion->Items().FindItem(region)->Number(),
                                 FProduct->Items().FindItem(product)->Number()};
        const TStorageDouble doubles[] = {{0, amount}, {1, price}};
        const TStorageString strings[] = {{0, note}};
        bool isNew = false;
        FSales.SetRecord(items, doubles, strings, false, isNew);
    }

    // The answer of Consolidate Records over a table: its records, or its output lines when it
    // failed. parallelRecords and threads stand in for the server's setting.
    struct TAnswer {
        // Stays empty when planning or consolidation fails, so the error cases can check that no
        // records came with the message.
        std::string Records;
        std::string Output;
        std::string Statistic;
        int32_t Fields = 0;
    };
    TAnswer Consolidate(TLevelDimensions& levels, TStringList input, int32_t threads = 1,
                        int64_t parallelRecords = 100000) {
        auto command = FDatabase.Command(std::move(input));
        const TRecordRequest request = TRecordRequest::Bind(*command);
        // The switches of the request are read first and the two server values set over them, so a
        // PARALLEL line in the input still counts while the thread count and threshold come from
        // the test.
        TConsolidationOptions options = TConsolidationOptions::Of(request.Switches);
        options.Threads = threads;
        options.ParallelRecords = parallelRecords;
        TConsolidationPlanner planner(levels, Dimensions(), options);
        TConsolidationStorage result;
        // The && keeps the order: nothing is consolidated when planning has failed. Output and
        // statistic are copied below in either case, the records just on success.
        const bool done =
            Plan(request, planner, *command) && planner.ConsolidateRecordsToOutput(*command, result, nullptr, nullptr);
        TAnswer answer;
        answer.Output = Lines(command->Output());
        answer.Statistic = Lines(command->Statistic());
        // Counts the fields of the consolidation, not the columns written, which is how a test
        // sees that two columns share one field.
        answer.Fields = result.DoublesCount() + result.StringsCount();
        if (done) answer.Records = test::Records(*command);
        return answer;
    }
    TAnswer Sales(TStringList input) { return Consolidate(FSalesLevels, std::move(input)); }
    // Show Table Items over Sales.
    std::string SalesItems(TStringList input) {
        auto command = FDatabase.Command(std::move(input));
        const TRecordRequest request = TRecordRequest::Bind(*command);
        TConsolidationPlanner planner(FSalesLevels, Dimensions(), TConsolidationOptions::Of(request.Switches));
        TConsolidationStorage result;
        // Takes the same planning path as Consolidate but asks for item combinations. On failure
        // the error lines are returned in place of the records, so one string serves both kinds of
        // expectation.
        if (!Plan(request, planner, *command) || !planner.ConsolidateItemsToOutput(*command, result, nullptr))
            return Lines(command->Output());
        return test::Records(*command);
    }

    // Members are initialized in the order they are declared: the database and each storage must
    // stay above the level objects whose initializers refer to them.
    test::TModelDatabase FDatabase{"consolidation_planner"};
    TDimension* FRegion = nullptr;
    TDimension* FProduct = nullptr;
    TDimension* FArticle = nullptr;
    TStorage FSales;
    TLevelDimensions FSalesLevels{FSales, FDatabase.Dimensions()};
    TStorage FStock;
    TLevelDimensions FStockLevels{FStock, FDatabase.Dimensions()};
};

TEST_F(ConsolidationPlanner, RowsFollowTheTableLevelsAndColumnsTheSelects) {
    // Region before Product, as the table's levels stand, each in item order; fields as named.
    const TAnswer answer = Sales({u"DIMENSION=Product,Region", u"SUM=Amount"});
    EXPECT_EQ(answer.Output, "OK");
    EXPECT_EQ(answer.Records, R"([["Pear","South",10],["Apple","South",30],["Pear","North",20],["Apple","East",30]])");
    EXPECT_EQ(answer.Statistic, "Records=4");

    // Columns in the order of the lines across parameters; two SUMs of Amount share one field.
    const TAnswer shared = Sales({u"SUM=Amount.Total", u"DIMENSION=Region", u"SUM=Amount", u"MIN=Note"});
    EXPECT_EQ(shared.Records, R"([[40,"South",40,"ripe"],[20,"North",20,"green"],[30,"East",30,"red"]])");
    // Three value columns need two fields: one double for both sums of Amount and one string for
    // the minimum of Note.
    EXPECT_EQ(shared.Fields, 2);

    // A division applies to the written values only.
    EXPECT_EQ(Sales({u"DIMENSION=Region", u"AVERAGE=Amount.Mean.1000"}).Records,
              R"([["South",0.02],["North",0.02],["East",0.03]])");

    // No column at all.
    const TAnswer none = Sales({u"SORT=Amount"});
    // A sort key is no column, so SORT alone leaves nothing to write and the request is refused.
    EXPECT_EQ(none.Output, "Error: No dimension or calculation set.");
    EXPECT_EQ(none.Records, "");
}

TEST_F(ConsolidationPlanner, SortKeysAndTheirErrors) {
    // East and South tie at 30, and the second key decides by text: East before South, although
    // South comes first in item order.
    EXPECT_EQ(Sales({u"DIMENSION=Product,Region", u"SUM=Amount", u"SORT=[Amount].[desc],[Region]"}).Records,
              R"([["Apple","East",30],["Apple","South",30],["Pear","North",20],["Pear","South",10]])");
    EXPECT_EQ(Sales({u"DIMENSION=Region", u"SUM=Amount", u"SORT=Region.D"}).Records,
              R"([["South",40],["North",20],["East",30]])");
    EXPECT_EQ(Sales({u"DIMENSION=Region", u"MAX=Note", u"SORT=Note.asc,Region"}).Records,
              R"([["North","green"],["East","red"],["South","ripe"]])");

    // The duplicate check ignores case, so "amount" clashes with "Amount" and is reported as it
    // was typed, while the order word comes back in capitals. Price is a field of the table but no
    // column of these requests, and a sort can name just the latter.
    const struct {
        const char16_t* Sort;
        std::string Output;
    } errors[] = {
        {u"SORT=Amount,amount.desc", "Error: Sort is not unique.|Sort=amount"},
        {u"SORT=[Amount].[down]", "Error: Invalid order.|Order=DOWN"},
        {u"SORT=Price", "Error: Field not found.|Field=Price"},
        {u"SORT=Amount.asc.more", "Error: Invalid sort."},
        {u"SORT=[ ].asc", "Error: Sort is empty."},
    };
    for (const auto& entry : errors) {
        SCOPED_TRACE(StrToUtf8(entry.Sort));
        const TAnswer answer = Sales({u"DIMENSION=Region", u"SUM=Amount", entry.Sort});
        EXPECT_EQ(answer.Output, entry.Output);
        EXPECT_EQ(answer.Records, "");
    }
}

// MAXRECORDS limits the positions looked at, not the records written. With NULLS=FALSE and 7,
// positions 1 to 5 are empty and skipped, which leaves A06 and A07. Zero and negative values set
// no limit.
TEST_F(ConsolidationPlanner, NullsAndMaxRecords) {
    const struct {
        std::vector<TString> Input;
        std::string Articles;
        std::string Records;
    } cases[] = {
        // The first five rows are empty: skipped, but they use up positions.
        {{u"NULLS=FALSE", u"MAXRECORDS=10"}, "A06,A07,A08,A09,A10", "Records=5"},
        {{u"NULLS=FALSE", u"MAXRECORDS=7"}, "A06,A07", "Records=2"},
        {{u"MAXRECORDS=3"}, "A01,A02,A03", "Records=3"},
        {{u"MAXRECORDS=0"}, "A01,A02,A03,A04,A05,A06,A07,A08,A09,A10", "Records=10"},
        {{u"MAXRECORDS=-2", u"NULLS=false"}, "A06,A07,A08,A09,A10", "Records=5"},
    };
    for (const auto& entry : cases) {
        TStringList input{u"DIMENSION=Article", u"SUM=Amount"};
        input.insert(input.end(), entry.Input.begin(), entry.Input.end());
        const TAnswer answer = Consolidate(FStockLevels, input);
        SCOPED_TRACE(answer.Records);
        std::string articles;
        // Collects the article names from the written records: each match of a quote followed by A
        // yields the three characters after the quote, and the search goes on one character later.
        // It works because article names are the sole texts in this answer.
        for (size_t at = answer.Records.find("\"A"); at != std::string::npos; at = answer.Records.find("\"A", at + 1))
            articles += (articles.empty() ? "" : ",") + answer.Records.substr(at + 1, 3);
        EXPECT_EQ(articles, entry.Articles);
        // The statistic counts records written, so skipped empty rows are missing from it: 2 for
        // MAXRECORDS=7, not 7.
        EXPECT_EQ(answer.Statistic, entry.Records);
    }
}

// Pear has -5 in South and -7 in North: the group sees just -7, which is also the minimum. Apple
// has -2 in South and -1 in East: the group gives -1 and the ungrouped minimum -2. A maximum
// started from zero, or from South's record, would give other values.
TEST_F(ConsolidationPlanner, GroupedMaxStartsFromTheFirstContributionInTheGroup) {
    // Apple's first record (South) lies outside the group; the others are negative.
    EXPECT_EQ(
        Sales({u"DIMENSION=Product", u"GROUPMAX=Price.Top,0.NONE,Region.North,Region.East", u"MIN=Price"}).Records,
        R"([["Pear",-7,-7],["Apple",-1,-2]])");
    EXPECT_EQ(Sales({u"DIMENSION=Product", u"CALCDOUBLE=Margin"}).Output,
              "Error: Calculated fields are not supported.|Field=Margin");
    EXPECT_EQ(Sales({u"DIMENSION=Product", u"SUM=Weight"}).Output, "Error: Field not in table.|Field=Weight");
}

TEST_F(ConsolidationPlanner, TableItemsListTheCombinationsThatHoldRecords) {
    // Without a DIMENSION line all levels of the table are listed. Three regions and two products
    // allow six combinations, of which four hold a record.
    EXPECT_EQ(SalesItems({}), R"([["South","Pear"],["South","Apple"],["North","Pear"],["East","Apple"]])");
    // South has two records but is listed once.
    EXPECT_EQ(SalesItems({u"DIMENSION=Region"}), R"([["South"],["North"],["East"]])");
    // FIND matches the items of the dimension named last.
    EXPECT_EQ(SalesItems({u"DIMENSION=Product,Region", u"FIND=s%", u"SORT=Product"}),
              R"([["Apple","South"],["Pear","South"]])");
    // Both products contain an e, so FIND keeps all four combinations and MAXRECORDS cuts them to
    // the first two.
    EXPECT_EQ(SalesItems({u"DIMENSION=Region,Product", u"FIND=%e%", u"MAXRECORDS=2"}),
              R"([["South","Pear"],["South","Apple"]])");
    // An item list has no value columns, so even a field of the table cannot be a sort key here.
    EXPECT_EQ(SalesItems({u"DIMENSION=Region", u"SORT=Amount"}), "Error: Field not found.|Field=Amount");
}

// Sales by region and day, read with the items filter of the same request.
class ConsolidationPlannerFilters : public ConsolidationPlanner {
protected:
    void SetUp() override {
        // Must run first: it creates the regions used as the first level and in the lookups below.
        ConsolidationPlanner::SetUp();
        FDaysLevels.AddDimension(*FRegion);
        FDaysLevels.AddDimension(*Dimensions().DayDimension());
        FDays.AddDouble(u"Amount", TValueCalc::vcSum);
        // The amounts are powers of two, so a sum tells which records went into it: 3 is 1 + 2,
        // both South in March 2024, and 24 is 8 + 16, both North.
        const struct {
            const char16_t* Region;
            int32_t Day;
            double Amount;
        } sales[] = {{u"South", 20240315, 1}, {u"South", 20240310, 2},  {u"South", 20230315, 4},
                     {u"North", 20240315, 8}, {u"North", 20230315, 16}, {u"East", 20220315, 32}};
        for (const auto& sale : sales) {
            const int32_t items[] = {FRegion->Items().FindItem(sale.Region)->Number(), sale.Day};
            const TStorageDouble doubles[] = {{0, sale.Amount}};
            bool isNew = false;
            FDays.SetRecord(items, doubles, {}, false, isNew);
        }
    }
    // The request's filter parameters are FILTER values.
    std::string Run(TStringList input, const TStringList& filters) {
        auto command = FDatabase.Command(std::move(input));
        const TRecordRequest request = TRecordRequest::Bind(*command);
        // The filter is declared before the planner, which keeps a pointer to it. The request's
        // own filter items are added before the columns are planned, so both sources meet in one
        // filter.
        TItemsFilterPlanner filter(FDaysLevels, Dimensions(), *command);
        TConsolidationPlanner planner(FDaysLevels, Dimensions(), TConsolidationOptions::Of(request.Switches), &filter);
        for (const TString& text : filters)
            if (!filter.AddItem(text, 0, true, true)) return Lines(command->Output());
        if (!Plan(request, planner, *command)) return Lines(command->Output());
        filter.LoadTreeFactor(nullptr);
        filter.CheckAttributeDimensions();
        if (!planner.CreateDateGroups(command->Output())) return Lines(command->Output());
        // The plan has one place for each dimension of the table. It is filled from the filter and
        // the planner's conversions, so this follows CreateDateGroups and precedes the
        // consolidation that reads it.
        TStorageItemsFilter plan(FDays.DimensionsCount());
        filter.LoadAndOptimize(false, planner.Conversions(), plan);
        TConsolidationStorage result;
        if (!planner.ConsolidateRecordsToOutput(*command, result, &plan, nullptr)) return Lines(command->Output());
        return test::Records(*command);
    }

    TStorage FDays;
    TLevelDimensions FDaysLevels{FDays, FDatabase.Dimensions()};
};

// An offset of -365 means a year, not a count of days: with 29 February 2024 in between, 365 days
// back would be 2023-03-16, yet the expected 4 and 16 are the amounts of 2023-03-15. East has a
// record in 2022 alone and drops out.
TEST_F(ConsolidationPlannerFilters, DateGroupsReadTheFilteredDatesThroughTheirRule) {
    // The filtered day, and the same day a year before through the grouped field's offset.
    EXPECT_EQ(Run({u"DIMENSION=Region", u"SUM=Amount", u"GROUPSUM=Amount.LastYear,-365.NONE"}, {u"Day.2024-03-15"}),
              R"([["South",1,4],["North",8,16]])");
    // Without a date rule or group nothing changes: the filter alone decides.
    EXPECT_EQ(Run({u"DIMENSION=Region", u"SUM=Amount"}, {u"Day.2024-03-15,Day.2024-03-10"}),
              R"([["South",3],["North",8]])");
    // The day is fixed by the filter and again by the group, and such a request is refused instead
    // of answered with an empty field.
    EXPECT_EQ(Run({u"DIMENSION=Region", u"GROUPSUM=Amount.Tenth,0.NONE,Day.2024-03-10"}, {u"Day.2024-03-15"}),
              "Error: Date is filter set and date in group.|Field=Tenth");
    // GROUPSTOFILTERS: the groups' items also filter the records.
    EXPECT_EQ(
        Run({u"DIMENSION=Region", u"SUM=Amount", u"GROUPSUM=Amount.North,0.NONE,Region.North", u"GROUPSTOFILTERS=TRUE"},
            {}),
        R"([["North",24,24]])");
    // Without the switch the group limits its own field alone: South and East keep their rows and
    // full sums, with 0 in the grouped column.
    EXPECT_EQ(Run({u"DIMENSION=Region", u"SUM=Amount", u"GROUPSUM=Amount.North,0.NONE,Region.North"}, {}),
              R"([["South",7,0],["North",24,24],["East",32,0]])");
}

// A table keyed by weekday, region, day (and product): its first date level is the weekday, but
// DIMENSION=Month reads the days.
class ConsolidationPlannerDates : public ConsolidationPlanner {
protected:
    TAnswer Months(bool withProduct, bool parallel) {
        TStorage storage;
        TLevelDimensions levels(storage, Dimensions());
        TDimension& weekday = *Dimensions().FixedDimension(TDimensionKind::dkDayOfWeek);
        levels.AddDimension(weekday);
        levels.AddDimension(*FRegion);
        levels.AddDimension(*Dimensions().DayDimension());
        if (withProduct) levels.AddDimension(*FProduct);
        storage.AddDouble(u"Amount", TValueCalc::vcSum);
        TItemList& days = Dimensions().DayDimension()->Items();
        // Days are taken by position in the calendar, so adding 0 to 99 to this one gives
        // consecutive days up to 2024-02-27.
        const size_t first = static_cast<size_t>(days.FindItem(20231120)->Position());
        for (int32_t index = 0; index < 400; ++index) {
            // 100 days from 2023-11-20 on: four months.
            TItem& day = days.Item(first + static_cast<size_t>(index * 37 % 100));
            const int32_t items[] = {ConvertItemNumber(day, weekday), FRegion->Items().Item(index % 3).Number(),
                                     day.Number(), FProduct->Items().Item(index % 2).Number()};
            const TStorageDouble doubles[] = {{0, 1.0 / (index + 3)}};
            bool isNew = false;
            storage.SetRecord(std::span<const int32_t>(items, withProduct ? 4 : 3), doubles, {}, false, isNew);
        }
        return Consolidate(
            levels,
            {u"DIMENSION=Month", u"SUM=Amount", u"COUNT=Amount", parallel ? u"PARALLEL=TRUE" : u"PARALLEL=FALSE"}, 3,
            1);
    }
};

TEST_F(ConsolidationPlannerDates, MonthsOfDaysBelowTheWeekdaysRunInParallelAsInSequence) {
    for (const bool withProduct : {false, true}) {
        SCOPED_TRACE(withProduct);
        const TAnswer sequential = Months(withProduct, false);
        const TAnswer parallel = Months(withProduct, true);
        EXPECT_EQ(sequential.Output, "OK");
        EXPECT_EQ(sequential.Records.substr(0, 12), R"([["2023-11",)");
        EXPECT_EQ(parallel.Records, sequential.Records);
        // The days are the last level of the three-level table: the walk cannot divide there.
        EXPECT_EQ(parallel.Statistic, withProduct ? "Parallel=True|Records=4" : "Records=4");
        EXPECT_EQ(sequential.Statistic, "Records=4");
    }
}

}  // namespace
}  // namespace molvex
