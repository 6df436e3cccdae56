// Consolidate Tree as the table runs it: a parallel consolidation against the sequential one, and
// the compiled form of the tree kept for its version and made anew after every change of the tree.
#include <gtest/gtest.h>

#include <string>

#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/TableQueries.h"
#include "model/tables/query/TreeAxis.h"
#include "model/trees/TreeKpiHashList.h"
#include "support/FakeHost.h"
#include "support/RecordRequest.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using L = TTreeList;

// The table Sales keyed by Region (the tree's dimension) and Product, with the Double Amount; the
// tree Main of Region.
class TreeConsolidationTest : public test::TreeTest {
protected:
    TreeConsolidationTest() : TreeTest("TreeConsolidationTest") {}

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
        CreateTree({u"Tree=Main"});
    }
    void Set(int32_t region, int32_t product, double amount) {
        const int32_t items[] = {Region.Items().Item(static_cast<size_t>(region)).Number(),
                                 Products->Item(static_cast<size_t>(product)).Number()};
        const TStorageDouble doubles[] = {{0, amount}};
        bool isNew = false;
        Sales.Storage().SetRecord(items, doubles, {}, false, isNew);
    }
    std::unique_ptr<test::TTestDataCommand> Consolidate(TStringList input,
                                                        THttpCommandFormat format = THttpCommandFormat::cfJson) {
        input.insert(input.begin(), u"TABLE=Sales");
        auto command = Db.Command(std::move(input));
        command->SetFormat(format);
        test::RunBound(TTableQueries(Sales), &TTableQueries::ConsolidateTree, *command);
        return command;
    }

    TTable Sales{*Db.Database};
    const TItemList* Products = nullptr;
};

TEST_F(TreeConsolidationTest, AParallelConsolidationAnswersExactlyAsTheSequentialOne) {
    // Four threads per query on any machine: the record-order path takes three workers or more.
    const test::THostScope scope(test::QueryThreadsHost(4));
    // 800,000 records (three workers' worth where sums go in record order) with fractional amounts, whose sums depend
    // on the order they are added in, under ten sums of different factors that take fifty regions each.
    Create(500, 1600);
    for (int32_t group = 1; group <= 10; ++group) {
        const TString name = u"G" + IntToStr(group);
        CreateSum(u"Main", u"<Top>", name.c_str(), {u"Factor=" + FloatToStr(group % 3 == 0 ? -0.5 : 1.25)});
        TString items;
        for (int32_t region = (group - 1) * 50 + 1; region <= group * 50; ++region)
            items += (items.empty() ? u"" : u",") +
                     (u"[R" + IntToStr(region) + u"].[" + FloatToStr(region % 7 == 0 ? -1.0 : 0.75) + u"]");
        CreateItems(u"Main", name.c_str(), items.c_str());
    }
    for (int32_t region = 0; region < 500; ++region)
        for (int32_t product = 0; product < 1600; ++product)
            Set(region, product, ((int64_t{region} * 1600 + product) * 7919 % 1000) * 0.1 + 0.01);
    ASSERT_EQ(Sales.Storage().Count(), 800000);
    const TStringList input{u"TREE=[Region].[Main]", u"SUM=Amount", u"AVERAGE=Amount.Mean", u"ITEMFACTOR=TRUE"};

    auto sequential = input;
    sequential.push_back(u"PARALLEL=FALSE");
    const auto alone = Consolidate(sequential, THttpCommandFormat::cfStream);
    const auto split = Consolidate(input, THttpCommandFormat::cfStream);
    EXPECT_EQ(test::Lines(alone->Statistic()), "Records=510");
    EXPECT_EQ(test::Lines(split->Statistic()), "Parallel=True|Records=510");
    // Byte for byte: every Double written as the same bits.
    EXPECT_EQ(split->Stream().Bytes(), alone->Stream().Bytes());
}

// Fill with an items array keeps only their tree items; DeleteEmptySums then drops every sum left
// without a node below it, chains of such sums too, but never a KPI sum.
TEST_F(TreeConsolidationTest, TheAxisKeepsTheGivenItemsAndLosesTheSumsLeftEmpty) {
    Create(3, 1);
    CreateSum(u"Main", u"<Top>", u"A");
    CreateItems(u"Main", u"A", u"R1");
    CreateSum(u"Main", u"A", u"Chain1");
    CreateSum(u"Main", u"Chain1", u"Chain2");
    CreateSum(u"Main", u"<Top>", u"B", {u"Factor=-2"});
    CreateItems(u"Main", u"B", u"R3");
    CreateSum(u"Main", u"<Top>", u"K", {u"Kpi=Sum(\"B\")"});
    const auto command = Db.Command({});
    const TLevelDimensions levels(Sales.Storage(), Db.Dimensions());
    TTreeAxis axis(command->Output(), nullptr, levels, Db.Dimensions());
    ASSERT_TRUE(axis.Load(u"[Region].[Main]", u" ", false));
    const auto nodes = [&] {
        std::string text;
        for (int32_t node = 0; node < axis.Count(); ++node)
            text += (node ? "," : "") + StrToUtf8(axis.Format(node, u"", true, true)) + ":" +
                    std::to_string(axis.Level(node)) + ":" + std::to_string(axis.Parent(node)) + ":" +
                    StrToUtf8(FloatToStr(axis.Factor(node))) + (axis.IsKpi(node) ? ":kpi" : "");
        return text;
    };
    axis.Fill({Item(u"R3").Number()});
    EXPECT_EQ(nodes(), "A:0:-1:1,Chain1:1:0:1,Chain2:2:1:1,B:0:-1:-2,R3:1:3:1,K:0:-1:1:kpi");
    EXPECT_EQ(axis.FindSubtree({TSubtreeKind::skSum, 0, u"b"}), 3);
    EXPECT_EQ(axis.FindSubtree({TSubtreeKind::skItem, Item(u"R1").Number()}), -1);
    axis.DeleteEmptySums();
    // Parent indexes keep their old numbers: only levels are to be relied on.
    EXPECT_EQ(nodes(), "B:0:-1:-2,R3:1:3:1,K:0:-1:1:kpi");
    EXPECT_EQ(axis.FindSubtree({TSubtreeKind::skItem, Item(u"R3").Number()}), 1);
    EXPECT_EQ(axis.FindSubtree({TSubtreeKind::skSum, 0, u"A"}), -1);
    // An empty array keeps every tree item; the KPI indexes find the names, case and blanks aside.
    axis.Fill({});
    EXPECT_EQ(axis.Count(), 7);
    EXPECT_EQ(axis.KpiItemHash()->FindY(u" r3 "), std::vector<int32_t>{5});
    EXPECT_EQ(axis.KpiSumHash()->FindY(u"chain2"), std::vector<int32_t>{3});
}

// The sums of Main over Amount after each step.
class TreeVersionTest : public TreeConsolidationTest {
protected:
    void SetUp() override {
        Create(4, 1);
        for (int32_t region = 0; region < 4; ++region) Set(region, 0, 10.0 * (region + 1));
        CreateSum(u"Main", u"<Top>", u"A");
        CreateSum(u"Main", u"<Top>", u"B");
        CreateItems(u"Main", u"A", u"R1,R2");
        CreateItems(u"Main", u"B", u"R3");
    }
    std::string Rows() {
        auto command = Consolidate({u"TREE=[Region].[Main]", u"SUM=Amount"});
        return test::Records(*command);
    }
};

TEST_F(TreeVersionTest, TheCompiledTreeIsKeptWhileTheTreeStaysAsItIs) {
    const TTree& tree = Tree(u"Main");
    EXPECT_EQ(tree.CompiledForm(), nullptr);
    const std::string first = Rows();
    const auto kept = tree.CompiledForm();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Rows(), first);
    EXPECT_EQ(tree.CompiledForm(), kept);
    // A change leaves no form until the next consolidation makes one of the new version.
    Ok(&EditTreeSumDeclaration, {u"Tree=Main", u"Sum=B", u"Factor=2"});
    EXPECT_EQ(tree.CompiledForm(), nullptr);
    Rows();
    EXPECT_NE(tree.CompiledForm(), nullptr);
    EXPECT_NE(tree.CompiledForm(), kept);
}

TEST_F(TreeVersionTest, EveryChangeOfTheTreeIsSeenByTheNextConsolidation) {
    struct TStep {
        const char* Change;
        test::TDeclared Operation;
        TStringList Input;
        const char* Rows;
    };
    const TStep steps[] = {
        {"as made",
         nullptr,
         {},
         R"([[1,"Sum","A",30],[2,"Item","R1",10],[2,"Item","R2",20],[1,"Sum","B",30],[2,"Item","R3",30]])"},
        {"a tree item placed",
         &CreateTreeItemDeclaration,
         {u"Tree=Main", u"Sum=B", u"Item=R4"},
         R"([[1,"Sum","A",30],[2,"Item","R1",10],[2,"Item","R2",20],[1,"Sum","B",70],[2,"Item","R3",30],[2,"Item","R4",40]])"},
        {"a tree item's factor",
         &EditTreeItemDeclaration,
         {u"Tree=Main", u"Item=[R1].[-1]"},
         R"([[1,"Sum","A",10],[2,"Item","R1",10],[2,"Item","R2",20],[1,"Sum","B",70],[2,"Item","R3",30],[2,"Item","R4",40]])"},
        {"a tree item made invisible",
         &EditTreeItemDeclaration,
         {u"Tree=Main", u"Item=[R2].[1].[True]"},
         R"([[1,"Sum","A",10],[2,"Item","R1",10],[1,"Sum","B",70],[2,"Item","R3",30],[2,"Item","R4",40]])"},
        {"a sum moved",
         &EditTreeSumDeclaration,
         {u"Tree=Main", u"Sum=B", u"Parent=A"},
         R"([[1,"Sum","A",80],[2,"Item","R1",10],[2,"Sum","B",70],[3,"Item","R3",30],[3,"Item","R4",40]])"},
        {"a KPI text",
         &EditTreeSumDeclaration,
         {u"Tree=Main", u"Sum=B", u"Kpi=Item(\"R3\") * 3"},
         R"([[1,"Sum","A",80],[2,"Item","R1",10],[2,"Sum/Kpi","B",90],[3,"Item","R3",30],[3,"Item","R4",40]])"},
        {"a tree item removed",
         &DeleteTreeItemDeclaration,
         {u"Tree=Main", u"Item=R4"},
         R"([[1,"Sum","A",40],[2,"Item","R1",10],[2,"Sum/Kpi","B",90],[3,"Item","R3",30]])"},
        {"a sum removed",
         &DeleteTreeSumDeclaration,
         {u"Tree=Main", u"Sum=B"},
         R"([[1,"Sum","A",10],[2,"Item","R1",10]])"},
    };
    const TTree& tree = Tree(u"Main");
    for (const TStep& step : steps) {
        const uint64_t version = tree.Version();
        if (step.Operation) {
            Ok(step.Operation, step.Input);
            EXPECT_GT(tree.Version(), version) << step.Change;
        }
        EXPECT_EQ(Rows(), step.Rows) << step.Change;
    }
}

}  // namespace
}  // namespace molvex
