// The record queries of a table as its commands run them: the binary stream of a consolidation,
// and a parallel consolidation of a large table against the sequential one.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/TableQueries.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"
#include "support/RecordRequest.h"

namespace molvex {
namespace {

// Items I1, I2, ... In as a comma list.
TString Numbered(const char16_t* prefix, int32_t count) {
    TString list;
    for (int32_t index = 1; index <= count; ++index)
        list += (index > 1 ? u"," : u"") + TString(prefix) + IntToStr(index);
    return list;
}

// The table Sales keyed by Region and Product, with the Double Amount and the String Note.
class TableQuery : public ::testing::Test {
protected:
    void Create(int32_t regions, int32_t products) {
        TDimension& region = Db.AddDimension(u"Region", Numbered(u"R", regions));
        TDimension& product = Db.AddDimension(u"Product", Numbered(u"P", products));
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Sales.CreateDimensions({&region, &product}, output, added));
        EXPECT_TRUE(Sales.CreateDoubles({u"Amount"}, output, added));
        EXPECT_TRUE(Sales.CreateStrings({u"Note"}, output, added));
        ASSERT_EQ(test::Lines(output), "");
        Regions = &region.Items();
        Products = &product.Items();
    }
    void Set(int32_t region, int32_t product, double amount, const char16_t* note) {
        const int32_t items[] = {Regions->Item(static_cast<size_t>(region)).Number(),
                                 Products->Item(static_cast<size_t>(product)).Number()};
        const TStorageDouble doubles[] = {{0, amount}};
        const TStorageString strings[] = {{0, note}};
        bool isNew = false;
        Sales.Storage().SetRecord(items, doubles, strings, false, isNew);
    }
    std::unique_ptr<test::TTestDataCommand> Consolidate(TStringList input, THttpCommandFormat format) {
        input.insert(input.begin(), u"TABLE=Sales");
        auto command = Db.Command(std::move(input));
        command->SetFormat(format);
        test::RunBound(TTableQueries(Sales), &TTableQueries::ConsolidateRecords, *command);
        return command;
    }

    test::TModelDatabase Db{"TableQuery"};
    TTable Sales{*Db.Database};
    const TItemList* Regions = nullptr;
    const TItemList* Products = nullptr;
};

// The stream as text: the fields as name:kind, then each record's values, records by "|".
std::string ReadStream(THttpCommandStream& stream, int32_t& records) {
    stream.Rewind();
    TString part;
    int32_t fields = 0;
    if (!stream.ReadString(part) || part != u"Fields" || !stream.ReadInteger(fields)) return "no fields";
    std::string text;
    std::vector<TString> kinds;
    for (int32_t field = 0; field < fields; ++field) {
        TString name;
        TString kind;
        if (!stream.ReadString(name) || !stream.ReadString(kind)) return "short field";
        text += (field ? "," : "") + StrToUtf8(name) + ":" + StrToUtf8(kind);
        kinds.push_back(kind);
    }
    if (!stream.ReadString(part) || part != u"Records" || !stream.ReadInteger(records)) return "no records";
    for (int32_t record = 0; record < records; ++record) {
        text += "|";
        for (size_t field = 0; field < kinds.size(); ++field) {
            TString value;
            double number = 0;
            if (kinds[field] == u"Double" ? !stream.ReadDouble(number) : !stream.ReadString(value))
                return "short record";
            text += (field ? "," : "") + (kinds[field] == u"Double" ? StrToUtf8(FloatToStr(number)) : StrToUtf8(value));
        }
    }
    return text;
}

TEST_F(TableQuery, TheBinaryStreamCarriesTheRowsOfTheJsonAnswer) {
    Create(3, 2);
    Set(0, 0, 10, u"x");
    Set(0, 1, 20, u"");
    Set(1, 0, 30.5, u"y");
    const TStringList input{u"DIMENSION=Region", u"SUM=Amount", u"MAX=Note", u"FILTER=[Product].[P1],[Product].[P2]"};
    const auto json = Consolidate(input, THttpCommandFormat::cfJson);
    EXPECT_EQ(test::Records(*json), R"([["R1",30,"x"],["R2",30.5,"y"]])");

    const auto stream = Consolidate(input, THttpCommandFormat::cfStream);
    int32_t records = 0;
    EXPECT_EQ(ReadStream(stream->Stream(), records), "Region:String,Amount:Double,Note:String|R1,30,x|R2,30.5,y");
    EXPECT_EQ(records, 2);
    EXPECT_EQ(test::Lines(stream->Statistic()), "Records=2");
}

TEST_F(TableQuery, AParallelConsolidationAnswersExactlyAsTheSequentialOne) {
    // Four threads per query on any machine: the record-order path takes three workers or more.
    const test::THostScope scope(test::QueryThreadsHost(4));
    // 800,000 records (three workers' worth where sums go in record order) with fractional amounts, whose sums depend
    // on the order they are added in.
    Create(500, 1600);
    for (int32_t region = 0; region < 500; ++region)
        for (int32_t product = 0; product < 1600; ++product)
            Set(region, product, ((int64_t{region} * 1600 + product) * 7919 % 1000) * 0.1 + 0.01, u"");
    ASSERT_EQ(Sales.Storage().Count(), 800000);
    const TStringList input{u"DIMENSION=Region", u"SUM=Amount", u"AVERAGE=Amount.Mean", u"MIN=Amount.Low"};

    auto sequential = input;
    sequential.push_back(u"PARALLEL=FALSE");
    const auto alone = Consolidate(sequential, THttpCommandFormat::cfStream);
    const auto split = Consolidate(input, THttpCommandFormat::cfStream);
    EXPECT_EQ(test::Lines(alone->Statistic()), "Records=500");
    EXPECT_EQ(test::Lines(split->Statistic()), "Parallel=True|Records=500");
    // Byte for byte: every Double written as the same bits.
    EXPECT_EQ(split->Stream().Bytes(), alone->Stream().Bytes());
}

// A regular expression that backtracks without end on every row, such as (a+)+$ on a text it
// does not match, costs each row a bounded number of steps: a thousand rows are answered in
// seconds, each with the empty text of a failed match.
TEST_F(TableQuery, ARunawayRegExOverManyRowsIsAnsweredQuickly) {
    Create(1000, 1);
    const TString note = TString(29, u'a') + u"b";
    for (int32_t region = 0; region < 1000; ++region) Set(region, 0, region, note.c_str());
    // Processor time, which a busy machine does not lengthen as it does the time on the clock.
    const std::clock_t start = std::clock();
    const auto answer = Consolidate({u"DIMENSION=Region", u"MAX=Note", u"CALCSTRING=Match", u"VISUALGROUP=Match",
                                     u"VISUALGROUPTEXT=RegEx(Field(Note), \"(a+)+$\", \"1\")"},
                                    THttpCommandFormat::cfJson);
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 30.0);
    EXPECT_EQ(test::Lines(answer->Statistic()), "Records=1000");
    const std::string records = test::Records(*answer);
    const std::string first = "[[\"R1\",\"" + StrToUtf8(note) + "\",\"\"],";
    EXPECT_EQ(records.substr(0, first.size()), first) << records.substr(0, 200);
}

// One answer row whose visual runs a thousand groups of a regular expression that backtracks to
// its limits costs seconds within every bound: the budget is read within the row, so the query is
// refused at it rather than after the row.
TEST_F(TableQuery, OneSlowRowIsRefusedAtTheBudget) {
    auto host = std::make_shared<test::TFakeHost>();
    host->Facts.VisualBudgetMilliseconds = 200;
    const test::THostScope scope(host);
    Create(1, 1);
    Set(0, 0, 1, (TString(29, u'a') + u"b").c_str());
    TStringList input{u"DIMENSION=Region", u"MAX=Note", u"CALCSTRING=Match"};
    for (int32_t group = 0; group < 1000; ++group) {
        input.push_back(u"VISUALGROUP=Match");
        input.push_back(u"VISUALGROUPTEXT=RegEx(Field(Note), \"(a+)+$\", \"1\")");
    }
    const auto answer = Consolidate(input, THttpCommandFormat::cfJson);
    EXPECT_EQ(test::Lines(answer->Output()), "Error: Visual takes too long.|Seconds=0.2");
}

}  // namespace
}  // namespace molvex
