#include <gtest/gtest.h>

#include <string>

#include "api/commands/Database/DatabaseRuns.h"
#include "database/Database.h"
#include "model/trees/TreeImport.h"
#include "support/FakeHost.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;
using test::Rows;
using L = TTreeList;

// Sales: Europe (factor 3) holds West (factor 2, invisible) with North (4) and South (invisible),
// and East; South also stands under the top.
class TreeListingTest : public test::TreeTest {
protected:
    TreeListingTest() : TreeTest("TreeListingTest") {
        AddItems({u"North", u"South", u"East", u"Europe"});
        CreateTree({u"Tree=Sales"});
        CreateSum(u"Sales", u"Top", u"Europe", {u"Factor=3", u"Kpi=Sum(\"West\")"});
        CreateSum(u"Sales", u"Europe", u"West", {u"Factor=2", u"Invisible=True", u"BuilderSort=Name"});
        CreateItems(u"Sales", u"West", u"[North].[4],[South].[1].[True]");
        CreateItems(u"Sales", u"Europe", u"East");
        CreateItems(u"Sales", u"Top", u"South");
    }
    // The whole answer of "Show Tree Hierarchy": its fields and records.
    std::string Hierarchy(TStringList more = {}) {
        TStringList input{u"Tree=Sales"};
        input.insert(input.end(), more.begin(), more.end());
        auto command = Run(&ShowTreeHierarchyDeclaration, input);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
        return command->JsonAnswer();
    }
};

// Each tree item with the own factors of the sums above it, the top's child first.
TEST_F(TreeListingTest, ShowTreeHierarchyListsThePathOfEveryTreeItem) {
    const std::string all = Hierarchy();
    EXPECT_NE(all.find(R"("fields":[{"name":"Item","type":"String"},{"name":"ItemFactor","type":"Double"},)"
                       R"({"name":"SumLevels","type":"Integer"},{"name":"Sum1","type":"String"},)"
                       R"({"name":"SumFactor1","type":"Double"},{"name":"Sum2","type":"String"},)"
                       R"({"name":"SumFactor2","type":"Double"}])"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(R"(["North",4,2,"Europe",3,"West",2],["South",1,2,"Europe",3,"West",2],)"
                       R"(["East",1,1,"Europe",3,"",0],["South",1,0,"",0,"",0]])"),
              std::string::npos)
        << all;
    // Without invisibles West goes with its items; Unique lists South once, at its first place.
    EXPECT_NE(Hierarchy({u"Invisibles=False"}).find(R"(["East",1,1,"Europe",3],["South",1,0,"",0]])"),
              std::string::npos);
    EXPECT_NE(Hierarchy({u"Unique=True"}).find(R"(["East",1,1,"Europe",3,"",0]])"), std::string::npos);

    // Items directly under the top alone: three fields, no sums.
    CreateTree({u"Tree=Flat"});
    CreateItems(u"Flat", u"Top", u"North,East");
    auto flat = Run(&ShowTreeHierarchyDeclaration, {u"Tree=Flat"});
    EXPECT_EQ(test::Records(*flat), R"([["North",1,0],["East",1,0]])");
    EXPECT_NE(flat->JsonAnswer().find(R"({"name":"SumLevels","type":"Integer"}])"), std::string::npos);
}

// A chain of 10,000 sums with an item under each: every row carries the whole path above it, so
// the whole answer would take about 740 MB. Under a bound of 1 MB the answer is the error, and the
// rows past the bound are never made.
TEST_F(TreeListingTest, ShowTreeHierarchyOfADeepChainEndsAtTheAnswerBound) {
    constexpr int32_t kDepth = 10000;
    TSetTreeItemsOptions chain;
    chain.Tree = u"Chain";
    chain.Create = true;
    chain.CreateItems = true;
    for (int32_t level = 1; level <= kDepth; ++level) {
        const TString sum = u"[S" + IntToStr(level) + u"]";
        chain.Sums.push_back((level == 1 ? TString(u"[<Top>]") : u"[S" + IntToStr(level - 1) + u"]") + u"\t" + sum);
        chain.Items.push_back(sum + u"\t[I" + IntToStr(level) + u"]");
    }
    auto set = Command({});
    test::OnTrees(Dimensions(), *set, true, [&](TTreeList& trees) { trees.SetTreeItems(chain, *set); });
    ASSERT_EQ(Answer(*set), "OK|Records=20000|Errors=0");

    auto host = std::make_shared<test::TFakeHost>();
    host->Facts.DataServiceMaxAnswerBytes = 1 << 20;
    test::THostScope scope(host);
    for (const auto format : {THttpCommandFormat::cfJson, THttpCommandFormat::cfStream}) {
        auto command = Command({u"Tree=Chain"});
        command->SetFormat(format);
        test::RunTrees(Dimensions(), &ShowTreeHierarchyDeclaration, *command, false);
        EXPECT_TRUE(command->AnswerTooLarge());
        command->Finish();
        const TStringList output = command->Output().Lines();
        ASSERT_EQ(output.size(), 3u) << Answer(*command);
        EXPECT_EQ(output[0], u"Error: Answer too large.");
        EXPECT_EQ(output[2], u"MaxBytes=1048576");
        // What was written is dropped: the stream holds the closing parts alone.
        EXPECT_LT(command->Stream().Size(), 1000u);
    }
}

TEST_F(TreeListingTest, ShowTreeItemsWalksWithLevels) {
    EXPECT_EQ(Walk(u"Sales"), "1:Europe|2:West|3:North|3:South|2:East|1:South");
    EXPECT_EQ(Walk(u"Sales", {u"Level=1"}), "1:Europe|1:South");
    EXPECT_EQ(Walk(u"Sales", {u"Level=2", u"SumsOnly=True"}), "1:Europe|2:West");
    EXPECT_EQ(Walk(u"Sales", {u"Invisibles=False"}), "1:Europe|2:East|1:South");
    EXPECT_EQ(Walk(u"Sales", {u"Level=x"}), Walk(u"Sales"));
    auto rows = Run(&ShowTreeItemsDeclaration, {u"Tree=Sales"}, test::TreeRowFields(true));
    // Type, Factor, TreeFactor, Invisible, Kpi, BuilderSort.
    EXPECT_EQ(Rows(*rows, {1, 14, 15, 16, 17, 19}),
              "Sum:3:3:false:Sum(\"West\"):|Sum:2:6:true::Name|Item:4:24:false::|Item:1:6:true::|Item:1:3:false::|"
              "Item:1:1:false::");
    EXPECT_EQ(RunAnswer(&ShowTreeItemsDeclaration, {u"Tree=Sales", u"Subtree=Part"}),
              "Error: Subtree not found.|Subtree=Part");
}

TEST_F(TreeListingTest, ShowTreeSumItemsListsTheDirectChildren) {
    const auto children = [&](const char16_t* sum) {
        auto command =
            Run(&ShowTreeSumItemsDeclaration, {u"Tree=Sales", TString(u"Sum=") + sum}, test::TreeRowFields());
        return command->Output()[0] == u"OK" ? Rows(*command, {0, 1}) : Answer(*command);
    };
    EXPECT_EQ(children(u""), "Sum:Europe|Item:South");
    EXPECT_EQ(children(u"<TOP>"), "Sum:Europe|Item:South");
    EXPECT_EQ(children(u"west"), "Item:North|Item:South");
    EXPECT_EQ(children(u"Nowhere"), "Error: Sum not found.|Sum=Nowhere");
}

// Every sum and tree item of the name, in walk order, with its parent.
TEST_F(TreeListingTest, ShowTreeItemFindsEveryPlacementOfAName) {
    CreateSum(u"Sales", u"Top", u"North");
    const auto find = [&](const char16_t* name) {
        auto command =
            Run(&ShowTreeItemDeclaration, {u"Tree=Sales", TString(u"Item=") + name}, test::TreeRowFields(false, true));
        return Rows(*command, {0, 1, 15, 19});
    };
    EXPECT_EQ(find(u"south"), "Item:South:true:West|Item:South:false:");
    EXPECT_EQ(find(u"NORTH"), "Item:North:false:West|Sum:North:false:");
    EXPECT_EQ(find(u"Europe"), "Sum:Europe:false:");
    EXPECT_EQ(find(u"Nothing"), "");
    EXPECT_EQ(RunAnswer(&ShowTreeItemDeclaration, {u"Tree=Sales", u"Item=Nothing"}), "OK|Records=0");
}

// Per item the names of the trees that hold it, by name order.
TEST_F(TreeListingTest, ShowItemTreesNamesTheTreesOfEachItem) {
    CreateTree({u"Tree=Budget"});
    CreateItems(u"Budget", u"Top", u"East");
    const auto trees = [&](TItemTreesOptions options) {
        test::TFieldList fields = test::ItemFields();
        fields.push_back({u"Trees", TFieldKind::fkString});
        auto command = Command({}, fields);
        Region.Items().ShowItemTrees(options, *command);
        return command->Output()[0] == u"OK" ? Rows(*command, {0, 12}) : Answer(*command);
    };
    EXPECT_EQ(trees({}), "North:Sales|South:Sales|East:Budget,Sales|Europe:");
    EXPECT_EQ(trees({.Brackets = true, .Nulls = false}), "North:[Sales]|South:[Sales]|East:[Budget],[Sales]");
    EXPECT_EQ(trees({.Items = {u"East,Europe"}, .Trees = TStringList{u"<Default>"}}), "East:Sales|Europe:");
    EXPECT_EQ(trees({.Trees = TStringList{u"Nowhere"}}), "Error: Not found.|Tree=Nowhere");

    TDimension& empty = Db.AddDimension(u"Empty");
    auto command = Db.Command({u"Dimension=Empty"});
    empty.Items().ShowItemTrees({}, *command);
    EXPECT_EQ(Answer(*command), "Error: No items.");
}

// The dimension's record counts its trees, and the database outline lists them under it.
TEST_F(TreeListingTest, TheDimensionAndTheOutlineShowTheTrees) {
    CreateTree({u"Tree=Budget"});
    auto dimension = Db.Command({u"Dimension=Region"}, test::DimensionFields());
    Dimensions().ShowDimension({.Dimension = u"Region"}, *dimension);
    EXPECT_EQ(Rows(*dimension, {25}), "2");

    const test::TFieldList rows{{u"Level", TFieldKind::fkInteger},
                                {u"Kind", TFieldKind::fkString},
                                {u"Name", TFieldKind::fkString},
                                {u"Fixed", TFieldKind::fkBoolean}};
    auto outline = Db.Command({}, rows);
    RunShowDatabaseTree(*Db.Database, *outline);
    EXPECT_EQ(test::Records(*outline).rfind(R"([[1,"HeaderDimensions","Dimensions",false],)"
                                            R"([2,"HeaderDimensionsCustom","Custom",false],)"
                                            R"([3,"Dimension","Region",false],[4,"Tree","Budget",false],)"
                                            R"([4,"Tree","Sales",false],[2,"HeaderDimensionsFixed")",
                                            0),
              0u)
        << test::Records(*outline);
    auto without = Db.Command({u"Trees=FALSE"}, rows);
    RunShowDatabaseTree(*Db.Database, *without);
    EXPECT_EQ(test::Records(*without).find("\"Tree\""), std::string::npos);
}

}  // namespace
}  // namespace molvex
