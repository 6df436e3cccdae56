/*
 * Builds trees by hand from their top sum down and checks what they answer: lookups by name and
 * item, factors, counters, parsed names and the round trip through a file. The trees stand on the
 * stack over the dimension Region, apart from the one the deep test makes by command so that
 * listings and deletions can reach it. Lookups and factor lists answer straight after an addition,
 * while the tests call Recalculate after direct additions before they read counters or tree
 * factors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;
using test::Rows;
using L = TTreeList;

// The fixture adds no items or trees to Region, so each test makes the ones it needs.
class TreeModelTest : public test::TreeTest {
protected:
    TreeModelTest() : TreeTest("TreeModelTest") {}

    static std::string Names(const TItemArray& items) {
        std::string out;
        for (const TItem* item : items) out += (out.empty() ? "" : ",") + StrToUtf8(item->Name());
        return out;
    }
};

TEST_F(TreeModelTest, ANewTreeHoldsItsTopAlone) {
    TTree tree(Region);
    // The counters are sums, items and deepest level. The top counts as a sum but stands at level
    // 0, hence 1/0/0; an item directly under it makes 1/1/1.
    EXPECT_EQ(Counters(tree), "1/0/0");
    EXPECT_TRUE(tree.Top().IsTop());
    EXPECT_EQ(tree.Top().Name(), u"");
    EXPECT_FALSE(tree.HasFactor());
    EXPECT_FALSE(tree.HasKpi());
    AddItems({u"North"});
    tree.Top().AddItem(Item(u"North"));
    tree.Recalculate();
    EXPECT_EQ(Counters(tree), "1/1/1");
}

TEST_F(TreeModelTest, FindSumKnowsTheTopOnlyWhenAsked) {
    TTree tree(Region);
    // A sum may itself be named Top. With the flag, Top, <Top> and blank text mean the tree's own
    // top and win over that sum; without it Top finds the named sum, and <Top> or empty text finds
    // nothing.
    TTreeSum& named = tree.Top().AddSum(u"Top");
    for (const char16_t* word : {u"Top", u" <top> ", u"TOP", u"", u"  "})
        EXPECT_EQ(tree.FindSum(word, true), &tree.Top()) << StrToUtf8(word);
    EXPECT_EQ(tree.FindSum(u" top"), &named);
    EXPECT_EQ(tree.FindSum(u"<Top>"), nullptr);
    EXPECT_EQ(tree.FindSum(u""), nullptr);
}

TEST_F(TreeModelTest, FindItemGivesTheFirstPlacement) {
    AddItems({u"North", u"South"});
    TTree tree(Region);
    TTreeSum& a = tree.Top().AddSum(u"A");
    TTreeSum& b = tree.Top().AddSum(u"B");
    // A stands before B in the tree, but North is put under B first. FindItem goes by the order of
    // placement and gives the one under B, while FindName below lists the one under A first.
    TTreeItem* first = b.AddItem(Item(u"North"));
    a.AddItem(Item(u"North"));
    EXPECT_EQ(tree.FindItem(u"north"), first);
    EXPECT_EQ(tree.FindItem(Item(u"North")), first);
    // South is an item of the dimension without a place in this tree, Nowhere is no item at all;
    // both give null.
    EXPECT_EQ(tree.FindItem(u"South"), nullptr);
    EXPECT_EQ(tree.FindItem(u"Nowhere"), nullptr);
    // Twice under one sum it is not.
    EXPECT_EQ(a.AddItem(Item(u"North")), nullptr);
    EXPECT_TRUE(a.HasItem(Item(u"North")));
    EXPECT_FALSE(a.HasItem(Item(u"South")));
    TTreeObjectArray objects;
    EXPECT_TRUE(tree.FindName(u"NORTH", false, objects));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].TreeItem->ParentSum(), &a);
    // The array is replaced, not extended: the two places of North are gone and the top stands
    // alone.
    EXPECT_TRUE(tree.FindName(u"<top>", true, objects));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Sum, &tree.Top());
    EXPECT_FALSE(tree.FindName(u"<top>", false, objects));
}

TEST_F(TreeModelTest, GetItemsAndGetItemFactors) {
    AddItems({u"a", u"b", u"c", u"d"});
    TTree tree(Region);
    TTreeSum& outer = tree.Top().AddSum(u"Outer");
    outer.SetFactor(5);
    TTreeSum& inner = outer.AddSum(u"Inner");
    inner.SetFactor(2);
    inner.AddItem(Item(u"a"), 3);
    inner.AddItem(Item(u"b"), 0);
    TTreeSum& zero = outer.AddSum(u"Zero");
    zero.SetFactor(0);
    zero.AddItem(Item(u"c"));
    TTreeSum& small = outer.AddSum(u"Small");
    small.SetFactor(0.0001);
    small.AddItem(Item(u"d"));
    outer.AddItem(Item(u"a"));

    TItemArray items{&Item(u"d")};
    // The first flag leaves out what has factor 0, the second keeps what the array already holds,
    // here d. An item comes once per placement, so a is listed for Inner and again for Outer.
    outer.GetItems(false, true, items);
    EXPECT_EQ(Names(items), "d,a,b,c,d,a");
    // b goes for its own factor 0 and c for that of Zero, while d stays, since 0.0001 is small but
    // not null.
    outer.GetItems(true, false, items);
    EXPECT_EQ(Names(items), "a,d,a");
    // c has the default factor 1, so it is the factor 0 of the asked sum itself that empties the
    // result.
    zero.GetItems(true, false, items);
    EXPECT_EQ(Names(items), "");

    TItemFactorArray factors;
    outer.GetItemFactors(factors);
    ASSERT_EQ(factors.size(), 5u);
    // Factors are relative to the asked sum, whose own 5 is left out: a under Inner gives 2 * 3 =
    // 6, b gives 2 * 0 and c gives 0 * 1.
    EXPECT_EQ(factors[0].Factor, 6.0);
    EXPECT_EQ(factors[1].Factor, 0.0);
    EXPECT_EQ(factors[2].Factor, 0.0);
    EXPECT_EQ(factors[3].Factor, 0.0001);
    EXPECT_EQ(factors[4].Factor, 1.0);
}

TEST_F(TreeModelTest, ParseTreeSumsItemsAndUnusedItems) {
    AddItems({u"x", u"y", u"z", u"w"});
    TTree tree(Region);
    tree.Top().AddSum(u"b");
    tree.Top().AddSum(u"A");
    tree.Top().AddItem(Item(u"z"));
    tree.Top().AddItem(Item(u"x"));
    TTreeSumArray sums;
    TTreeItemArray treeItems;
    THttpCommandStrings output;
    // The results come in name order, not in the order asked or added, and A and a give one sum.
    ASSERT_TRUE(tree.ParseTreeSumsItems(output, {u"b", u"A", u"a", u"z", u"X"}, sums, treeItems));
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0]->Name(), u"A");
    EXPECT_EQ(sums[1]->Name(), u"b");
    ASSERT_EQ(treeItems.size(), 2u);
    EXPECT_EQ(treeItems[0]->Item()->Name(), u"x");
    // y is an item of the dimension but not of the tree; one such name fails the whole call and is
    // named in the error.
    EXPECT_FALSE(tree.ParseTreeSumsItems(output, {u"y", u"A"}, sums, treeItems));
    EXPECT_EQ(StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)),
              "Error: Sum or item not in tree.|Sum/Item=y");

    TItemArray items{&Item(u"w"), &Item(u"x"), &Item(u"y"), &Item(u"z")};
    tree.UnusedItems(items);
    EXPECT_EQ(Names(items), "w,y");
}

// Many placements grow the item hash and the pool block by block; every placement stays found.
TEST_F(TreeModelTest, BulkAppendsAreSortedAndCountedByTheRecount) {
    constexpr int kItems = 3000;
    for (int i = 0; i < kItems; ++i) Region.Items().NewItem(u"i" + IntToStr(i));
    TTree tree(Region);
    TTreeSum& sum = tree.Top().AddSum(u"S");
    sum.SetFactor(2);
    // Appended in descending number order, with one item twice: the recount sorts and keeps the
    // first placement of an item under one sum.
    for (int i = kItems; i-- > 0;) sum.AppendItem(Region.Items().Item(static_cast<size_t>(i)), 1.5);
    // AppendItem takes a repeat that AddItem would refuse. The recount drops this later placement,
    // so the reference serves below for its address alone.
    TTreeItem& repeated = sum.AppendItem(Region.Items().Item(7));
    EXPECT_FALSE(sum.ItemList().Sorted());
    tree.Recalculate();
    EXPECT_TRUE(sum.ItemList().Sorted());
    EXPECT_EQ(Counters(tree), std::to_string(2) + "/" + std::to_string(kItems) + "/2");
    EXPECT_EQ(tree.ItemHash().Count(), kItems);
    EXPECT_GT(tree.ItemHash().BucketCount(), 16);
    EXPECT_NE(sum.FindTreeItem(Region.Items().Item(7)), &repeated);
    for (int i = 0; i < kItems; ++i) {
        const TItem& item = Region.Items().Item(static_cast<size_t>(i));
        const TTreeItem* treeItem = tree.FindItem(item);
        ASSERT_NE(treeItem, nullptr) << i;
        // The sum's factor 2 times the item's 1.5.
        EXPECT_EQ(treeItem->TreeFactor(), 3.0);
        EXPECT_EQ(sum.FindTreeItem(item), treeItem);
    }
    // Freed slots are taken again.
    const uint32_t slots = tree.ItemPool().SlotCount();
    // The pool gives the freed slot to the next placement, even under another sum, so the slot
    // count stays.
    sum.DeleteObject(*tree.FindItem(Region.Items().Item(0)));
    tree.Top().AddItem(Region.Items().Item(0));
    EXPECT_EQ(tree.ItemPool().SlotCount(), slots);
}

// A tree a hundred thousand levels deep is counted, saved, loaded, listed, deleted and freed: no
// walk recurses.
TEST_F(TreeModelTest, AVeryDeepTreeNeedsNoDeepStack) {
    constexpr int kDepth = 100000;
    AddItems({u"Leaf"});
    TTree& deep = CreateTree({u"Tree=Deep"});
    TTreeSum* sum = &deep.Top();
    for (int level = 1; level <= kDepth; ++level) sum = &sum->AddSum(u"S" + IntToStr(level));
    sum->AddItem(Item(u"Leaf"), 2);
    deep.Recalculate();
    // The top makes one sum more than the depth, and the leaf stands one level below the last sum.
    const std::string counters = std::to_string(kDepth + 1) + "/1/" + std::to_string(kDepth + 1);
    EXPECT_EQ(Counters(deep), counters);
    EXPECT_EQ(deep.FindItem(u"Leaf")->TreeFactor(), 2.0);
    EXPECT_TRUE(deep.FindItem(u"Leaf")->ParentSum()->HasParentSum(deep.FindSum(u"S1")));

    // The tree's own file, read into a new tree of the same number; its subtrees' list goes
    // beside it.
    auto save = Db.Command({});
    std::filesystem::create_directories(Db.Dir / "Trees");
    std::filesystem::create_directories(Db.Dir / "Subtrees");
    ASSERT_TRUE(deep.SaveFile(save->Output())) << Answer(*save);
    // SaveFile leaves its result under the extension temp, while LoadFile reads tdat, so the test
    // renames the file in between. The path follows from the tree's number, which is why the new
    // tree takes that number before it loads.
    std::filesystem::rename(StrToUtf8(deep.FilePath(u"temp")), StrToUtf8(deep.FilePath(u"tdat")));
    TTree loaded(Region);
    loaded.SetNumber(deep.Number());
    auto load = Db.Command({});
    ASSERT_TRUE(loaded.LoadFile(load->Output())) << Answer(*load);
    EXPECT_EQ(Counters(loaded), counters);
    EXPECT_EQ(loaded.FindItem(u"Leaf")->ParentSum()->Name(), u"S" + IntToStr(kDepth));

    // A listing walks it all, and so do the clean and the deletion of a sum below the top.
    auto item = Run(&ShowTreeItemDeclaration, {u"Tree=Deep", u"Item=Leaf"}, test::TreeRowFields(false, true));
    EXPECT_EQ(Rows(*item, {1, 13, 19}), "Leaf:2:S" + std::to_string(kDepth));
    EXPECT_EQ(deep.Clean(), 0);
    // S2 takes every sum below it and the leaf along, which leaves the top and S1: two sums, no
    // item, level 1.
    Ok(&DeleteTreeSumDeclaration, {u"Tree=Deep", u"Sum=S2"});
    EXPECT_EQ(Counters(deep), "2/0/1");
    // The loaded tree is freed whole as the test ends.
}

}  // namespace
}  // namespace molvex
