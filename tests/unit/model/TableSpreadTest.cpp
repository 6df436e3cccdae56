// The planning writes of a table: Spread Records, Update Records and Set Tree Records, where the
// API cases cannot show them (a restricted user, an internal command, the write paths with and
// without a visual, counts past the integers).
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/write/TableRecords.h"
#include "support/ModelDatabase.h"
#include "support/RecordRequest.h"
#include "support/StorageRecords.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using TOperation = void (TTableRecords::*)(const TRecordRequest&, TDataCommand&);

// A visual that only counts the records it runs on: with it the update visits the records by their
// keys, as it must when the visual may write.
class TCountingVisual : public TTableVisual {
public:
    bool HasGroups() const override { return true; }
    void Run(TTableStorage&, std::span<const int32_t>, TRecordRef, bool) override { ++Runs; }
    void DeleteFields(TStorageFieldKind, const std::vector<int32_t>&) override {}
    void MoveField(TStorageFieldKind, bool, int32_t) override {}
    bool ComputesField(TStorageFieldKind, int32_t) const override { return false; }
    void SaveSection(TFileWriter&) const override {}
    bool LoadSection(TFileReader&, int32_t) override { return true; }

    int32_t Runs = 0;
};

// The table Sales keyed by Region (North, South, East) and Product (A, B), with the Doubles Amount
// and Budget and the String Note, and the tree Sales of Region whose sum Total holds North and South.
class TableSpread : public ::testing::Test {
protected:
    TableSpread() {
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Sales.CreateDimensions({&Region, &Product}, output, added));
        EXPECT_TRUE(Sales.CreateDoubles({u"Amount,Budget"}, output, added));
        EXPECT_TRUE(Sales.CreateStrings({u"Note"}, output, added));
        EXPECT_TRUE(Daily.CreateDimensions({Db.Dimensions().DayDimension()}, output, added));
        EXPECT_TRUE(Daily.CreateDoubles({u"Amount"}, output, added));
        EXPECT_EQ(test::Lines(output), "");
        const auto tree = Db.Command({u"Dimension=Region", u"Tree=Sales"}, test::TreeFields());
        EXPECT_NE(test::CreateTree(Db.Dimensions(), *tree), nullptr) << test::Answer(*tree);
        Ok(&CreateTreeSumDeclaration, {u"Dimension=Region", u"Tree=Sales", u"Parent=<Top>", u"Sum=Total"});
        Ok(&CreateTreeItemDeclaration, {u"Dimension=Region", u"Tree=Sales", u"Sum=Total", u"Item=North,South"});
    }

    void Ok(test::TDeclared operation, TStringList input) {
        const auto command = Db.Command(std::move(input));
        test::RunTrees(Db.Dimensions(), operation, *command);
        EXPECT_TRUE(test::Answer(*command).starts_with("OK")) << test::Answer(*command);
    }
    std::string Run(TOperation operation, TStringList input, TTable* table = nullptr, TUser* user = nullptr) {
        const auto command = Db.Command(std::move(input), {}, user);
        test::RunBound(TTableRecords(table ? *table : Sales), operation, *command);
        return test::Answer(*command);
    }
    // Every record in key order: its items joined by ":", "=", its Doubles and Strings joined by "/".
    std::string Records(TTable* table = nullptr) {
        return test::StorageRecords((table ? *table : Sales).Storage(), Db.Dimensions());
    }
    // Writes one record of every region and product: Amount 1, 2, ... in key order, Note "n" on B.
    void Fill() {
        TStringList input;
        int32_t amount = 0;
        for (const char16_t* region : {u"North", u"South", u"East"})
            for (const char16_t* product : {u"A", u"B"})
                input.push_back(TString(u"RECORD=[I].[Region].[") + region + u"],[I].[Product].[" + product +
                                u"],[V].[Amount].[" + IntToStr(++amount) + u"]" +
                                (product[0] == u'B' ? u",[V].[Note].[n]" : u""));
        ASSERT_EQ(Run(&TTableRecords::SetRecords, input), "OK|Records=6|New=6");
    }

    test::TModelDatabase Db{"TableSpread"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East");
    TDimension& Product = Db.AddDimension(u"Product", u"A,B");
    TTable Sales{*Db.Database};
    TTable Daily{*Db.Database};
};

// The update changes the records in place when nothing else writes, and by their keys when a
// visual runs on each: both give the same records.
TEST_F(TableSpread, UpdateRecordsGivesTheSameRecordsWithAndWithoutAVisual) {
    const struct {
        const char* Name;
        TStringList Input;
        const char* Answer;
        const char* Records;
    } cases[] = {
        {"values, factors and sums in one record",
         {u"FILTER=[Region].[North],[Region].[East]", u"VALUE=[Note].[x]", u"FACTOR=[Budget].[3]",
          u"TARGET=[Amount].[28]", u"ADD=TRUE"},
         "OK|Records=4",
         "North:A=3/0/x|North:B=6/0/nx|South:A=3/0/|South:B=4/0/n|East:A=15/0/x|East:B=18/0/nx"},
        {"copies after the values",
         {u"FILTERFIELD=[Note].[EQ].[n]", u"COPY=[Note].[Amount],[Budget].[Amount]", u"VALUE=[Amount].[0.5]"},
         "OK|Records=3",
         "North:A=1/0/|North:B=0.5/0.5/0.5|South:A=3/0/|South:B=0.5/0.5/0.5|East:A=5/0/|East:B=0.5/0.5/0.5"},
        {"a text that is no number copies as 0",
         {u"FILTER=[Product].[B]", u"VALUE=[Budget].[9]", u"COPY=[Amount].[Note]"},
         "OK|Records=3",
         "North:A=1/0/|North:B=0/9/n|South:A=3/0/|South:B=0/9/n|East:A=5/0/|East:B=0/9/n"},
        {"distribution over the selected records",
         {u"FILTER=[Product].[A]", u"DISTRIBUTION=[Budget].[30]"},
         "OK|Records=3",
         "North:A=1/10/|North:B=2/0/n|South:A=3/10/|South:B=4/0/n|East:A=5/10/|East:B=6/0/n"},
    };
    for (const bool visual : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (visual ? ", with a visual" : ""));
            Sales.Clear();
            Sales.Storage().SetVisual(nullptr);
            Fill();
            auto counting = std::make_unique<TCountingVisual>();
            TCountingVisual* runs = counting.get();
            if (visual) Sales.Storage().SetVisual(std::move(counting));
            if (visual) runs->Runs = 0;
            EXPECT_EQ(Run(&TTableRecords::UpdateRecords, c.Input), c.Answer);
            EXPECT_EQ(Records(), c.Records);
            if (visual) {
                EXPECT_EQ(runs->Runs, std::stoi(std::string(c.Answer).substr(11)));
            }
        }
    }
}

// Only commands made internally reach the table with a date offset that is no integer: it counts
// as 0. Without NEEDALLDIMENSIONS the check for every dimension's filter holds.
TEST_F(TableSpread, SpreadRecordsOfAnInternalCommand) {
    ASSERT_EQ(
        Run(&TTableRecords::SetRecords,
            {u"RECORD=[I].[Day].[2024-03-14],[V].[Amount].[1]", u"RECORD=[I].[Day].[2024-03-15],[V].[Amount].[2]"},
            &Daily),
        "OK|Records=2|New=2");
    EXPECT_EQ(Run(&TTableRecords::SpreadRecords,
                  {u"FILTER=[Day].[2024-03-14]", u"DATEOFFSET=1x", u"FACTOR=[Amount].[3]"}, &Daily),
              "OK|Records=1");
    EXPECT_EQ(Run(&TTableRecords::SpreadRecords,
                  {u"FILTER=[Day].[2024-03-14]", u"DATEOFFSET=1", u"FACTOR=[Amount].[5]"}, &Daily),
              "OK|Records=1");
    EXPECT_EQ(Records(&Daily), "2024-03-14=3|2024-03-15=10");
    EXPECT_EQ(Run(&TTableRecords::SpreadRecords, {u"FILTER=[Region].[North]", u"VALUE=[Amount].[1]"}),
              "Error: Dimension is missing.|Dimension=Product");
    EXPECT_EQ(Records(), "");
}

// A tree sum selects the items below it that the user may see; an item the user may not see is
// refused, as is a dimension the table lacks.
TEST_F(TableSpread, SetTreeRecordsWritesWhatTheUserMaySee) {
    Fill();
    TUser& ann = Db.AddUser(u"Ann");
    THttpCommandStrings grant;
    ASSERT_TRUE(Db.Dimensions().SetItemUserPermission(
        {.Dimension = u"Region", .Accounts = {u"Ann"}, .Items = {u"North,East"}}, grant));
    ASSERT_EQ(grant.Count(), 0u);
    EXPECT_EQ(Run(&TTableRecords::SetTreeRecords,
                  {u"ITEM=[Region].[Sales].[Total],[Product].[A]", u"VALUE=[Budget].[7]"}, nullptr, &ann),
              "OK|Records=1");
    EXPECT_EQ(Run(&TTableRecords::SetTreeRecords,
                  {u"ITEM=[Region].[Sales].[Total],[Product].[A]", u"DISTRIBUTION=[Budget].[8]"}),
              "OK|Records=2");
    EXPECT_EQ(Run(&TTableRecords::SetTreeRecords, {u"ITEM=[Region].[South],[Product].[A]", u"VALUE=[Budget].[9]"},
                  nullptr, &ann),
              "Error: No permission.|Dimension=Region|Item=South");
    EXPECT_EQ(Records(), "North:A=1/4/|North:B=2/0/n|South:A=3/4/|South:B=4/0/n|East:A=5/0/|East:B=6/0/n");
    // Created through the sum, only Ann's items of it are made.
    Sales.Clear();
    EXPECT_EQ(
        Run(&TTableRecords::SetTreeRecords,
            {u"ITEM=[Region].[Sales].[Total],[Product].[B]", u"CREATE=TRUE", u"VALUE=[Amount].[1]"}, nullptr, &ann),
        "OK|Records=1|NewRecords=1");
    EXPECT_EQ(Records(), "North:B=1/0/");
    EXPECT_EQ(Run(&TTableRecords::SetTreeRecords, {u"ITEM=[Region].[North],[Day].[2024-03-14]"}, &Daily),
              "Error: Dimension not in table.|Dimension=Region");
    EXPECT_EQ(Run(&TTableRecords::SetTreeRecords, {u"ITEM=[Day].[2024-03-14],[Region].[Sales].[Total]"}, &Daily),
              "Error: Dimension not in table.|Dimension=Region");
}

// Creating counts its records with checked arithmetic: a product past 64 bits is refused, not
// wrapped round to a small count.
TEST_F(TableSpread, SpreadRecordsRefusesToCreateACountPastTheIntegers) {
    std::vector<TDimension*> wide;
    for (int32_t index = 0; index < 8; ++index) {
        TString items;
        for (int32_t item = 0; item < 300; ++item) items += (item ? u"," : u"") + IntToStr(item);
        wide.push_back(&Db.AddDimension(u"W" + IntToStr(index), items));
    }
    TTable table(*Db.Database);
    THttpCommandStrings output;
    int32_t added = 0;
    ASSERT_TRUE(table.CreateDimensions(wide, output, added));
    ASSERT_TRUE(table.CreateDoubles({u"Amount"}, output, added));
    EXPECT_EQ(Run(&TTableRecords::SpreadRecords,
                  {u"CREATE=TRUE", u"NEEDALLDIMENSIONS=FALSE", u"DISTRIBUTION=[Amount].[1]"}, &table),
              "Error: Too many records to create.|Records=6.561E19|MaxRecords=10000000");
    EXPECT_EQ(table.Storage().Count(), 0);
}

}  // namespace
}  // namespace molvex
