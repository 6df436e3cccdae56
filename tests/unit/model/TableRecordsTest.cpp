// The record writes of a table: Set Record and Set Records with their item slots and date parts,
// Create Records with its item product, value lists and limit, Change, Delete and Refresh Records.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/query/TableQueries.h"
#include "model/tables/write/RecordValues.h"
#include "model/tables/write/TableRecords.h"
#include "model/tables/write/TableStorageChanges.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"
#include "support/RecordRequest.h"
#include "support/StorageRecords.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using TOperation = void (TTableRecords::*)(const TRecordRequest&, TDataCommand&);

// A visual that counts the records it runs on and, when told, fails on the records of one item
// of the first level, as a failing calculation or link would.
class TCountingVisual : public TTableVisual {
public:
    bool HasGroups() const override { return true; }
    void Run(TTableStorage&, std::span<const int32_t> items, TRecordRef, bool) override {
        ++Runs;
        if (FailItem >= 0 && items[0] == FailItem && items[1] == FailSecond) throw std::runtime_error("Visual failed.");
    }
    void DeleteFields(TStorageFieldKind, const std::vector<int32_t>&) override {}
    void MoveField(TStorageFieldKind, bool, int32_t) override {}
    bool ComputesField(TStorageFieldKind, int32_t) const override { return false; }
    void SaveSection(TFileWriter&) const override {}
    bool LoadSection(TFileReader&, int32_t) override { return true; }

    int32_t Runs = 0;
    int32_t FailItem = -1;
    int32_t FailSecond = -1;
};

// The table Sales keyed by Region (North, South, East, West) and Product (A, B, C), with the
// Doubles Amount and Price and the String Note; the table Daily keyed by Day with Amount.
class TableRecords : public ::testing::Test {
protected:
    TableRecords() {
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Sales.CreateDimensions({&Region, &Product}, output, added));
        EXPECT_TRUE(Sales.CreateDoubles({u"Amount,Price"}, output, added));
        EXPECT_TRUE(Sales.CreateStrings({u"Note"}, output, added));
        EXPECT_TRUE(Daily.CreateDimensions({Db.Dimensions().DayDimension()}, output, added));
        EXPECT_TRUE(Daily.CreateDoubles({u"Amount"}, output, added));
        EXPECT_EQ(test::Lines(output), "");
    }

    // The operation's output and statistic lines, joined by "|".
    std::string Run(TOperation operation, TStringList input, TTable* table = nullptr) {
        Request = Db.Command(std::move(input));
        test::RunBound(TTableRecords(table ? *table : Sales), operation, *Request);
        return test::Answer(*Request);
    }
    // Every record of Sales in key order: Region:Product=Amount/Price/Note, joined by "|".
    std::string Records(TTable* table = nullptr) {
        return test::StorageRecords((table ? *table : Sales).Storage(), Db.Dimensions());
    }
    // Writes records given as "Region.Product.Amount" through Set Records.
    void Fill(std::initializer_list<const char16_t*> records) {
        TStringList input;
        for (const char16_t* record : records) {
            TStringArray parts;
            ParseSplitPoint(record, parts);
            input.push_back(u"RECORD=[I].[Region].[" + parts[0] + u"],[I].[Product].[" + parts[1] +
                            u"],[V].[Amount].[" + parts[2] + u"]");
        }
        const std::string answer = Run(&TTableRecords::SetRecords, input);
        ASSERT_TRUE(answer.starts_with("OK")) << answer;
    }
    int32_t Number(TDimension& dimension, const char16_t* name) { return dimension.Items().FindItem(name)->Number(); }

    test::TModelDatabase Db{"TableRecords"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East,West");
    TDimension& Product = Db.AddDimension(u"Product", u"A,B,C");
    TTable Sales{*Db.Database};
    TTable Daily{*Db.Database};
    std::unique_ptr<test::TTestDataCommand> Request;
};

TEST_F(TableRecords, SelectionWalkStopsAtTheFirstFailingOption) {
    Fill({u"North.A.1", u"South.B.2", u"East.C.3"});
    const struct {
        std::vector<TRecordParameter> Parameters;
        const char* Answer;
        const char* Admitted;
    } cases[] = {
        // Two FILTER lines of one dimension admit the union of their items.
        {{{TRecordOption::roFilter, u"[Region].[North]"}, {TRecordOption::roFilter, u"[Region].[East]"}},
         "OK",
         "North:A,East:C"},
        {{{TRecordOption::roFilter, u"[Region].[North]"}, {TRecordOption::roFilterField, u"[Amount].[GE].[2]"}},
         "OK",
         ""},
        {{{TRecordOption::roFilter, u"[Region].[Top].[North].[x]"}, {TRecordOption::roFilter, u"[Day].[2024-01-01]"}},
         "Error: Invalid item.",
         ""},
        {{{TRecordOption::roFilter, u"[Day].[2024-01-01]"}}, "Error: Dimension not in table.|Dimension=Day", ""},
        {{{TRecordOption::roFilterField, u"[Amount].[About].[1]"}}, "Error: Invalid compare.|Compare=About", ""},
        // An attribute that no item has admits no record, and is no error.
        {{{TRecordOption::roFilterAttribute, u"[Region].[Color].[Red]"}}, "OK", ""},
    };
    for (const auto& c : cases) {
        const auto command = Db.Command({});
        TRecordSelection selection(Sales.Storage(), Db.Dimensions(), *command);
        bool read = true;
        for (const TRecordParameter& parameter : c.Parameters) {
            read = selection.Apply(parameter, {});
            if (!read) break;
        }
        EXPECT_EQ(read ? "OK" : test::Answer(*command), c.Answer);
        if (!read) continue;
        selection.Close(false);
        selection.Load(false);
        std::string admitted;
        if (selection.Plan().Valid()) {
            Sales.Storage().Walk([&](int32_t level, int32_t item) { return selection.Admits(level, item); },
                                 [&](const int32_t* items, uint32_t record) {
                                     if (!selection.CheckFields(items, record)) return;
                                     admitted += (admitted.empty() ? "" : ",") +
                                                 StrToUtf8(Region.Items().FindItem(items[0])->Name()) + ":" +
                                                 StrToUtf8(Product.Items().FindItem(items[1])->Name());
                                 });
        }
        EXPECT_EQ(admitted, c.Admitted);
    }
}

TEST_F(TableRecords, SetRecordAnswersTheRecordAndWhetherItIsNew) {
    const TStringList input{u"ITEM=[Region].[North],[Product].[A]", u"VALUE=[Amount].[100],[Note].[x]"};
    EXPECT_EQ(Run(&TTableRecords::SetRecord, input), "OK|Records=1|New=True");
    EXPECT_EQ(test::Records(*Request), "[[\"North\",\"A\",100,0,\"x\"]]");
    EXPECT_EQ(Run(&TTableRecords::SetRecord, input), "OK|Records=1|New=False");
    // ADD adds the numbers and appends the texts; the HTML references of a text are decoded.
    EXPECT_EQ(Run(&TTableRecords::SetRecord,
                  {u"ITEM=[Region].[North],[Product].[A]", u"VALUE=[Amount].[5],[Note].[&#65;]", u"ADD=TRUE"}),
              "OK|Records=1|New=False");
    EXPECT_EQ(Records(), "North:A=105/0/xA");
}

TEST_F(TableRecords, SetRecordChecksItsSlotsAndValues) {
    const struct {
        TStringList Input;
        const char* Answer;
    } cases[] = {
        {{u"ITEM=[Region].[North],[Region].[South],[Product].[A]"},
         "Error: Dimension already exists.|Dimension=Region"},
        {{u"ITEM=[Region].[North]"}, "Error: Dimension is missing.|Dimension=Product"},
        {{u"ITEM=[Region].[North],[Product].[A]", u"VALUE=[Cost].[1]"}, "Error: Field not in table.|Field=Cost"},
        {{u"ITEM=[Region].[North],[Product].[A]", u"VALUE=[Amount].[1x]"}, "Error: Value is not a number.|Number=1x"},
        {{u"ITEM=[Region].[North],[Product].[A]", u"DATEOFFSET=x"}, "Error: Invalid date offset.|DateOffset=x"},
        {{u"ITEM=[Region].[North],[Product].[A]", u"SUBTABLE=Top"}, "Error: Not found.|Subtable=Top"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(&TTableRecords::SetRecord, c.Input), c.Answer) << test::Lines(Request->Input());
        EXPECT_EQ(Records(), "");
    }
    // The same item twice fills its slot once; an empty SUBTABLE is no subtable; a Double named
    // twice is written twice, in order.
    EXPECT_EQ(Run(&TTableRecords::SetRecord, {u"ITEM=[Region].[North],[Region].[North],[Product].[A]", u"SUBTABLE=",
                                              u"VALUE=[Amount].[1],[Amount].[2]"}),
              "OK|Records=1|New=True");
    EXPECT_EQ(Records(), "North:A=2/0/");
}

TEST_F(TableRecords, SetRecordComposesTheDateFromDateParts) {
    EXPECT_EQ(
        Run(&TTableRecords::SetRecord,
            {u"ITEM=[Year].[2024],[MonthOfYear].[03],[DayOfMonth].[15],[Year].[2023]", u"VALUE=[Amount].[7]"}, &Daily),
        "OK|Records=1|New=True");
    EXPECT_EQ(Records(&Daily), "2024-03-15=7");
    // A month and a day of month do it too; DATEOFFSET moves the day.
    EXPECT_EQ(Run(&TTableRecords::SetRecord,
                  {u"ITEM=[Month].[2024-02],[DayOfMonth].[29]", u"DATEOFFSET=1", u"VALUE=[Amount].[1]"}, &Daily),
              "OK|Records=1|New=True");
    EXPECT_EQ(Records(&Daily), "2024-03-01=1|2024-03-15=7");
    EXPECT_EQ(Run(&TTableRecords::SetRecord, {u"ITEM=[Year].[2024],[MonthOfYear].[03]"}, &Daily),
              "Error: Dimension is missing.|Dimension=Day");
    // A date part of a day that does not exist composes nothing.
    EXPECT_EQ(Run(&TTableRecords::SetRecord, {u"ITEM=[Year].[2023],[MonthOfYear].[02],[DayOfMonth].[29]"}, &Daily),
              "Error: Dimension is missing.|Dimension=Day");
    EXPECT_EQ(Run(&TTableRecords::SetRecord, {u"ITEM=[Year].[2024],[Region].[North]"}, &Daily),
              "Error: Dimension not in table.|Dimension=Region");
}

TEST_F(TableRecords, SetRecordsCarriesItemsOverAndStopsAtTheFailingLine) {
    EXPECT_EQ(Run(&TTableRecords::SetRecords, {u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Amount].[5]",
                                               u"RECORD=[Item].[Product].[B],[Val].[Amount].[7],[value].[Note].[n]",
                                               u"RECORD=", u"RECORD=[I].[Product].[B],[V].[Price].[2]"}),
              "OK|Records=4|New=2");
    EXPECT_EQ(Records(), "North:A=5/0/|North:B=7/2/n");
    const struct {
        const char16_t* Third;
        const char* Answer;
    } cases[] = {
        {u"RECORD=[X].[Region].[North]", "Error: Invalid kind.|Kind=X|Record=3"},
        {u"RECORD=[I].[Region]", "Error: Invalid record.|Record=3"},
        {u"RECORD=[V].[Cost].[1]", "Error: Field not in table.|Field=Cost|Record=3"},
        {u"RECORD=[V].[Amount].[y]", "Error: Value is not a number.|Number=y|Record=3"},
        {u"RECORD=[I].[Day].[2024-01-01]", "Error: Dimension not in table.|Dimension=Day|Record=3"},
        // Names found anew on a later line, and what is not found there.
        {u"RECORD=[I].[Colour].[Red]", "Error: Not found.|Dimension=Colour|Record=3"},
        {u"RECORD=[I].[Product].[Cc]", "Error: Item not found.|Dimension=Product|Item=Cc|Record=3"},
        {u"RECORD=[I].[Product].[C].[x]", "Error: Invalid record.|Record=3"},
        {u"RECORD=[I].[Product].[B],[V].[Amount]", "Error: Invalid record.|Record=3"},
        {u"RECORD=[V].[Amount].[3],[V].[Amounts].[1]", "Error: Field not in table.|Field=Amounts|Record=3"},
        {u"RECORD=[V].[Note].[x],[Val ue].[Amount].[1]", "Error: Invalid kind.|Kind=Val ue|Record=3"},
    };
    for (const auto& c : cases) {
        Sales.Clear();
        EXPECT_EQ(Run(&TTableRecords::SetRecords,
                      {u"RECORD=[I].[Region].[East],[I].[Product].[A],[V].[Amount].[1]",
                       u"RECORD=[I].[Product].[C],[V].[Amount].[2]", c.Third, u"RECORD=[I].[Product].[B]"}),
                  c.Answer);
        EXPECT_EQ(Records(), "East:A=1/0/|East:C=2/0/");
    }
    Sales.Clear();
    EXPECT_EQ(Run(&TTableRecords::SetRecords, {u"RECORD=[V].[Amount].[1]"}), "Error: Dimension is missing.|Record=1");
}

// The lines of a request name the same dimensions, items and fields again and again: each name is
// still found as written (any case, blanks, "," and "." inside brackets), and an item named as on
// the line before is that item while a differing name is looked up anew (what a later line names
// that is not found: the failing-line cases above).
TEST_F(TableRecords, SetRecordsFindsTheNamesOfEveryLine) {
    Product.Items().NewItem(u"D,1.5");
    EXPECT_EQ(
        Run(&TTableRecords::SetRecords,
            {u"RECORD=[I].[Region].[North],[I].[Product].[D,1.5],[V].[Amount].[1.5],[V].[Note].[a.b,c]",
             u"RECORD= , [ i ] . [ region ] . [ SOUTH ] ,, [val].[amount].[2],",
             u"RECORD=[I].[Product].[A],[I].[Region].[North],[I].[Region].[East],[V].[Price].[3]",
             u"RECORD=[\u0131].[REGION].[east],[V].[AMOUNT].[4]", u"RECORD=[I].[Region].[West],[I].[Product].[D,1.5]"}),
        "OK|Records=5|New=4");
    EXPECT_EQ(Records(), "North:D,1.5=1.5/0/a.b,c|South:D,1.5=2/0/|East:A=4/3/|West:D,1.5=0/0/");

    // An item made by an earlier line, under its cleaned name, is found by the later ones.
    Sales.Clear();
    EXPECT_EQ(Run(&TTableRecords::SetRecords,
                  {u"CREATEITEMS=TRUE", u"RECORD=[I].[Region].[Central],[I].[Product].[x=y],[V].[Amount].[1]",
                   u"RECORD=[I].[Region].[central],[I].[Product].[xy],[V].[Amount].[2]",
                   u"RECORD=[I].[Product].[A],[V].[Amount].[3]"}),
              "OK|Records=3|New=2");
    EXPECT_EQ(Records(), "Central:A=3/0/|Central:xy=2/0/");
    EXPECT_EQ(Region.Items().Count(), 5u);
}

// A request of many lines is read in blocks and windows of blocks, the items of each looked up
// before it is written: items still carry over from block to block, an item made by one line is
// found by name many blocks later, lines that need the general way (a String, an item to make)
// sit between the others, and a failing line far on names its own number, the lines before it
// written.
TEST_F(TableRecords, SetRecordsWritesLargeRequestsLineByLine) {
    constexpr int kLines = 40000;
    static constexpr const char16_t* kProducts[] = {u"A", u"B", u"C"};
    TStringList input{u"CREATEITEMS=TRUE"};
    // Per key the record it must hold: the amount and note of its last line.
    std::map<std::string, std::string> expected;
    std::map<std::string, std::string> notes;
    std::string region;
    for (int line = 1; line <= kLines; ++line) {
        const std::string number = std::to_string(line);
        TString text;
        if (line % 997 == 1) {
            // A new region, named on this line alone: the lines after carry it over.
            region = "R" + std::to_string(line / 997);
            text = u"[I].[Region].[" + Utf8ToStr(region) + u"],";
        } else if (line == 30001) {
            // The first region again, by name, two windows after the line that made it.
            region = "R0";
            text = u"[I].[Region].[r0],";
        }
        const TString product = kProducts[line % 3];
        text += u"[I].[Product].[" + product + u"],[V].[Amount].[" + Utf8ToStr(number) + u"]";
        const std::string key = region + ":" + StrToUtf8(product);
        if (line % 1001 == 0) {
            text += u",[V].[Note].[n" + Utf8ToStr(number) + u"]";
            notes[key] = "n" + number;
        }
        expected[key] = number + "/0/" + notes[key];
        input.push_back(u"RECORD=" + text);
    }
    EXPECT_EQ(Run(&TTableRecords::SetRecords, input), "OK|Records=40000|New=" + std::to_string(expected.size()));
    std::map<std::string, std::string> written;
    TStringList records;
    StrSplit(Utf8ToStr(Records()), records, u"|", false);
    for (const TString& record : records) {
        const std::string text = StrToUtf8(record);
        written[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
    }
    EXPECT_EQ(written, expected);

    // Without CREATEITEMS the blocks are made while the ones before are written. A region named
    // now and then, a note on some lines; a bad number far on ends the request there, with the
    // line's own number.
    Sales.Clear();
    input.clear();
    for (int line = 1; line <= kLines; ++line) {
        const TString product = kProducts[line % 3];
        TString text =
            line % 5000 == 1 ? (line % 10000 == 1 ? u"[I].[Region].[North]," : u"[I].[Region].[south],") : TString();
        text += u"[I].[Product].[" + product + u"],[V].[Amount].[" + Utf8ToStr(std::to_string(line)) + u"]";
        if (line == 35001) text = u"[I].[Product].[B],[V].[Amount].[x]";
        if (line == 34000) text += u",[V].[Note].[last]";
        input.push_back(u"RECORD=" + text);
    }
    EXPECT_EQ(Run(&TTableRecords::SetRecords, input), "Error: Value is not a number.|Number=x|Record=35001");
    EXPECT_EQ(Records(),
              "North:A=34998/0/|North:B=34999/0/last|North:C=35000/0/|South:A=30000/0/|"
              "South:B=29998/0/|South:C=29999/0/");
}

// Each line's items are checked for the user, a changed one as much as on the first line.
TEST_F(TableRecords, SetRecordsChecksTheItemsOfEveryLine) {
    TUser& ann = Db.AddUser(u"Ann");
    THttpCommandStrings grant;
    ASSERT_TRUE(Db.Dimensions().SetItemUserPermission(
        {.Dimension = u"Product", .Accounts = {u"Ann"}, .Items = {u"A,C"}}, grant));
    ASSERT_EQ(grant.Count(), 0u);
    const auto command =
        Db.Command({u"RECORD=[I].[Region].[North],[I].[Product].[A],[V].[Amount].[1]",
                    u"RECORD=[I].[Product].[C],[V].[Amount].[2]", u"RECORD=[I].[Region].[South],[V].[Amount].[3]",
                    u"RECORD=[I].[Product].[B],[V].[Amount].[4]", u"RECORD=[I].[Product].[A],[V].[Amount].[5]"},
                   {}, &ann);
    test::RunBound(TTableRecords(Sales), &TTableRecords::SetRecords, *command);
    EXPECT_EQ(test::Answer(*command), "Error: No permission.|Dimension=Product|Item=B|Record=4");
    EXPECT_EQ(Records(), "North:A=1/0/|North:C=2/0/|South:C=3/0/");
}

TEST_F(TableRecords, CreateRecordsVisitsTheItemProduct) {
    const TStringList filter{u"FILTER=[Region].[North],[Region].[South]", u"FILTER=[Product].[A],[Product].[B]",
                             u"FILTER=[Product].[C]"};
    TStringList check = filter;
    check.push_back(u"CHECK=TRUE");
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, check), "OK|Records=6");
    EXPECT_EQ(Records(), "");
    TStringList create = filter;
    create.push_back(u"VALUE=[Note].[n]");
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, create), "OK|Records=6|NewRecords=6");
    EXPECT_EQ(Records(), "North:A=0/0/n|North:B=0/0/n|North:C=0/0/n|South:A=0/0/n|South:B=0/0/n|South:C=0/0/n");
    // A dimension without filter takes all its items; existing records are completed, not new.
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, {u"FILTER=[Product].[A]"}), "OK|Records=4|NewRecords=2");
    // An attribute filter that matches nothing creates nothing, and is no error.
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, {u"FILTERATTRIBUTE=[Region].[Color].[Red]"}),
              "OK|Records=0|NewRecords=0");
}

TEST_F(TableRecords, CreateRecordsValueSemantics) {
    const struct {
        const char* Name;
        TStringList Input;
        const char* Records;
    } cases[] = {
        // 120 over the 6 records of North and South: 20 each, or 20 more.
        {"distribution",
         {u"FILTER=[Region].[North],[Region].[South]", u"DISTRIBUTION=[Amount].[120]"},
         "North:A=20|North:B=20|North:C=20|South:A=20|South:B=20|South:C=20"},
        {"distribution added",
         {u"FILTER=[Region].[North]", u"DISTRIBUTION=[Amount].[30]", u"ADD=TRUE"},
         "North:A=20|North:B=40|North:C=70|South:A=0|South:B=0|South:C=0"},
        // The North records hold 10, 30 and 60: a target of 200 keeps their proportions.
        {"target",
         {u"FILTER=[Region].[North]", u"TARGET=[Amount].[200]"},
         "North:A=20|North:B=60|North:C=120|South:A=0|South:B=0|South:C=0"},
        {"target added",
         {u"FILTER=[Region].[North]", u"TARGET=[Amount].[100]", u"ADD=TRUE"},
         "North:A=20|North:B=60|North:C=120|South:A=0|South:B=0|South:C=0"},
        // South sums to 0: set mode makes every value 0, add mode leaves them.
        {"target of a zero sum",
         {u"FILTER=[Region].[South]", u"TARGET=[Amount].[100]"},
         "North:A=10|North:B=30|North:C=60|South:A=0|South:B=0|South:C=0"},
        {"factor added",
         {u"FILTER=[Region].[North]", u"FACTOR=[Amount].[2]", u"ADD=TRUE"},
         "North:A=30|North:B=90|North:C=180|South:A=0|South:B=0|South:C=0"},
        {"percent added",
         {u"FILTER=[Region].[North]", u"PERCENT=[Amount].[10]", u"ADD=TRUE"},
         "North:A=11|North:B=33|North:C=66|South:A=0|South:B=0|South:C=0"},
        {"percent",
         {u"FILTER=[Region].[North]", u"PERCENT=[Amount].[15]"},
         "North:A=1.5|North:B=4.5|North:C=9|South:A=0|South:B=0|South:C=0"},
        {"value added",
         {u"FILTER=[Product].[B]", u"VALUE=[Amount].[1]", u"ADD=TRUE"},
         "North:A=10|North:B=31|North:C=60|South:A=0|South:B=1|South:C=0|East:B=1|West:B=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sales.Clear();
        Fill({u"North.A.10", u"North.B.30", u"North.C.60", u"South.A.0", u"South.B.0", u"South.C.0"});
        EXPECT_TRUE(Run(&TTableRecords::CreateRecords, c.Input).starts_with("OK|")) << test::Answer(*Request);
        // Only Amount matters here: Price and Note are dropped.
        const std::string records = Records();
        std::string trimmed;
        for (size_t begin = 0; begin <= records.size();) {
            size_t end = records.find('|', begin);
            if (end == std::string::npos) end = records.size();
            const std::string row = records.substr(begin, end - begin);
            trimmed += (trimmed.empty() ? "" : "|") + row.substr(0, row.find('/'));
            begin = end + 1;
        }
        EXPECT_EQ(trimmed, c.Records);
    }
}

TEST_F(TableRecords, CreateAndChangeRecordsRefuseAFieldNamedTwice) {
    for (TOperation operation : {&TTableRecords::CreateRecords, &TTableRecords::ChangeRecords}) {
        EXPECT_EQ(Run(operation, {u"VALUE=[Amount].[1]", u"FACTOR=[amount].[2]"}),
                  "Error: Field already exists.|Field=amount");
        EXPECT_EQ(Run(operation, {u"VALUE=[Note].[1],[Note].[2]"}), "Error: Field already exists.|Field=Note");
        EXPECT_EQ(Run(operation, {u"FACTOR=[Note].[2]"}), "Error: Field not in table.|Field=Note");
        EXPECT_EQ(Run(operation, {u"VALUE=[Amount]"}), "Error: Invalid value.");
    }
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, {u"TARGET=[Price].[1]", u"DISTRIBUTION=[Price].[2]"}),
              "Error: Field already exists.|Field=Price");
    EXPECT_EQ(Records(), "");
}

TEST_F(TableRecords, CreateRecordsOverTheLimitCreatesNothing) {
    const auto command = Db.Command({});
    TRecordSelection selection(Sales.Storage(), Db.Dimensions(), *command);
    TRecordValues values(Sales.Storage(), true);
    THttpCommandStrings output;
    int64_t records = -1, created = -1;
    // 4 regions times 3 products is 12 records, two more than allowed.
    EXPECT_FALSE(TTableStorageChanges(Sales.Storage())
                     .CreateRecords(selection, values, {.Add = false, .Check = false, .MaxRecords = 10}, output,
                                    records, created));
    EXPECT_EQ(test::Lines(output), "Error: Too many records to create.|Records=12|MaxRecords=10");
    EXPECT_EQ(Sales.Storage().Count(), 0);
    // CHECK answers the count past the limit too; at the limit the records are made.
    TRecordSelection again(Sales.Storage(), Db.Dimensions(), *command);
    output.Clear();
    EXPECT_TRUE(
        TTableStorageChanges(Sales.Storage())
            .CreateRecords(again, values, {.Add = false, .Check = true, .MaxRecords = 10}, output, records, created));
    EXPECT_EQ(records, 12);
    TRecordSelection last(Sales.Storage(), Db.Dimensions(), *command);
    EXPECT_TRUE(
        TTableStorageChanges(Sales.Storage())
            .CreateRecords(last, values, {.Add = false, .Check = false, .MaxRecords = 12}, output, records, created));
    EXPECT_EQ(created, 12);
}

TEST_F(TableRecords, CreateRecordsRefusesACountPastTheIntegers) {
    // Eight levels of 300 items each span 300^8, about 6.6E19 records: more than 64 bits count.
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
    for (const char16_t* check : {u"CHECK=FALSE", u"CHECK=TRUE"})
        EXPECT_EQ(Run(&TTableRecords::CreateRecords, {check, u"DISTRIBUTION=[Amount].[1]"}, &table),
                  "Error: Too many records to create.|Records=6.561E19|MaxRecords=10000000");
    EXPECT_EQ(table.Storage().Count(), 0);
}

// The server's default bounds one request at ten million records, counted before anything is
// written: 3,163 by 3,162 items is just past it, 3,162 by 3,162 just within.
TEST_F(TableRecords, CreateRecordsIsBoundedByTheDefaultLimitBeforeItWrites) {
    const auto dimension = [&](const char16_t* name, int32_t count) -> TDimension& {
        TString items;
        for (int32_t item = 1; item <= count; ++item) items += (item > 1 ? u"," : u"") + IntToStr(item);
        return Db.AddDimension(name, items);
    };
    TDimension& first = dimension(u"Alpha", 3163);
    TDimension& second = dimension(u"Beta", 3162);
    TDimension& third = dimension(u"Gamma", 3162);
    TTable past(*Db.Database);
    TTable within(*Db.Database);
    THttpCommandStrings output;
    int32_t added = 0;
    ASSERT_TRUE(past.CreateDimensions({&first, &second}, output, added));
    ASSERT_TRUE(past.CreateDoubles({u"Amount"}, output, added));
    ASSERT_TRUE(within.CreateDimensions({&second, &third}, output, added));
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, {u"VALUE=[Amount].[1]"}, &past),
              "Error: Too many records to create.|Records=10001406|MaxRecords=10000000");
    EXPECT_EQ(past.Storage().Count(), 0);
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, {u"CHECK=TRUE"}, &within), "OK|Records=9998244");
}

TEST_F(TableRecords, ChangeRecordsMovesRecords) {
    const struct {
        const char* Name;
        TStringList Input;
        const char* Answer;
        const char* Records;
    } cases[] = {
        // The filter narrows to the old item: only North's records move.
        {"old to new", {u"CHANGE=[Region].[North].[South]"}, "OK|Records=2", "South:A=1/0/|South:B=2/0/|East:A=4/0/"},
        {"added into the existing record",
         {u"CHANGE=[Region].[North].[South]", u"ADD=TRUE"},
         "OK|Records=2",
         "South:A=1/0/|South:B=5/0/|East:A=4/0/"},
        {"every selected record to one item",
         {u"CHANGE=[Product].[C]", u"FILTER=[Region].[East]"},
         "OK|Records=1",
         "North:A=1/0/|North:B=2/0/|South:B=3/0/|East:C=4/0/"},
        {"changes apply in order",
         {u"CHANGE=[Region].[North].[South],[Region].[South].[West]", u"FILTER=[Product].[A]"},
         "OK|Records=2",
         "North:B=2/0/|South:B=3/0/|East:A=4/0/|West:A=1/0/"},
        {"with factors and values",
         {u"CHANGE=[Product].[B].[C]", u"FACTOR=[Amount].[10]", u"VALUE=[Note].[m]"},
         "OK|Records=2",
         "North:A=1/0/|North:C=20/0/m|South:C=30/0/m|East:A=4/0/"},
        // Two old items of one dimension leave its filter: the others go back as they were, scaled.
        {"two old items",
         {u"CHANGE=[Product].[A].[C],[Product].[B].[A]", u"FILTER=[Region].[North]", u"PERCENT=[Amount].[200]"},
         "OK|Records=2",
         "North:A=4/0/|North:C=2/0/|South:B=3/0/|East:A=4/0/"},
        {"nothing moves",
         {u"FACTOR=[Amount].[2]"},
         "OK|Records=0",
         "North:A=1/0/|North:B=2/0/|South:B=3/0/|East:A=4/0/"},
        {"no date to move", {u"DATEOFFSET=1"}, "OK|Records=0", "North:A=1/0/|North:B=2/0/|South:B=3/0/|East:A=4/0/"},
        {"dimension not in table",
         {u"CHANGE=[Day].[2024-01-01]"},
         "Error: Dimension not in table.|Dimension=Day",
         "North:A=1/0/|North:B=2/0/|South:B=3/0/|East:A=4/0/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sales.Clear();
        Fill({u"North.A.1", u"North.B.2", u"South.B.3", u"East.A.4"});
        EXPECT_EQ(Run(&TTableRecords::ChangeRecords, c.Input), c.Answer);
        EXPECT_EQ(Records(), c.Records);
    }
}

TEST_F(TableRecords, ChangeRecordsMovesTheDate) {
    ASSERT_EQ(Run(&TTableRecords::SetRecord, {u"ITEM=[Day].[2024-01-31]", u"VALUE=[Amount].[3]"}, &Daily),
              "OK|Records=1|New=True");
    EXPECT_EQ(Run(&TTableRecords::ChangeRecords, {u"DATEOFFSET=2"}, &Daily), "OK|Records=1");
    EXPECT_EQ(Records(&Daily), "2024-02-02=3");
}

TEST_F(TableRecords, ChangeRecordsLosesNoRecordWhenAWriteBackFails) {
    Fill({u"North.A.1", u"North.B.2", u"North.C.3", u"East.A.4"});
    auto visual = std::make_unique<TCountingVisual>();
    TCountingVisual& counting = *visual;
    Sales.Storage().SetVisual(std::move(visual));
    counting.FailItem = Number(Region, u"South");
    counting.FailSecond = Number(Product, u"B");
    const std::string answer = Run(&TTableRecords::ChangeRecords, {u"CHANGE=[Region].[North].[South]"});
    EXPECT_TRUE(answer.starts_with("Error: ")) << answer;
    EXPECT_NE(answer.find("Visual failed."), std::string::npos) << answer;
    // A went to South before the failure, B's write reached the table, C went back as it was.
    EXPECT_EQ(Records(), "North:C=3/0/|South:A=1/0/|South:B=2/0/|East:A=4/0/");
}

// Update Records' storage side: the existing records the filters select are changed, none made.
TEST_F(TableRecords, UpdateRecordsValueSemantics) {
    using K = TStorageFieldKind;
    const struct {
        const char* Name;
        const char16_t* Filter;
        const char16_t* Values;
        TFieldCopyArray Copies;
        bool Add;
        const char* Records;
    } cases[] = {
        {"target keeps the proportions",
         u"[Region].[North]",
         u"TARGET=[Amount].[200]",
         {},
         false,
         "North:A=20/0/5|North:B=60/0/x|North:C=120/0/|South:A=5/0/|South:B=-5/0/"},
        {"target of the sum itself",
         u"[Region].[North]",
         u"TARGET=[Amount].[100]",
         {},
         false,
         "North:A=10/0/5|North:B=30/0/x|North:C=60/0/|South:A=5/0/|South:B=-5/0/"},
        // South's records sum to 0.
        {"target of a zero sum sets 0",
         u"[Region].[South]",
         u"TARGET=[Amount].[100]",
         {},
         false,
         "North:A=10/0/5|North:B=30/0/x|North:C=60/0/|South:A=0/0/|South:B=0/0/"},
        {"target of a zero sum added leaves",
         u"[Region].[South]",
         u"TARGET=[Amount].[100]",
         {},
         true,
         "North:A=10/0/5|North:B=30/0/x|North:C=60/0/|South:A=5/0/|South:B=-5/0/"},
        // Shared over the 3 selected records, not over a product of items.
        {"distribution",
         u"[Region].[North]",
         u"DISTRIBUTION=[Price].[90]",
         {},
         false,
         "North:A=10/30/5|North:B=30/30/x|North:C=60/30/|South:A=5/0/|South:B=-5/0/"},
        {"factor added",
         u"[Product].[A]",
         u"FACTOR=[Amount].[2]",
         {},
         true,
         "North:A=30/0/5|North:B=30/0/x|North:C=60/0/|South:A=15/0/|South:B=-5/0/"},
        {"percent added",
         u"[Product].[B]",
         u"PERCENT=[Amount].[10]",
         {},
         true,
         "North:A=10/0/5|North:B=33/0/x|North:C=60/0/|South:A=5/0/|South:B=-5.5/0/"},
        // Copies come last: a text that is no number copies as 0, a number as its text.
        {"copies",
         u"[Region].[North]",
         u"VALUE=[Amount].[2.5]",
         {{K::fkDouble, K::fkString, 1, 0}, {K::fkString, K::fkDouble, 0, 0}},
         false,
         "North:A=2.5/5/2.5|North:B=2.5/0/2.5|North:C=2.5/0/2.5|South:A=5/0/|South:B=-5/0/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sales.Clear();
        Fill({u"North.A.10", u"North.B.30", u"North.C.60", u"South.A.5", u"South.B.-5"});
        ASSERT_TRUE(Run(&TTableRecords::SetRecord, {u"ITEM=[Region].[North],[Product].[A]", u"VALUE=[Note].[5]"})
                        .starts_with("OK"));
        ASSERT_TRUE(Run(&TTableRecords::SetRecord, {u"ITEM=[Region].[North],[Product].[B]", u"VALUE=[Note].[x]"})
                        .starts_with("OK"));
        const auto command = Db.Command({});
        TRecordSelection selection(Sales.Storage(), Db.Dimensions(), *command);
        ASSERT_TRUE(selection.Apply({TRecordOption::roFilter, c.Filter}, {}));
        selection.Close(false);
        TRecordValues values(Sales.Storage(), true);
        const TString list = StrValuePart(c.Values);
        const TString name = StrKeyName(c.Values);
        ASSERT_TRUE(name == u"TARGET"         ? values.AddTargets(command->Output(), list)
                    : name == u"DISTRIBUTION" ? values.AddDistributions(command->Output(), list)
                    : name == u"VALUE"        ? values.AddValues(command->Output(), list)
                                              : values.AddFactors(command->Output(), list, name == u"PERCENT"));
        EXPECT_GE(
            TTableStorageChanges(Sales.Storage()).UpdateRecords(selection, values, c.Copies, c.Add, command->Output()),
            0);
        EXPECT_EQ(Records(), c.Records);
    }
}

TEST_F(TableRecords, DeleteRecordsWithAndWithoutFilters) {
    Fill({u"North.A.1", u"North.B.2", u"South.B.3", u"East.A.4"});
    EXPECT_EQ(Run(&TTableRecords::DeleteRecords, {u"FILTER=[Region].[North]", u"FILTERFIELD=[Amount].[GR].[1]"}),
              "OK|Records=1");
    EXPECT_EQ(Records(), "North:A=1/0/|South:B=3/0/|East:A=4/0/");
    EXPECT_EQ(Run(&TTableRecords::DeleteRecords, {u"FILTER=[Region].[North]", u"FILTER=[Region].[East]"}),
              "OK|Records=2");
    EXPECT_EQ(Records(), "South:B=3/0/");
    EXPECT_EQ(Run(&TTableRecords::DeleteRecords, {u"FILTER=[Region].[Nowhere]"}).substr(0, 6), "Error:");
    EXPECT_EQ(Records(), "South:B=3/0/");
    EXPECT_EQ(Run(&TTableRecords::DeleteRecords, {}), "OK|Records=1");
    EXPECT_EQ(Records(), "");
}

TEST_F(TableRecords, RefreshRecordsRunsTheVisualOnTheSelectedRecords) {
    Fill({u"North.A.1", u"North.B.2", u"South.B.3", u"East.A.4"});
    auto visual = std::make_unique<TCountingVisual>();
    TCountingVisual& counting = *visual;
    Sales.Storage().SetVisual(std::move(visual));
    counting.Runs = 0;
    EXPECT_EQ(Run(&TTableRecords::RefreshRecords, {u"FILTER=[Product].[B]"}), "OK|Records=2");
    EXPECT_EQ(counting.Runs, 2);
    EXPECT_EQ(Run(&TTableRecords::RefreshRecords, {u"FILTERFIELD=[Amount].[LE].[3]"}), "OK|Records=3");
    EXPECT_EQ(counting.Runs, 5);
    EXPECT_EQ(Records(), "North:A=1/0/|North:B=2/0/|South:B=3/0/|East:A=4/0/");
}

// The visual lines of a write have the budget of a query's, spent in the check that computes every
// record before the first change: Create, Update and Spread Records whose visual takes longer, on
// as few records as these, are refused whole and leave every record as it was.
TEST_F(TableRecords, WritesWhoseVisualTakesTooLongChangeNothing) {
    auto host = std::make_shared<test::TFakeHost>();
    host->Facts.VisualBudgetMilliseconds = 200;
    const test::THostScope scope(host);
    Fill({u"North.A.1", u"South.B.2"});
    const std::string before = Records();
    // Each group backtracks to the regular expression's limits.
    TStringList slow;
    for (int32_t group = 0; group < 200; ++group) {
        slow.push_back(u"VISUALGROUP=Note");
        slow.push_back(u"VISUALGROUPTEXT=RegEx(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab\", \"(a+)+$\", \"1\")");
    }
    const auto with = [&](TStringList input) {
        input.insert(input.end(), slow.begin(), slow.end());
        return input;
    };
    const std::string refused = "Error: Visual takes too long.|Seconds=0.2";
    EXPECT_EQ(Run(&TTableRecords::UpdateRecords, with({u"VALUE=[Amount].[5]"})), refused);
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, with({u"FILTER=[Region].[East]", u"VALUE=[Amount].[5]"})), refused);
    EXPECT_EQ(
        Run(&TTableRecords::SpreadRecords, with({u"FILTER=[Region].[North],[Product].[A]", u"VALUE=[Amount].[5]"})),
        refused);
    EXPECT_EQ(Records(), before);
}

// A stop of the database asked for while a long write runs (an unload, a reload, the server's
// stop) waits for the write: each gives up within a few hundred records instead of running its
// course, answers "Database stopped." and marks the database, which then is not saved. A long
// consolidation ends too.
TEST_F(TableRecords, LongWritesGiveUpWhenTheDatabaseIsStopped) {
    TString items;
    for (int32_t item = 1; item <= 300; ++item) items += (item > 1 ? u"," : u"") + IntToStr(item);
    TDimension& first = Db.AddDimension(u"Alpha", items);
    TDimension& second = Db.AddDimension(u"Beta", items);
    TTable wide(*Db.Database);
    THttpCommandStrings output;
    int32_t added = 0;
    ASSERT_TRUE(wide.CreateDimensions({&first, &second}, output, added));
    ASSERT_TRUE(wide.CreateDoubles({u"Amount"}, output, added));
    ASSERT_EQ(Run(&TTableRecords::CreateRecords, {u"VALUE=[Amount].[1]"}, &wide), "OK|Records=90000|NewRecords=90000");
    TStringList lines;
    for (int32_t line = 1; line <= 1000; ++line)
        lines.push_back(u"RECORD=[I].[Alpha].[" + IntToStr(line % 300 + 1) + u"],[I].[Beta].[" +
                        IntToStr(line / 300 + 1) + u"],[V].[Amount].[3]");

    // The stop waits for this read, as it would for the write of a request.
    TLock& lock = Db.Database->Lock();
    ASSERT_TRUE(lock.BeginRead());
    std::thread stopper([&] { lock.Stop(); });
    while (!lock.StopRequested()) std::this_thread::yield();
    const std::string stopped = "Error: Database stopped.";
    EXPECT_EQ(Run(&TTableRecords::CreateRecords, {u"VALUE=[Amount].[2]"}, &wide), stopped);
    EXPECT_EQ(Run(&TTableRecords::UpdateRecords, {u"VALUE=[Amount].[2]"}, &wide), stopped);
    EXPECT_EQ(Run(&TTableRecords::SetRecords, lines, &wide), stopped);
    auto lookup = Db.Command({u"SUM=[Amount].[Amount]", u"DIMENSION=Alpha"});
    test::RunBound(TRecordLookup(wide, wide), &TRecordLookup::LookupRecords, *lookup);
    EXPECT_EQ(test::Answer(*lookup), stopped);
    auto consolidate = Db.Command({u"DIMENSION=Alpha", u"SUM=Amount"});
    test::RunBound(TTableQueries(wide), &TTableQueries::ConsolidateRecords, *consolidate);
    EXPECT_EQ(test::Answer(*consolidate), stopped);
    // Most records were never reached.
    int64_t changed = 0;
    wide.Storage().Walk(
        [](int32_t, int32_t) { return true; },
        [&](const int32_t*, uint32_t record) { changed += wide.Storage().DoubleValue(record, 0) != 1; });
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 10000);

    EXPECT_TRUE(Db.Database->WriteStopped());
    lock.EndRead();
    stopper.join();
    auto save = Db.Command({});
    EXPECT_FALSE(Db.Database->SaveFile(*save));
    EXPECT_EQ(test::Answer(*save),
              "Error: Database not saved.|Database=TableRecords|Message=A write was stopped before it ended.");
}

}  // namespace
}  // namespace molvex
