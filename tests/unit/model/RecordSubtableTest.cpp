// SUBTABLE in the record commands: the filter commands narrow their records by the subtable's
// filters (an intersection with their own), the commands that name one record take its items as
// the record's, and LOOKUPSUBTABLE narrows the lookup table of Lookup Records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ItemList.h"
#include "model/formulas/FormulaList.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/query/TableQueries.h"
#include "model/tables/query/TableTree.h"
#include "model/tables/write/TableRecords.h"
#include "support/RecordRequest.h"
#include "support/StorageRecords.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using Q = TTableQueries;
using W = TTableRecords;

// Sales keyed by Region (North, South, East, West; the tree Geo with the sum NorthSouth over North
// and South, the formula Plan of the rows North and South) and Product (A, B, C) with the Double Amount: North:A=1,
// North:B=2, South:A=3, East:C=4. Plan has the same keys and the Double Budget; Daily is keyed by Day. The subtables of
// Sales: S1 the region North, S2 North and A (one item per dimension), Pair the sum NorthSouth and
// the product A; of Daily: March the month 2024-03.
class RecordSubtable : public test::TreeTest {
protected:
    RecordSubtable() : TreeTest("RecordSubtable") {
        AddItems({u"North", u"South", u"East", u"West"});
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Sales.CreateDimensions({&Region, &Product}, output, added));
        EXPECT_TRUE(Sales.CreateDoubles({u"Amount"}, output, added));
        EXPECT_TRUE(Plan.CreateDimensions({&Region, &Product}, output, added));
        EXPECT_TRUE(Plan.CreateDoubles({u"Budget"}, output, added));
        EXPECT_TRUE(Daily.CreateDimensions({Db.Dimensions().DayDimension()}, output, added));
        EXPECT_TRUE(Daily.CreateDoubles({u"Amount"}, output, added));
        EXPECT_EQ(test::Lines(output), "");
        CreateTree({u"Tree=Geo"});
        CreateSum(u"Geo", u"<Top>", u"NorthSouth");
        CreateItems(u"Geo", u"NorthSouth", u"North,South");
        for (const char16_t* item : {u"", u"North", u"South"}) {
            auto command = Command({u"Formula=Plan", u"Item=" + TString(item)});
            if (*item)
                Db.Run(&CreateFormulaItemDeclaration, *command);
            else
                Region.Formulas().CreateFormula(*command);
            EXPECT_EQ(test::Answer(*command).find("Error"), std::string::npos) << test::Answer(*command);
        }

        Ok(&W::SetRecords, {u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Amount].[1]",
                            u"RECORD=[I].[Product].[B],[V].[Amount].[2]",
                            u"RECORD=[I].[Region].[South],[I].[Product].[A],[V].[Amount].[3]",
                            u"RECORD=[I].[Region].[East],[I].[Product].[C],[V].[Amount].[4]"});
        Ok(&W::SetRecords,
           {u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Budget].[10]",
            u"RECORD=[I].[Region].[South],[I].[Product].[A],[V].[Budget].[20]",
            u"RECORD=[I].[Region].[East],[I].[Product].[B],[V].[Budget].[40]"},
           &Plan);
        Ok(&W::SetRecords,
           {u"RECORD=[I].[Day].[2024-02-29],[V].[Amount].[1]", u"RECORD=[I].[Day].[2024-03-01],[V].[Amount].[2]",
            u"RECORD=[I].[Day].[2024-03-31],[V].[Amount].[3]", u"RECORD=[I].[Day].[2024-04-01],[V].[Amount].[4]"},
           &Daily);

        AddSubtable(Sales, u"S1", {&Item(u"North")});
        AddSubtable(Sales, u"S2", {&Item(u"North"), ProductItem(u"A")});
        TSubtable& pair = AddSubtable(Sales, u"Pair", {ProductItem(u"A")});
        pair.SourceSums().push_back({&Region, Tree(u"Geo").Number(), u"NorthSouth"});
        pair.FiltersFromSource();
        AddSubtable(Daily, u"March", {Db.Dimensions().MonthDimension()->Items().FindItem(u"2024-03")});
    }

    TItem* ProductItem(const char16_t* name) { return Product.Items().FindItem(name); }
    TSubtable& AddSubtable(TTable& table, const char16_t* name, std::vector<TItem*> items) {
        auto subtable = std::make_unique<TSubtable>(table);
        subtable->SetName(name);
        for (TItem* item : items) subtable->AddSourceItem(*item);
        subtable->FiltersFromSource();
        return table.Subtables().Insert(std::move(subtable));
    }

    // A record operation on the table (Sales unless given): its output and statistic lines, "|".
    template <typename TOperations>
    std::string Run(void (TOperations::*operation)(const TRecordRequest&, TDataCommand&), TStringList input,
                    TTable* table = nullptr) {
        // The declared fields of the commands that answer them.
        test::TFieldList fields;
        if constexpr (std::is_same_v<TOperations, Q>) {
            if (operation == &Q::RecordExists)
                fields = {{u"Exists", TFieldKind::fkBoolean}, {u"Filled", TFieldKind::fkBoolean}};
            if (operation == &Q::ShowTableFilled)
                fields = {{u"Field", TFieldKind::fkString},
                          {u"Cells", TFieldKind::fkInt64},
                          {u"Filled", TFieldKind::fkInt64},
                          {u"Percent", TFieldKind::fkDouble}};
        }
        Request = Db.Command(std::move(input), fields);
        test::RunBound(TOperations(table ? *table : Sales), operation, *Request);
        return test::Answer(*Request);
    }
    template <typename TOperations>
    void Ok(void (TOperations::*operation)(const TRecordRequest&, TDataCommand&), TStringList input,
            TTable* table = nullptr) {
        const std::string answer = Run(operation, std::move(input), table);
        EXPECT_TRUE(answer.starts_with("OK")) << answer;
    }
    // The records the last request answered.
    std::string Answered() { return test::Records(*Request); }
    std::string Stored(TTable* table = nullptr) {
        return test::StorageRecords((table ? *table : Sales).Storage(), Db.Dimensions());
    }

    TDimension& Product = Db.AddDimension(u"Product", u"A,B,C");
    TTable Sales{*Db.Database};
    TTable Plan{*Db.Database};
    TTable Daily{*Db.Database};
    std::unique_ptr<test::TTestDataCommand> Request;
};

// The reading commands keep the records whose items every filter of the subtable holds, within
// what their own filters admit; a name the table has no subtable of is the error.
TEST_F(RecordSubtable, ReadingCommandsNarrowByTheSubtable) {
    const struct {
        TStringList Input;
        const char* Answer;
        const char* Records;
    } cases[] = {
        {{u"SUBTABLE=S1", u"DIMENSION=Region,Product", u"FIELD=Amount", u"ADDNAME=FALSE"},
         "OK|Records=2",
         R"([["North","A",1],["North","B",2]])"},
        // Names are found trimmed and without regard to case.
        {{u"SUBTABLE= s2 ", u"DIMENSION=Region,Product", u"FIELD=Amount", u"ADDNAME=FALSE"},
         "OK|Records=1",
         R"([["North","A",1]])"},
        // An intersection, not a union: the request's South and the subtable's North leave nothing.
        {{u"FILTER=[Region].[South]", u"SUBTABLE=S1", u"FIELD=Amount"}, "OK|Records=0", "[]"},
        {{u"SUBTABLE=S1", u"FILTER=[Product].[B],[Product].[C]", u"FIELD=Amount"}, "OK|Records=1", "[[2]]"},
        // A tree sum of the source stands for the items below it.
        {{u"SUBTABLE=Pair", u"DIMENSION=Region", u"FIELD=Amount", u"ADDNAME=FALSE"},
         "OK|Records=2",
         R"([["North",1],["South",3]])"},
        // A later line replaces an earlier one.
        {{u"SUBTABLE=S1", u"SUBTABLE=Pair", u"FIELD=Amount"}, "OK|Records=2", "[[1],[3]]"},
        {{u"SUBTABLE=Nope", u"FIELD=Amount"}, "Error: Not found.|Subtable=Nope", ""},
        // The walk stops at the first failing line, whichever it is.
        {{u"FILTER=[Region].[Nowhere]", u"SUBTABLE=Nope"}, "Error: Item not found.|Dimension=Region|Item=Nowhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(StrJoin(c.Input, u" ", false, false, false)));
        EXPECT_EQ(Run(&Q::ShowRecords, c.Input), c.Answer);
        if (*c.Records) {
            EXPECT_EQ(Answered(), c.Records);
        }
    }
}

// Every reading command that takes SUBTABLE answers exactly as with the FILTER lines that name the
// subtable's items: the consolidations, the table's items, fill and tree listings, the date level.
TEST_F(RecordSubtable, ASubtableAnswersAsItsFilterLines) {
    using TQuery = void (Q::*)(const TRecordRequest&, TDataCommand&);
    const struct {
        TQuery Query;
        TStringList Common;
        const char16_t* Subtable;
        TStringList Filters;
        TTable* Table;
    } cases[] = {
        {&Q::ConsolidateRecords, {u"DIMENSION=Product", u"SUM=Amount"}, u"S1", {u"FILTER=[Region].[North]"}, &Sales},
        {&Q::ConsolidateRecords,
         {u"DIMENSION=Region", u"SUM=Amount", u"COUNT=Amount"},
         u"Pair",
         {u"FILTERTREE=[Region].[Geo].[NorthSouth]", u"FILTER=[Product].[A]"},
         &Sales},
        {&Q::ConsolidateRecordsWithTotals,
         {u"DIMENSION=Region,Product", u"SUM=Amount"},
         u"S1",
         {u"FILTER=[Region].[North]"},
         &Sales},
        {&Q::ConsolidateTree,
         {u"TREE=[Region].[Geo]", u"SUM=Amount"},
         u"S2",
         {u"FILTER=[Region].[North],[Product].[A]"},
         &Sales},
        {&Q::ConsolidateFormula,
         {u"FORMULA=[Region].[Plan]", u"SUM=Amount"},
         u"S2",
         {u"FILTER=[Region].[North],[Product].[A]"},
         &Sales},
        {&Q::ShowTableItems, {u"DIMENSION=Product"}, u"S1", {u"FILTER=[Region].[North]"}, &Sales},
        {&Q::ShowTableFilled, {}, u"S1", {u"FILTER=[Region].[North]"}, &Sales},
        // The month filters the day level: the days of March.
        {&Q::ConsolidateRecords, {u"DIMENSION=Day", u"SUM=Amount"}, u"March", {u"FILTER=[Month].[2024-03]"}, &Daily},
        {&Q::ShowRecords, {u"FIELD=Amount"}, u"March", {u"FILTER=[Month].[2024-03]"}, &Daily},
    };
    for (const auto& c : cases) {
        TStringList bySubtable = c.Common;
        bySubtable.push_back(u"SUBTABLE=" + TString(c.Subtable));
        TStringList byFilters = c.Common;
        byFilters.insert(byFilters.end(), c.Filters.begin(), c.Filters.end());
        SCOPED_TRACE(StrToUtf8(StrJoin(byFilters, u" ", false, false, false)));
        const std::string answer = Run(c.Query, byFilters, c.Table);
        const std::string records = Answered();
        ASSERT_TRUE(answer.starts_with("OK")) << answer;
        EXPECT_EQ(Run(c.Query, bySubtable, c.Table), answer);
        EXPECT_EQ(Answered(), records);
        // Not everything: the subtable did narrow.
        Run(c.Query, c.Common, c.Table);
        EXPECT_NE(Answered(), records);
    }
    EXPECT_EQ(Run(&Q::ShowRecords, {u"FIELD=Amount", u"SUBTABLE=March"}, &Daily), "OK|Records=2");
    EXPECT_EQ(Answered(), "[[2],[3]]");
}

TEST_F(RecordSubtable, ShowTableTreeNarrowsBySubtable) {
    const std::string answer = Run(&TTableTree::ShowTableTree, {u"TREE=[Region].[Geo]", u"SUBTABLE=S1"});
    ASSERT_TRUE(answer.starts_with("OK")) << answer;
    const std::string bySubtable = Answered();
    Run(&TTableTree::ShowTableTree, {u"TREE=[Region].[Geo]", u"FILTER=[Region].[North]"});
    EXPECT_EQ(bySubtable, Answered());
    Run(&TTableTree::ShowTableTree, {u"TREE=[Region].[Geo]"});
    EXPECT_NE(bySubtable, Answered());
    EXPECT_EQ(Run(&TTableTree::ShowTableTree, {u"TREE=[Region].[Geo]", u"SUBTABLE=Nope"}),
              "Error: Not found.|Subtable=Nope");
}

// The writes of many records touch only the subtable's records, and create only within it.
TEST_F(RecordSubtable, WritesOfManyRecordsStayInTheSubtable) {
    const struct {
        void (W::*Write)(const TRecordRequest&, TDataCommand&);
        TStringList Input;
        const char* Answer;
        const char* Stored;
    } cases[] = {
        {&W::DeleteRecords, {u"SUBTABLE=S1"}, "OK|Records=2", "South:A=3|East:C=4"},
        {&W::DeleteRecords,
         {u"SUBTABLE=Nope"},
         "Error: Not found.|Subtable=Nope",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        {&W::UpdateRecords,
         {u"SUBTABLE=Pair", u"VALUE=[Amount].[9]"},
         "OK|Records=2",
         "North:A=9|North:B=2|South:A=9|East:C=4"},
        {&W::ChangeRecords,
         {u"SUBTABLE=S1", u"CHANGE=[Region].[West]"},
         "OK|Records=2",
         "South:A=3|East:C=4|West:A=1|West:B=2"},
        // The old item of a change stands for its level's filters, but the subtable still narrows:
        // South lies outside S1, and S2 keeps the product A.
        {&W::ChangeRecords,
         {u"SUBTABLE=S1", u"CHANGE=[Region].[South].[West]"},
         "OK|Records=0",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        {&W::ChangeRecords,
         {u"SUBTABLE=S2", u"CHANGE=[Region].[North].[West]"},
         "OK|Records=1",
         "North:B=2|South:A=3|East:C=4|West:A=1"},
        // North with every product: two records there already, one made.
        {&W::CreateRecords,
         {u"SUBTABLE=S1", u"VALUE=[Amount].[5]", u"ADD=TRUE"},
         "OK|Records=3|NewRecords=1",
         "North:A=6|North:B=7|North:C=5|South:A=3|East:C=4"},
        // The subtable names both dimensions: the one record it addresses is spread into.
        {&W::SpreadRecords,
         {u"SUBTABLE=S2", u"VALUE=[Amount].[8]"},
         "OK|Records=1",
         "North:A=8|North:B=2|South:A=3|East:C=4"},
        {&W::SpreadRecords,
         {u"SUBTABLE=S1", u"VALUE=[Amount].[8]"},
         "Error: Dimension is missing.|Dimension=Product",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        {&W::SpreadRecords,
         {u"SUBTABLE=S2", u"VALUE=[Amount].[8]", u"CREATE=TRUE", u"FILTER=[Product].[A],[Product].[B]"},
         "OK|Records=1|NewRecords=0",
         "North:A=8|North:B=2|South:A=3|East:C=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(StrJoin(c.Input, u" ", false, false, false)));
        Ok(&W::DeleteRecords, {});
        Ok(&W::SetRecords, {u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Amount].[1]",
                            u"RECORD=[I].[Product].[B],[V].[Amount].[2]",
                            u"RECORD=[I].[Region].[South],[I].[Product].[A],[V].[Amount].[3]",
                            u"RECORD=[I].[Region].[East],[I].[Product].[C],[V].[Amount].[4]"});
        EXPECT_EQ(Run(c.Write, c.Input), c.Answer);
        EXPECT_EQ(Stored(), c.Stored);
    }
}

// A month subtable on a table keyed by day creates the days of that month.
TEST_F(RecordSubtable, AMonthSubtableCreatesTheDaysOfTheMonth) {
    EXPECT_EQ(Run(&W::CreateRecords, {u"SUBTABLE=March", u"CHECK=TRUE"}, &Daily), "OK|Records=31");
    EXPECT_EQ(
        Run(&W::CreateRecords,
            {u"SUBTABLE=March", u"FILTER=[Day].[2024-03-01],[Day].[2024-04-01]", u"VALUE=[Amount].[1]", u"ADD=TRUE"},
            &Daily),
        "OK|Records=1|NewRecords=0");
    EXPECT_EQ(Stored(&Daily), "2024-02-29=1|2024-03-01=3|2024-03-31=3|2024-04-01=4");
}

// The commands that name one record take the subtable's items as the items of that record.
TEST_F(RecordSubtable, ASubtableAddressesOneRecord) {
    const struct {
        void (W::*Write)(const TRecordRequest&, TDataCommand&);
        TStringList Input;
        const char* Answer;
        const char* Stored;
    } cases[] = {
        {&W::SetRecord,
         {u"SUBTABLE=S2", u"VALUE=[Amount].[7]"},
         "OK|Records=1|New=False",
         "North:A=7|North:B=2|South:A=3|East:C=4"},
        {&W::SetRecord,
         {u"ITEM=[Product].[C]", u"SUBTABLE=S1", u"VALUE=[Amount].[7]"},
         "OK|Records=1|New=True",
         "North:A=1|North:B=2|North:C=7|South:A=3|East:C=4"},
        // An empty value names no subtable.
        {&W::SetRecord,
         {u"ITEM=[Region].[West],[Product].[C]", u"SUBTABLE=", u"VALUE=[Amount].[7]"},
         "OK|Records=1|New=True",
         "North:A=1|North:B=2|South:A=3|East:C=4|West:C=7"},
        {&W::SetRecord,
         {u"ITEM=[Region].[South]", u"SUBTABLE=S2", u"VALUE=[Amount].[7]"},
         "Error: Dimension already exists.|Dimension=Region",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        {&W::SetRecord,
         {u"SUBTABLE=S1", u"VALUE=[Amount].[7]"},
         "Error: Dimension is missing.|Dimension=Product",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        // Pair holds two regions: they cannot both be the record's.
        {&W::SetRecord,
         {u"SUBTABLE=Pair"},
         "Error: Dimension already exists.|Dimension=Region",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        {&W::SetRecord,
         {u"SUBTABLE=Nope"},
         "Error: Not found.|Subtable=Nope",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        // Set Records: the subtable's items replace the record's own, in every record.
        {&W::SetRecords,
         {u"SUBTABLE=S1", u"RECORD=[I].[Product].[C],[V].[Amount].[5]",
          u"RECORD=[I].[Region].[South],[I].[Product].[B],[V].[Amount].[6]"},
         "OK|Records=2|New=1",
         "North:A=1|North:B=6|North:C=5|South:A=3|East:C=4"},
        {&W::SetRecords,
         {u"SUBTABLE=Nope", u"RECORD=[I].[Product].[C],[V].[Amount].[5]"},
         "Error: Not found.|Subtable=Nope",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
        {&W::SetTreeRecords,
         {u"SUBTABLE=S2", u"VALUE=[Amount].[9]"},
         "OK|Records=1",
         "North:A=9|North:B=2|South:A=3|East:C=4"},
        {&W::SetTreeRecords,
         {u"SUBTABLE=S2", u"ITEM=[Product].[B]"},
         "Error: Dimension already exists.|Dimension=Product",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(StrJoin(c.Input, u" ", false, false, false)));
        Ok(&W::DeleteRecords, {});
        Ok(&W::SetRecords, {u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Amount].[1]",
                            u"RECORD=[I].[Product].[B],[V].[Amount].[2]",
                            u"RECORD=[I].[Region].[South],[I].[Product].[A],[V].[Amount].[3]",
                            u"RECORD=[I].[Region].[East],[I].[Product].[C],[V].[Amount].[4]"});
        EXPECT_EQ(Run(c.Write, c.Input), c.Answer);
        EXPECT_EQ(Stored(), c.Stored);
    }
    EXPECT_EQ(Run(&Q::RecordExists, {u"SUBTABLE=S2"}), "OK|Records=1");
    EXPECT_EQ(Answered(), "[[true,true]]");
    EXPECT_EQ(Run(&Q::RecordExists, {u"SUBTABLE=S1", u"ITEM=[Product].[C]"}), "OK|Records=1");
    EXPECT_EQ(Answered(), "[[false,false]]");
    EXPECT_EQ(Run(&Q::RecordExists, {u"SUBTABLE=Nope"}), "Error: Not found.|Subtable=Nope");
    EXPECT_EQ(Run(&Q::ShowRecordValues, {u"SUBTABLE=S1", u"FILTER=[Product].[B]"}), "OK|Records=1");
    EXPECT_EQ(Answered(), "[[2]]");
}

// SUBTABLE narrows the records filled, LOOKUPSUBTABLE (a subtable of the table filled) the records
// of the lookup table summed.
TEST_F(RecordSubtable, LookupSubtableNarrowsTheLookupTable) {
    const struct {
        TStringList Input;
        const char* Answer;
        const char* Stored;
    } cases[] = {
        // Every region's budget of the product: A 30, B 40, C nothing.
        {{u"SUM=[Amount].[Budget]", u"DIMENSION=Product"}, "OK|Records=4", "North:A=30|North:B=40|South:A=30|East:C=0"},
        {{u"SUM=[Amount].[Budget]", u"DIMENSION=Product", u"LOOKUPSUBTABLE=S1"},
         "OK|Records=4",
         "North:A=10|North:B=0|South:A=10|East:C=0"},
        {{u"SUM=[Amount].[Budget]", u"DIMENSION=Product", u"SUBTABLE=S1"},
         "OK|Records=2",
         "North:A=30|North:B=40|South:A=3|East:C=4"},
        {{u"SUM=[Amount].[Budget]", u"DIMENSION=Product", u"SUBTABLE=Pair", u"LOOKUPSUBTABLE=Pair"},
         "OK|Records=2",
         "North:A=30|North:B=2|South:A=30|East:C=4"},
        {{u"SUM=[Amount].[Budget]", u"DIMENSION=Product", u"LOOKUPSUBTABLE=Nope"},
         "Error: Not found.|Subtable=Nope",
         "North:A=1|North:B=2|South:A=3|East:C=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(StrJoin(c.Input, u" ", false, false, false)));
        Ok(&W::DeleteRecords, {});
        Ok(&W::SetRecords, {u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Amount].[1]",
                            u"RECORD=[I].[Product].[B],[V].[Amount].[2]",
                            u"RECORD=[I].[Region].[South],[I].[Product].[A],[V].[Amount].[3]",
                            u"RECORD=[I].[Region].[East],[I].[Product].[C],[V].[Amount].[4]"});
        Request = Db.Command(c.Input);
        TRecordLookup lookup(Sales, Plan);
        test::RunBound(lookup, &TRecordLookup::LookupRecords, *Request);
        EXPECT_EQ(test::Answer(*Request), c.Answer);
        EXPECT_EQ(Stored(), c.Stored);
    }
}

}  // namespace
}  // namespace molvex
