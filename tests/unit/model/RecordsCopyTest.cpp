// Copy Records at the table: the consolidation onto the destination's dimensions, fixing, spreading
// and shifting, the scaling of the field kinds, and the refusals that must leave the destination
// untouched.
#include <gtest/gtest.h>

#include <string>

#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/write/RecordsCopy.h"
#include "model/tables/write/TableRecords.h"
#include "support/ModelDatabase.h"
#include "support/RecordRequest.h"
#include "support/StorageRecords.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

// Sales keyed by Region (North, South, East) and Day with the Double Amount and the String Note;
// Plan keyed by Product (All, P1 to P4) and Month with the Doubles Plan and Top and the String Text.
class RecordsCopy : public ::testing::Test {
protected:
    // Builds both tables and puts three records into Sales, on which the expected numbers below
    // rest: January 2024 holds 10 for North and 30 for South, February holds 5 for North, and East
    // has none. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
    // constructor.
    RecordsCopy() {
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Sales.CreateDimensions({&Region, Db.Dimensions().DayDimension()}, output, added));
        EXPECT_TRUE(Sales.CreateDoubles({u"Amount"}, output, added));
        EXPECT_TRUE(Sales.CreateStrings({u"Note"}, output, added));
        EXPECT_TRUE(Plan.CreateDimensions({&Product, Db.Dimensions().MonthDimension()}, output, added));
        EXPECT_TRUE(Plan.CreateDoubles({u"Plan,Top"}, output, added));
        EXPECT_TRUE(Plan.CreateStrings({u"Text"}, output, added));
        // One output collects the messages of all the calls above, so an empty text shows that
        // none of them complained.
        EXPECT_EQ(test::Lines(output), "");
        const auto set = Db.Command({u"RECORD=[I].[Region].[North],[I].[Day].[2024-01-05],[V].[Amount].[10]",
                                     u"RECORD=[I].[Region].[South],[I].[Day].[2024-01-20],[V].[Amount].[30],"
                                     u"[V].[Note].[b]",
                                     u"RECORD=[I].[Region].[North],[I].[Day].[2024-02-01],[V].[Amount].[5],"
                                     u"[V].[Note].[a]"});
        test::RunBound(TTableRecords(Sales), &TTableRecords::SetRecords, *set);
        // New=3 confirms that the three keys are distinct, so no record has overwritten another.
        EXPECT_EQ(test::Answer(*set), "OK|Records=3|New=3");
    }

    // Runs one copy out of Sales, into Plan unless another destination is given, and returns the
    // answer as text. Success and refusal come back the same way, so a caller compares one string
    // for both. The default limit lies far above what these tests create.
    std::string Copy(TStringList input, TTable* destination = nullptr, int64_t maxRecords = 10000000,
                     TUser* user = nullptr) {
        const auto command = Db.Command(std::move(input), {}, user);
        TRecordsCopy(Sales, destination ? *destination : Plan, maxRecords)
            .Load(TRecordRequest::Bind(*command), *command);
        return test::Answer(*command);
    }
    // Every record in key order: its items joined by ":", "=", its Doubles and Strings joined by "/".
    std::string Records(TTable* table = nullptr) {
        return test::StorageRecords((table ? *table : Plan).Storage(), Db.Dimensions());
    }

    // The order of these members matters: the dimensions and the tables are initialised from Db,
    // so it has to come first, and it is destroyed last, after the tables that refer to it.
    test::TModelDatabase Db{"RecordsCopy"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East");
    // All is an ordinary item here, not a total: spreading over Product without a user counts it
    // as one of five.
    TDimension& Product = Db.AddDimension(u"Product", u"All,P1,P2,P3,P4");
    TTable Sales{*Db.Database};
    TTable Plan{*Db.Database};
};

// January gathers 10 and 30, so its SUM is 40, its MAX 30, its MIN 10 and its count of regions 2;
// February has only the 5. The target of 90 is shared over 40 + 5 = 45, which makes 90 * 40 / 45 =
// 80 and 90 * 5 / 45 = 10. Fifty percent gives 20 and 2.5. The filter on East finds no source
// record, so that copy creates none.
TEST_F(RecordsCopy, ConsolidatesOntoTheDestinationsDimensions) {
    const struct {
        const char* Name;
        TStringList Input;
        const char* Answer;
        const char* Records;
    } cases[] = {
        {"Region summed away, Day converted to Month, Product fixed",
         {u"DIMENSION=[Product].[FIXED].[All]", u"SUM=[Plan].[Amount]"},
         "OK|Records=2",
         "All:2024-01=40/0/|All:2024-02=5/0/"},
        {"a filter on the source",
         {u"DIMENSION=[Product].[FIXED].[All]", u"SUM=[Plan].[Amount]", u"FILTER=[Region].[North]"},
         "OK|Records=2",
         "All:2024-01=10/0/|All:2024-02=5/0/"},
        {"a target shares itself out by the consolidated values",
         {u"DIMENSION=[product].[fixed].[All]", u"TARGET=[Plan].[Amount].[90]"},
         "OK|Records=2",
         "All:2024-01=80/0/|All:2024-02=10/0/"},
        {"a target over a total of 0 writes 0",
         {u"DIMENSION=[Product].[FIXED].[All]", u"TARGET=[Plan].[Amount].[90]", u"FILTER=[Region].[East]"},
         "OK|Records=0",
         ""},
        {"a factor of two parts multiplies by 0; a percent by its hundredth",
         {u"DIMENSION=[Product].[FIXED].[All]", u"FACTOR=[Plan].[Amount]", u"PERCENT=[Top].[Amount].[50]"},
         "OK|Records=2",
         "All:2024-01=0/20/|All:2024-02=0/2.5/"},
        {"the other kinds, and texts",
         {u"DIMENSION=[Product].[FIXED].[All]", u"MAX=[Plan].[Amount]", u"COUNTITEMS=[Top].[Region]",
          u"MAX=[Text].[Note]"},
         "OK|Records=2",
         "All:2024-01=30/2/b|All:2024-02=5/1/a"},
        {"fields in another order than the destination's",
         {u"DIMENSION=[Product].[FIXED].[All]", u"SUM=[Top].[Amount]", u"MIN=[Plan].[Amount]"},
         "OK|Records=2",
         "All:2024-01=10/40/|All:2024-02=5/5/"},
        {"twelve months later",
         {u"DIMENSION=[Product].[FIXED].[P1]", u"SUM=[Plan].[Amount]", u"DATEOFFSET=12"},
         "OK|Records=2",
         "P1:2025-01=40/0/|P1:2025-02=5/0/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A copy replaces only the records whose keys it writes, so without this the records of an
        // earlier case, such as All:2024-02, would still show up in a later one.
        Plan.Clear();
        EXPECT_EQ(Copy(c.Input), c.Answer);
        EXPECT_EQ(Records(), c.Records);
    }
}

// ITEMS spreads every consolidated value in equal shares over the items the user may see; a MAX is
// written whole to each; ITEMSTOTAL gives each item the whole value.
TEST_F(RecordsCopy, SpreadsOverTheItemsTheUserMaySee) {
    // Ann is granted P1 to P4 but not All, so the spread has four items instead of five. January's
    // 40 becomes 40 / 4 = 10 each and February's 5 becomes 1.25, while the MAX values 30 and 5 are
    // repeated unshared. Four items over two months make eight records.
    TUser& ann = Db.AddUser(u"Ann");
    THttpCommandStrings grant;
    ASSERT_TRUE(Db.Dimensions().SetItemUserPermission(
        {.Dimension = u"Product", .Accounts = {u"Ann"}, .Items = {u"P1,P2,P3,P4"}}, grant));
    ASSERT_EQ(grant.Count(), 0u);
    EXPECT_EQ(
        Copy({u"DIMENSION=[Product].[ITEMS]", u"SUM=[Plan].[Amount]", u"MAX=[Top].[Amount]"}, nullptr, 10000000, &ann),
        "OK|Records=8");
    EXPECT_EQ(Records(),
              "P1:2024-01=10/30/|P1:2024-02=1.25/5/|P2:2024-01=10/30/|P2:2024-02=1.25/5/|P3:2024-01=10/30/|"
              "P3:2024-02=1.25/5/|P4:2024-01=10/30/|P4:2024-02=1.25/5/");
    // The range below leaves only the February record, so the January records of the first copy
    // have to go before the table is compared again.
    Plan.Clear();
    EXPECT_EQ(Copy({u"DIMENSION=[Product].[ITEMSTOTAL]", u"SUM=[Plan].[Amount]",
                    u"FILTERRANGE=[Day].[2024-02-01]."
                    u"[2024-12-31]"},
                   nullptr, 10000000, &ann),
              "OK|Records=4");
    // Each of the four items holds the full 5, so the sum over Product is now 20 and no longer the
    // source's 5.
    EXPECT_EQ(Records(), "P1:2024-02=5/0/|P2:2024-02=5/0/|P3:2024-02=5/0/|P4:2024-02=5/0/");
}

// Two spreading columns write every combination of their items, with the shares multiplied.
TEST_F(RecordsCopy, TwoSpreadingColumnsCombine) {
    // Both dimensions of this table are filled by spreading, and neither Day nor the source's
    // Region reaches it. The filter leaves the one record with 30, and each of the 5 * 3 = 15
    // combinations gets 30 * 1/5 * 1/3 = 2.
    TTable wide{*Db.Database};
    THttpCommandStrings output;
    int32_t added = 0;
    ASSERT_TRUE(wide.CreateDimensions({&Product, &Region}, output, added));
    ASSERT_TRUE(wide.CreateDoubles({u"Amount"}, output, added));
    EXPECT_EQ(
        Copy({u"DIMENSION=[Product].[ITEMS],[Region].[ITEMS]", u"SUM=[Amount].[Amount]", u"FILTER=[Day].[2024-01-20]"},
             &wide),
        "OK|Records=15");
    std::string expected;
    // The loops follow the key order in which the records are listed: Product first, then Region,
    // each in the order its items were created.
    for (const char* product : {"All", "P1", "P2", "P3", "P4"})
        for (const char* region : {"North", "South", "East"})
            expected += std::string(expected.empty() ? "" : "|") + product + ":" + region + "=2";
    EXPECT_EQ(Records(&wide), expected);
}

// With ADD the second run adds to what the first one wrote: 40 becomes 80, and the text b is
// appended to itself as bb. Without it the second run leaves the same values as the first. North's
// January record has no Note, yet the MIN is b, so a missing text does not win as the smallest.
TEST_F(RecordsCopy, AddTwiceDoublesAndWithoutAddTheSecondRunSets) {
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add ? "add" : "set");
        Plan.Clear();
        const TStringList input{u"DIMENSION=[Product].[FIXED].[All]", u"SUM=[Plan].[Amount]", u"MIN=[Text].[Note]",
                                add ? u"ADD=TRUE" : u"ADD=FALSE"};
        EXPECT_EQ(Copy(input), "OK|Records=2");
        // The answer is again 2 although both keys exist by now: it counts the records written,
        // not the new ones.
        EXPECT_EQ(Copy(input), "OK|Records=2");
        EXPECT_EQ(Records(), add ? "All:2024-01=80/0/bb|All:2024-02=10/0/aa" : "All:2024-01=40/0/b|All:2024-02=5/0/a");
    }
}

// The source is consolidated before the first write, so a table copies onto itself.
TEST_F(RecordsCopy, SourceAndDestinationMayBeTheSameTable) {
    // Day is not mentioned in the request and is carried over from the source, so each of the
    // three records gets an East twin on its own day. Had the new East records been read as source
    // too, the amounts would come out larger. Only Amount is copied, which leaves the Note of the
    // twins empty.
    EXPECT_EQ(Copy({u"DIMENSION=[Region].[FIXED].[East]", u"SUM=[Amount].[Amount]"}, &Sales), "OK|Records=3");
    EXPECT_EQ(Records(&Sales),
              "North:2024-01-05=10/|North:2024-02-01=5/a|South:2024-01-20=30/b|East:2024-01-05=10/|"
              "East:2024-01-20=30/|East:2024-02-01=5/");
}

// Every refusal comes before the first write.
TEST_F(RecordsCopy, RefusalsWriteNothing) {
    // The first case shows that a dimension missing from the destination is reported ahead of its
    // unsuitable kind. MAX=[plan] collides with SUM=[Plan] because field names are compared
    // without regard to case. The last case has a valid field, but Product is not in Sales and no
    // DIMENSION supplies it, so the key of Plan could not be completed.
    const struct {
        TStringList Input;
        const char* Answer;
    } cases[] = {
        {{u"DIMENSION=[Region].[ItemsCount]", u"SUM=[Plan].[Amount]"},
         "Error: Dimension not in table.|Dimension=Region"},
        {{u"DIMENSION=[Product].[ItemsCount]", u"SUM=[Plan].[Amount]"}, "Error: Invalid kind.|Kind=ItemsCount"},
        {{u"DIMENSION=[Product]"}, "Error: Invalid dimension.|Dimension=[Product]"},
        {{u"DIMENSION=[Nope].[FIXED].[x]"}, "Error: Dimension not found.|Dimension=Nope"},
        {{u"DIMENSION=[Product].[FIXED]"}, "Error: Name is empty.|Dimension=Product"},
        {{u"DIMENSION=[Product].[FIXED].[P9]"}, "Error: Item not found.|Item=P9"},
        {{u"DIMENSION=[Product].[DIST].[Season]"}, "Error: Distribution not found.|Distribution=Season"},
        {{u"DIMENSION=[Product].[FIXED].[All],[Product].[ITEMS]"},
         "Error: Dimension already exists.|Dimension=Product"},
        {{u"COUNTITEMS=[Text].[Region]"}, "Error: Destination not double|Destination=Text"},
        {{u"COUNTITEMS=[Top].[Product]"}, "Error: Dimension not found.|Dimension=Product"},
        {{u"SUM=[Text].[Amount]"}, "Error: Not equal.|Source=Amount|Destination=Text"},
        {{u"SUM=[Plan].[Nope]"}, "Error: Field not found.|Source=Nope"},
        {{u"SUM=[Nope].[Amount]"}, "Error: Field not found.|Destination=Nope"},
        {{u"SUM=[Plan]"}, "Error: Invalid field.|Field=[Plan]"},
        {{u"FACTOR=[Plan].[Amount].[x]"}, "Error: Invalid number.|Number=x"},
        {{u"SUM=[Plan].[Amount]", u"MAX=[plan].[Amount]"}, "Error: Already exists.|Destination=Plan"},
        {{u"SUM=[Plan].[Amount]"}, "Error: Dimension not in table.|Dimension=Product"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        EXPECT_EQ(Copy(c.Input), c.Answer);
    }
    // Plan is not cleared between the cases, so this one check would reveal a record written by
    // any of them.
    EXPECT_EQ(Records(), "");
    // Two months spread over five products are ten records: past a limit of 9 nothing is written.
    EXPECT_EQ(Copy({u"DIMENSION=[Product].[ITEMS]", u"SUM=[Plan].[Amount]"}, nullptr, 9),
              "Error: Too many records to create.|Records=10|MaxRecords=9");
    EXPECT_EQ(Records(), "");
    // The limit is inclusive: the same ten records that failed against 9 pass against 10.
    EXPECT_EQ(Copy({u"DIMENSION=[Product].[ITEMS]", u"SUM=[Plan].[Amount]"}, nullptr, 10), "OK|Records=10");
}

}  // namespace
}  // namespace molvex
