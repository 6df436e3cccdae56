// Consolidate Formula as the table runs it: a parallel consolidation against the sequential one.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "model/formulas/FormulaList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/TableQueries.h"
#include "support/FakeHost.h"
#include "support/RecordRequest.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

// The table Sales keyed by Region (the formula's dimension) and Product, with the Double Amount;
// the formula Plan of Region.
class FormulaConsolidationTest : public test::TreeTest {
protected:
    FormulaConsolidationTest() : TreeTest("FormulaConsolidationTest") {}

    void Create(int32_t regions, int32_t products) {
        for (int32_t index = 1; index <= regions; ++index) Region.Items().NewItem(u"R" + IntToStr(index));
        TDimension& product = Db.AddDimension(u"Product");
        for (int32_t index = 1; index <= products; ++index) product.Items().NewItem(u"P" + IntToStr(index));
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Sales.CreateDimensions({&Region, &product}, output, added));
        EXPECT_TRUE(Sales.CreateDoubles({u"Amount"}, output, added));
        ASSERT_EQ(test::Lines(output), "");
        Products = &product.Items();
        Formula(&TFormulaList::CreateFormula, {});
    }
    template <typename TOperation>
    void Formula(TOperation operation, TStringList input) {
        input.insert(input.begin(), u"Formula=Plan");
        auto command = Command(std::move(input));
        if constexpr (std::is_member_function_pointer_v<TOperation>)
            (Region.Formulas().*operation)(*command);
        else
            Db.Run(operation, *command);
        const std::string answer = test::Answer(*command);
        EXPECT_EQ(answer.find("Error"), std::string::npos) << answer;
    }
    void Set(int32_t region, int32_t product, double amount) {
        const int32_t items[] = {Region.Items().Item(static_cast<size_t>(region)).Number(),
                                 Products->Item(static_cast<size_t>(product)).Number()};
        const TStorageDouble doubles[] = {{0, amount}};
        bool isNew = false;
        Sales.Storage().SetRecord(items, doubles, {}, false, isNew);
    }
    std::unique_ptr<test::TTestDataCommand> Consolidate(TStringList input) {
        input.insert(input.begin(), u"TABLE=Sales");
        auto command = Db.Command(std::move(input));
        command->SetFormat(THttpCommandFormat::cfStream);
        test::RunBound(TTableQueries(Sales), &TTableQueries::ConsolidateFormula, *command);
        return command;
    }

    TTable Sales{*Db.Database};
    const TItemList* Products = nullptr;
};

TEST_F(FormulaConsolidationTest, AParallelConsolidationAnswersExactlyAsTheSequentialOne) {
    // Four threads per query on any machine: the record-order path takes three workers or more.
    const test::THostScope scope(test::QueryThreadsHost(4));
    // 2,250,000 records (three workers' worth of the ranges read where sums go in record order) with fractional
    // amounts, whose sums depend on the order they are added in; item rows of different factors and sums over item
    // sets, ranges, trees, rubrics and sums.
    Create(500, 4500);
    CreateTree({u"Tree=Main"});
    CreateSum(u"Main", u"<Top>", u"G", {u"Factor=-0.5"});
    CreateItems(u"Main", u"G", u"[R7].[1.25],[R300].[-1],[R450]");
    for (int32_t region = 1; region <= 500; region += 3)
        Formula(&CreateFormulaItemDeclaration,
                {u"Item=[R" + IntToStr(region) + u"].[" + (region % 2 ? u"Odd" : u"Even") + u"].[" +
                 FloatToStr(region % 7 == 0 ? -0.75 : 1.5) + u"]"});
    const TString sums[][2] = {
        {u"S1", u"Item(\"R2\",\"R3\",\"R2\") * 0.3"},
        {u"S2", u"ItemRange(\"R10\",\"R19\") - Sum(\"S1\")"},
        {u"S3", u"TreeSum(\"Main\",\"G\") + NullDiv(Rubric(\"Odd\"), Rubric(\"Even\"))"},
        {u"S4", u"Percent(SumRange(\"S1\",\"S3\"), RubricRange(\"Even\",\"Odd\"))"},
    };
    for (const auto& sum : sums) Formula(&CreateFormulaSumDeclaration, {u"Sum=" + sum[0], u"Input=" + sum[1]});
    for (int32_t region = 0; region < 500; ++region)
        for (int32_t product = 0; product < 4500; ++product)
            Set(region, product, ((int64_t{region} * 4500 + product) * 7919 % 1000) * 0.1 + 0.01);
    ASSERT_EQ(Sales.Storage().Count(), 2250000);
    const TStringList input{u"FORMULA=[Region].[Plan]", u"SUM=Amount", u"AVERAGE=Amount.Mean"};

    auto sequential = input;
    sequential.push_back(u"PARALLEL=FALSE");
    const auto alone = Consolidate(sequential);
    const auto split = Consolidate(input);
    EXPECT_EQ(test::Lines(alone->Statistic()), "Records=171");
    EXPECT_EQ(test::Lines(split->Statistic()), "Parallel=True|Records=171");
    // Byte for byte: every Double written as the same bits.
    EXPECT_EQ(split->Stream().Bytes(), alone->Stream().Bytes());
}

}  // namespace
}  // namespace molvex
