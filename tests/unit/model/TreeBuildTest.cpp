#include <gtest/gtest.h>

#include <string>

#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;
using L = TTreeList;

// The items of Region in number order, with the captions 1 the sorts read: three fruits whose
// captions differ only in case, and no item under any sum yet.
class TreeBuildTest : public test::TreeTest {
protected:
    TreeBuildTest() : TreeTest("TreeBuildTest") {
        const struct {
            const char16_t* Name;
            const char16_t* Caption1;
        } items[] = {{u"Avocado", u"fruit"}, {u"Banana", u"fruit"}, {u"apple", u"Fruit"},
                     {u"Ant", u"insect"},    {u"axe", u"FRUIT"},    {u"Cherry", u"a"}};
        for (const auto& item : items) Region.Items().NewItem(item.Name).SetCaption(0, item.Caption1);
        CreateTree({u"Tree=Sales"});
    }
    TTree& Sales() const { return Tree(u"Sales"); }

    // The children of a sum in list order: sums as "[name]", tree items as "name" or "name*tree
    // factor" where that is not 1.
    std::string Children(const TTree& tree, const char16_t* sum) const {
        const TTreeSum& parent = *tree.FindSum(sum, true);
        std::string out;
        for (size_t i = 0; i < parent.Count(); ++i) {
            std::string child;
            if (const TTreeSum* childSum = parent.SumAt(i)) {
                child = "[" + StrToUtf8(childSum->Name()) + "]";
            } else {
                const TTreeItem& treeItem = *parent.ItemAt(i);
                child = StrToUtf8(treeItem.Item()->Name());
                if (treeItem.TreeFactor() != 1.0) child += "*" + StrToUtf8(FloatToStr(treeItem.TreeFactor()));
            }
            out += (out.empty() ? "" : ",") + child;
        }
        return out;
    }
};

// Items whose keys compare equal ignoring case are all placed, in item-number order among
// themselves.
TEST_F(TreeBuildTest, BuildPlacesEveryMatchInTheBuildersOrder) {
    const struct {
        const char16_t* Builder;
        const char16_t* Sort;
        std::string Children;
    } cases[] = {
        {u"StrStarts(\"A\", Name())", u"", "Ant,apple,Avocado,axe"},
        {u"StrStarts(\"A\", Name())", u"Caption1", "Avocado,apple,axe,Ant"},
        {u"StrStarts(\"A\", Name())", u"Caption1,Name", "apple,Avocado,axe,Ant"},
        {u"StrEqual(Caption1(), 'FRUIT')", u"Caption1", "Avocado,Banana,apple,axe"},
        {u"StrStarts(\"Z\", Name())", u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(TString(c.Builder) + u" " + c.Sort));
        Ok(&L::EditTree, {u"Tree=Sales", TString(u"Builder=") + c.Builder, TString(u"BuilderSort=") + c.Sort});
        auto command = Run(&L::BuildTree, {u"Tree=Sales"});
        EXPECT_EQ(Answer(*command), "OK|Records=" + std::to_string(Sales().Items()));
        EXPECT_EQ(Children(Sales(), u"<Top>"), c.Children);
    }
}

// The built items carry their path's factor at once, the counters follow, and a build replaces
// only the direct tree items of the sums that have a builder.
TEST_F(TreeBuildTest, BuildReplacesTheItemsOfSumsWithBuildersAndRecounts) {
    CreateSum(u"Sales", u"Top", u"Food", {u"Factor=5"});
    CreateSum(u"Sales", u"Food", u"Fruit", {u"Factor=2", u"Builder=StrEqual(Caption1(), 'fruit')"});
    CreateSum(u"Sales", u"Fruit", u"Exotic");
    CreateItems(u"Sales", u"Fruit", u"Cherry");
    CreateItems(u"Sales", u"Exotic", u"Banana.3");
    CreateItems(u"Sales", u"Food", u"Ant");
    EXPECT_EQ(Counters(Sales()), "4/3/4");

    EXPECT_EQ(RunAnswer(&L::BuildTree, {u"Tree=Sales"}), "OK|Records=4");
    // Cherry, placed by hand under the built sum, goes; the child sum and the sum without a builder
    // keep theirs.
    EXPECT_EQ(Children(Sales(), u"Fruit"), "[Exotic],apple*10,Avocado*10,axe*10,Banana*10");
    EXPECT_EQ(Children(Sales(), u"Exotic"), "Banana*30");
    EXPECT_EQ(Children(Sales(), u"Food"), "[Fruit],Ant*5");
    EXPECT_EQ(Counters(Sales()), "4/6/4");
    EXPECT_EQ(Sales().FindItem(u"axe")->TreeFactor(), 10.0);

    // A builder that now finds nothing removes what it placed.
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=Fruit", u"Builder=StrStarts('Q', Name())"});
    EXPECT_EQ(RunAnswer(&L::BuildTree, {u"Tree=<Default>"}), "OK|Records=0");
    EXPECT_EQ(Children(Sales(), u"Fruit"), "[Exotic]");
    EXPECT_EQ(Counters(Sales()), "4/2/4");
}

// Records adds up the items placed in every tree named; trees are named as the other list
// commands name them.
TEST_F(TreeBuildTest, BuildTreeOfSeveralTreesAndItsRefusals) {
    CreateTree({u"Tree=Costs", u"Builder=StrStarts('B', Name())"});
    Ok(&L::EditTree, {u"Tree=Sales", u"Builder=StrIn('e', Name())"});
    EXPECT_EQ(RunAnswer(&L::BuildTree, {u"Tree=Sales,Costs"}), "OK|Records=4");
    EXPECT_EQ(Children(Tree(u"Costs"), u"<Top>"), "Banana");
    EXPECT_EQ(Children(Sales(), u"<Top>"), "apple,axe,Cherry");

    EXPECT_EQ(RunAnswer(&L::BuildTree, {u"Tree=Sales,Nowhere"}), "Error: Not found.|Tree=Nowhere");
}

// The first builder that fails answers its error with the sum it belongs to, and no tree named in
// the command changes: neither a tree built before it nor the other sums of its own tree.
TEST_F(TreeBuildTest, AFailingBuilderIsAnsweredAndChangesNoTree) {
    // Runs without an item (Pos gives 0) but divides by zero for an item with "x" second.
    const TString failing = u"StrStarts('A', Name()) and 1 / (Pos('x', Name()) - 2) <> 0";
    Ok(&L::EditTree, {u"Tree=Sales", u"Builder=StrStarts('B', Name())"});
    CreateItems(u"Sales", u"Top", u"Ant");
    CreateTree({u"Tree=Costs", u"Builder=StrStarts('C', Name())"});
    CreateSum(u"Costs", u"Top", u"Fruit", {u"Builder=" + failing});
    CreateItems(u"Costs", u"Fruit", u"Cherry");
    CreateItems(u"Costs", u"Top", u"apple");
    EXPECT_EQ(
        RunAnswer(&L::BuildTree, {u"Tree=Costs,Sales"}),
        "Error: Invalid builder.|TreeSum=Fruit|Input=" + StrToUtf8(failing) + "|Info=Floating point division by zero");
    EXPECT_EQ(Children(Sales(), u"<Top>"), "Ant");
    EXPECT_EQ(Children(Tree(u"Costs"), u"<Top>"), "[Fruit],apple");
    EXPECT_EQ(Children(Tree(u"Costs"), u"Fruit"), "Cherry");
    EXPECT_EQ(Counters(Tree(u"Costs")), "2/2/2");

    // The top's builder is named as a client names the top.
    Ok(&L::EditTree, {u"Tree=Sales", u"Builder=1 / (Pos('x', Name()) - 2) <> 0"});
    EXPECT_EQ(RunAnswer(&L::BuildTree, {u"Tree=Sales"}),
              "Error: Invalid builder.|TreeSum=<Top>|Input=1 / (Pos('x', Name()) - 2) <> 0|Info=Floating point "
              "division by zero");
    EXPECT_EQ(Children(Sales(), u"<Top>"), "Ant");
}

}  // namespace
}  // namespace molvex
