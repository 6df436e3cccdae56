// Consolidate Records With Totals as a client sees it: the layout words read from a request, the
// totals planned over a consolidation and written with their level, kind and text.
#include <gtest/gtest.h>

#include <string>

#include "model/dimensions/ItemList.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/TotalsPlanner.h"
#include "storage/ConsolidationStorage.h"
#include "storage/Storage.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;

// Sales keyed by Region and Product: South sells both products, North only pears, East only
// apples.
class TotalsPlanner : public ::testing::Test {
protected:
    void SetUp() override {
        FRegion = &FDatabase.AddDimension(u"Region", u"South,North,East");
        FProduct = &FDatabase.AddDimension(u"Product", u"Pear,Apple");
        FLevels.AddDimension(*FRegion);
        FLevels.AddDimension(*FProduct);
        FSales.AddDouble(u"Amount", TValueCalc::vcSum);
        FSales.AddString(u"Note");
        Sale(u"South", u"Pear", 10, u"ripe");
        Sale(u"South", u"Apple", 30, u"");
        Sale(u"North", u"Pear", 20, u"green");
        Sale(u"East", u"Apple", 30, u"red");
    }
    void Sale(const char16_t* region, const char16_t* product, double amount, const char16_t* note) {
        const int32_t items[] = {FRegion->Items().FindItem(region)->Number(),
                                 FProduct->Items().FindItem(product)->Number()};
        const TStorageDouble doubles[] = {{0, amount}};
        const TStorageString strings[] = {{0, note}};
        bool isNew = false;
        FSales.SetRecord(items, doubles, strings, false, isNew);
    }

    // The records of the answer, or its output lines when it failed. threads and parallelRecords
    // stand in for the server's setting.
    std::string Totals(TStringList input, int32_t threads = 1, int64_t parallelRecords = 100000) {
        auto command = FDatabase.Command(std::move(input));
        const TRecordRequest request = TRecordRequest::Bind(*command);
        TConsolidationOptions options = TConsolidationOptions::Of(request.Switches);
        options.Threads = threads;
        options.ParallelRecords = parallelRecords;
        TConsolidationPlanner planner(FLevels, FDatabase.Dimensions(), options);
        TTotalsPlanner totals(planner, FDatabase.Dimensions());
        TConsolidationStorage result;
        const bool done =
            request.Apply(nullptr, {}, command->Output(),
                          [&](const TRecordParameter& parameter) { return planner.Add(*command, parameter); }) &&
            totals.Parse(command->Output(), request.Switches) &&
            totals.ConsolidateRecordsWithTotalsToOutput(*command, result, nullptr, nullptr);
        FStatistic = Lines(command->Statistic());
        if (!done) return Lines(command->Output());
        EXPECT_EQ(Lines(command->Output()), "OK");
        return test::Records(*command);
    }

    test::TModelDatabase FDatabase{"totals_planner"};
    TDimension* FRegion = nullptr;
    TDimension* FProduct = nullptr;
    TStorage FSales;
    TLevelDimensions FLevels{FSales, FDatabase.Dimensions()};
    // The statistic lines of the last answer.
    std::string FStatistic;
};

TEST_F(TotalsPlanner, WithoutTotalDimensionAGrandtotalAboveTheRecords) {
    EXPECT_EQ(Totals({u"DIMENSION=Region", u"SUM=Amount"}),
              R"([[1,"Total","","",90],[2,"Record","","South",40],[2,"Record","","North",20],)"
              R"([2,"Record","","East",30]])");
    // MAXRECORDS does not limit this answer.
    EXPECT_EQ(Totals({u"DIMENSION=Region", u"SUM=Amount", u"MAXRECORDS=1", u"GRANDTOTALPOSITION=B"}),
              R"([[2,"Record","","South",40],[2,"Record","","North",20],[2,"Record","","East",30],)"
              R"([1,"Total","","",90]])");
}

TEST_F(TotalsPlanner, NestedTotalsByPosition) {
    // Region totals after their products, product totals after their records, no grand total.
    EXPECT_EQ(Totals({u"TOTALDIMENSION=Region", u"TOTALDIMENSION=Product", u"SUM=Amount", u"GRANDTOTALPOSITION=NONE",
                      u"TOTALPOSITION=BOTTOM"}),
              R"([[3,"Record","","South","Pear",10],[2,"Total","South, Pear","South","Pear",10],)"
              R"([3,"Record","","South","Apple",30],[2,"Total","South, Apple","South","Apple",30],)"
              R"([1,"Total","South","South","",40],)"
              R"([3,"Record","","North","Pear",20],[2,"Total","North, Pear","North","Pear",20],)"
              R"([1,"Total","North","North","",20],)"
              R"([3,"Record","","East","Apple",30],[2,"Total","East, Apple","East","Apple",30],)"
              R"([1,"Total","East","East","",30]])");
    // The same tree with the totals above their rows, the grand total first; a plain DIMENSION
    // column stays empty in every total row.
    EXPECT_EQ(Totals({u"TOTALDIMENSION=Region", u"DIMENSION=Product", u"SUM=Amount", u"TOTALPOSITION=t"}),
              R"([[1,"Total","","","",90],[2,"Total","South","South","",40],[3,"Record","","South","Pear",10],)"
              R"([3,"Record","","South","Apple",30],[2,"Total","North","North","",20],)"
              R"([3,"Record","","North","Pear",20],[2,"Total","East","East","",30],)"
              R"([3,"Record","","East","Apple",30]])");
}

TEST_F(TotalsPlanner, TotalTextFormatsAndTotalOnly) {
    const struct {
        const char16_t* Format;
        std::string Records;
    } cases[] = {
        {u"TOTALTEXTFORMAT=ALL", R"([[2,"Total","South","South","",40],[3,"Total","South, Pear","South","Pear",10],)"},
        {u"TOTALTEXTFORMAT=ALLWITHDIM", R"([[2,"Total","Region: South","South","",40],)"
                                        R"([3,"Total","Region: South, Product: Pear","South","Pear",10],)"},
        {u"TOTALTEXTFORMAT=allwithdimension", R"([[2,"Total","Region: South","South","",40],)"
                                              R"([3,"Total","Region: South, Product: Pear","South","Pear",10],)"},
        {u"TOTALTEXTFORMAT=LAST", R"([[2,"Total","South","South","",40],[3,"Total","Pear","South","Pear",10],)"},
        {u"TOTALTEXTFORMAT=LASTWITHDIM",
         R"([[2,"Total","Region: South","South","",40],[3,"Total","Product: Pear","South","Pear",10],)"},
    };
    for (const auto& entry : cases) {
        // Only total rows; the grand total stands first and is left out here.
        const std::string records =
            Totals({u"TOTALDIMENSION=Region.Region", u"TOTALDIMENSION=Product.Kind", u"SUM=Amount", u"TOTALONLY=TRUE",
                    u"GRANDTOTALPOSITION=BOTTOM", entry.Format});
        EXPECT_EQ(records.substr(0, entry.Records.size()), entry.Records) << StrToUtf8(entry.Format);
        EXPECT_EQ(records.find("Record"), std::string::npos);
    }
}

TEST_F(TotalsPlanner, TotalValuesAndTheirSort) {
    // The average of a total is over all its records: 90 / 4, not the mean of 20, 20 and 30.
    EXPECT_EQ(Totals({u"TOTALDIMENSION=Region", u"AVERAGE=Amount", u"MAX=Note", u"SUM=Note", u"TOTALONLY=TRUE"}),
              R"([[1,"Total","","",22.5,"ripe","ripe..."],[2,"Total","South","South",20,"ripe","ripe"],)"
              R"([2,"Total","North","North",20,"green","green"],[2,"Total","East","East",30,"red","red"]])");
    // Subtotals in item order without a sort, by their sum with one; a division applies.
    EXPECT_EQ(Totals({u"TOTALDIMENSION=Region", u"SUM=Amount.Amount.10", u"SORT=Amount.D", u"TOTALONLY=TRUE"}),
              R"([[1,"Total","","",9],[2,"Total","South","South",4],[2,"Total","East","East",3],)"
              R"([2,"Total","North","North",2]])");
    // A dimension key orders the subtotals by their items' texts.
    EXPECT_EQ(Totals({u"TOTALDIMENSION=Region", u"SUM=Amount", u"SORT=Region", u"TOTALONLY=TRUE"}),
              R"([[1,"Total","","",90],[2,"Total","East","East",30],[2,"Total","North","North",20],)"
              R"([2,"Total","South","South",40]])");
}

TEST_F(TotalsPlanner, LayoutAndColumnErrors) {
    const struct {
        TStringList Input;
        std::string Output;
    } cases[] = {
        {{u"SUM=Amount", u"GRANDTOTALPOSITION=MIDDLE"},
         "Error: Invalid grandtotal position.|GrandtotalPosition=MIDDLE"},
        {{u"SUM=Amount", u"TOTALPOSITION=NONE"}, "Error: Invalid total position.|TotalPosition=NONE"},
        {{u"SUM=Amount", u"TOTALTEXTFORMAT=FIRST"}, "Error: Invalid total text format.|TotalTextFormat=FIRST"},
        {{u"SORT=Amount"}, "Error: No dimension, total-dimension or calculation set."},
        {{u"TOTALDIMENSION=Region", u"SORT=Price"}, "Error: Field not found.|Field=Price"},
    };
    for (const auto& entry : cases) EXPECT_EQ(Totals(entry.Input), entry.Output);
}

// Above the parallel threshold the consolidation runs in parallel, and the totals answer exactly
// as with PARALLEL=FALSE.
TEST_F(TotalsPlanner, ParallelAnswerEqualsTheSequentialOne) {
    TStringList input = {u"TOTALDIMENSION=Product", u"TOTALDIMENSION=Region", u"SUM=Amount", u"AVERAGE=Amount",
                         u"MIN=Note"};
    const std::string parallel = Totals(input, 4, 1);
    EXPECT_EQ(FStatistic, "Parallel=True|Records=11");
    input.push_back(u"PARALLEL=FALSE");
    EXPECT_EQ(Totals(input, 4, 1), parallel);
    EXPECT_EQ(FStatistic, "Records=11");
}

}  // namespace
}  // namespace molvex
