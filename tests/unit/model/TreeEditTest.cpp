/*
 * Runs the commands that create, edit, move and delete the sums and items of a tree, and checks
 * both the answer text and the tree left behind. The fixture gives each test four dimension items
 * and a tree Sales that holds its top alone. A test changes the tree through commands and then
 * reads it back through Sales, Sums, Walk and Counters. Several refused commands are followed by
 * such a reading, to show that a command is carried out whole or not at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;
using test::Rows;
using L = TTreeList;

// A tree Sales of the items North, South, East and West.
class TreeEditTest : public test::TreeTest {
protected:
    // The items come before any placement, because a tree item must name an item the dimension
    // already holds.
    TreeEditTest() : TreeTest("TreeEditTest") {
        AddItems({u"North", u"South", u"East", u"West"});
        CreateTree({u"Tree=Sales"});
    }
    TTree& Sales() const { return Tree(u"Sales"); }
    // The sums below the top with their parents: "A>B" where B stands under A, "<Top>" for the top.
    std::string Sums() const {
        std::string out;
        for (const TTreeSum* sum : Sales().SumsTopFirst()) {
            // The top is passed over before its parent is read: the parent is dereferenced below
            // without a check.
            if (sum->IsTop()) continue;
            const TTreeSum* parent = sum->ParentSum();
            out += (out.empty() ? "" : ",") + (parent->IsTop() ? std::string("<Top>") : StrToUtf8(parent->Name())) +
                   ">" + StrToUtf8(sum->Name());
        }
        return out;
    }
};

// The parent is found whatever its case, with blanks around it, and the top answers both to Top
// and to <Top>.
TEST_F(TreeEditTest, CreateTreeSumTakesItsValuesAndDefaults) {
    EXPECT_EQ(RunAnswer(&CreateTreeSumDeclaration, {u"Tree=Sales", u"Parent=tOp", u"Sum=A"}), "OK|Records=1");
    CreateSum(u"Sales", u" <TOP> ", u"B",
              {u"Factor=2.5", u"Invisible=True", u"Kpi=Sum(\"A\")", u"Caption2=c2", u"Builder=StrStarts(\"N\", Name())",
               u"BuilderSort=Caption2,Name"});
    CreateSum(u"Sales", u"b", u"C", {u"Factor=abc", u"Invisible=False"});
    const TTreeSum& a = *Sales().FindSum(u"A");
    EXPECT_EQ(a.Factor(), 1.0);
    EXPECT_FALSE(a.Invisible());
    const TTreeSum& b = *Sales().FindSum(u"B");
    EXPECT_EQ(b.Factor(), 2.5);
    EXPECT_TRUE(b.Invisible());
    EXPECT_EQ(b.Kpi(), u"Sum(\"A\")");
    // Captions are counted from zero here and from one in the command, so Caption(1) is Caption2.
    EXPECT_EQ(b.Caption(1), u"c2");
    EXPECT_EQ(b.Builder(), u"StrStarts(\"N\", Name())");
    EXPECT_EQ(b.BuilderSort(), (TTreeBuilderSortArray{TTreeBuilderSort::tbCaption2, TTreeBuilderSort::tbName}));
    // A factor that is no number is 1; the new sum's tree factor is its path's product.
    EXPECT_EQ(Sales().FindSum(u"C")->Factor(), 1.0);
    // C has the factor 1 and stands under B with 2.5, so its tree factor is 2.5 * 1 = 2.5.
    EXPECT_EQ(Sales().FindSum(u"C")->TreeFactor(), 2.5);
    EXPECT_EQ(Sums(), "<Top>>A,<Top>>B,B>C");
    // Counters gives the sums with the top, the placed items and the deepest level. Here these are
    // the top, A, B and C, no item, and level 2 for C under B.
    EXPECT_EQ(Counters(Sales()), "4/0/2");
    EXPECT_TRUE(Sales().HasFactor());
    EXPECT_TRUE(Sales().HasKpi());
}

// Each input is run against a tree that holds just A, and none may leave a trace in it.
TEST_F(TreeEditTest, CreateTreeSumRefusesAndChangesNothing) {
    CreateSum(u"Sales", u"Top", u"A");
    // The part of an answer after the bar repeats the value at fault as it was given: "a " is
    // refused because it equals A with case and blanks aside, yet it is echoed with its blank.
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"Parent=Nowhere", u"Sum=B"}, "Error: Parent sum not found.|Parent=Nowhere"},
        // An internal call may leave the parent out.
        {{u"Sum=B"}, "Error: Parent sum not found.|Parent="},
        {{u"Parent=Top", u"Sum=a "}, "Error: Sum already exists.|Sum=a "},
        {{u"Parent=Top", u"Sum= "}, "Error: Empty Sum."},
        {{u"Parent=Top", u"Sum=B[1]"}, "Error: Char is reserved: = [ ]|Sum=B[1]"},
        {{u"Parent=Top", u"Sum=B", u"Caption1=x=y"}, "Error: Char is reserved: = [ ]|Caption=x=y"},
        {{u"Parent=Top", u"Sum=B", u"BuilderSort=Color"}, "Error: Invalid sort.|Sort=Color"},
    };
    for (const auto& c : cases) {
        TStringList input{u"Tree=Sales"};
        input.insert(input.end(), c.Input.begin(), c.Input.end());
        EXPECT_EQ(RunAnswer(&CreateTreeSumDeclaration, input), c.Answer);
    }
    // Only the first output line is compared, and either error is accepted for either text, so the
    // details that follow the error are left open.
    for (const char16_t* bad : {u"Kpi=Sum(", u"Builder=Name("}) {
        auto command = Run(&CreateTreeSumDeclaration, {u"Tree=Sales", u"Parent=Top", u"Sum=B", bad});
        EXPECT_TRUE(command->Output()[0] == u"Error: Invalid kpi." ||
                    command->Output()[0] == u"Error: Invalid builder.")
            << Answer(*command);
    }
    // After nine refusals the tree still holds the top and A, so no B was made and then left
    // there.
    EXPECT_EQ(Sums(), "<Top>>A");
    EXPECT_EQ(Counters(Sales()), "2/0/1");
}

TEST_F(TreeEditTest, EditTreeSumRenamesMovesAndKeepsWhatIsNotGiven) {
    CreateSum(u"Sales", u"Top", u"A", {u"Factor=2", u"Kpi=Sum(\"B\")", u"Caption1=one"});
    CreateSum(u"Sales", u"Top", u"B");
    CreateSum(u"Sales", u"A", u"A1");
    CreateItems(u"Sales", u"A1", u"North");
    // Rename and move come in one command, and both names are found in another case. Factor, KPI
    // and caption are not given and must keep their values, which the lines below check.
    EXPECT_EQ(RunAnswer(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=a", u"Name=Alpha", u"Parent=B"}),
              "OK|Records=1");
    EXPECT_EQ(Sums(), "<Top>>B,B>Alpha,Alpha>A1");
    // The name index follows the rename: the old name finds nothing and the new one finds the sum.
    EXPECT_EQ(Sales().FindSum(u"A"), nullptr);
    // This reference is read again after the next edit, so it relies on a move keeping the same
    // sum object instead of making a new one.
    const TTreeSum& alpha = *Sales().FindSum(u"ALPHA");
    EXPECT_EQ(alpha.Factor(), 2.0);
    EXPECT_EQ(alpha.Kpi(), u"Sum(\"B\")");
    EXPECT_EQ(alpha.Caption(0), u"one");
    // The subtree moved along with its sum: B, Alpha, A1 and North now stand on levels 1 to 4.
    EXPECT_EQ(Counters(Sales()), "4/1/4");
    // Back under the top: appended as its last child.
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=Alpha", u"Parent=<Top>", u"Factor=3", u"Invisible=True"});
    EXPECT_EQ(Sums(), "<Top>>B,<Top>>Alpha,Alpha>A1");
    // A new factor on a sum reaches the items below it: 3 of Alpha * 1 of A1 * 1 of North = 3.
    EXPECT_EQ(Sales().FindItem(u"North")->TreeFactor(), 3.0);
    EXPECT_TRUE(alpha.Invisible());
}

// The tree stays a tree: a sum never comes under itself or its descendants, and nothing changes.
TEST_F(TreeEditTest, EditTreeSumRefusesAParentBelowTheSum) {
    CreateSum(u"Sales", u"Top", u"A");
    CreateSum(u"Sales", u"A", u"B");
    CreateSum(u"Sales", u"B", u"C");
    // The sum itself counts as lying below itself, so B under B is refused too. A rename to the
    // sum's own name in another case is refused as a duplicate, and the top cannot be addressed as
    // the sum to edit.
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"Sum=A", u"Parent=C"}, "Error: New parent is child of sum.|Sum=A|New=C"},
        {{u"Sum=A", u"Parent=b", u"Factor=9"}, "Error: New parent is child of sum.|Sum=A|New=B"},
        {{u"Sum=B", u"Parent=B"}, "Error: New parent is child of sum.|Sum=B|New=B"},
        {{u"Sum=A", u"Name=a"}, "Error: Sum already exists.|Sum=a"},
        {{u"Sum=A", u"Name=C"}, "Error: Sum already exists.|Sum=C"},
        {{u"Sum= "}, "Error: Sum is empty."},
        {{u"Sum=Top"}, "Error: Sum not found.|Sum=Top"},
        {{u"Sum=A", u"Parent=X"}, "Error: Parent sum not found.|Parent=X"},
    };
    for (const auto& c : cases) {
        TStringList input{u"Tree=Sales"};
        input.insert(input.end(), c.Input.begin(), c.Input.end());
        EXPECT_EQ(RunAnswer(&EditTreeSumDeclaration, input), c.Answer);
    }
    EXPECT_EQ(Sums(), "<Top>>A,A>B,B>C");
    // Factor=9 came together with a refused parent, so a factor that is still 1 shows that no part
    // of that command was applied.
    EXPECT_EQ(Sales().FindSum(u"A")->Factor(), 1.0);
    // Its own parent again is no move.
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=C", u"Parent=B"});
    EXPECT_EQ(Sums(), "<Top>>A,A>B,B>C");
}

TEST_F(TreeEditTest, DeleteTreeSumCountsDistinctNames) {
    CreateSum(u"Sales", u"Top", u"A");
    CreateSum(u"Sales", u"A", u"B");
    CreateSum(u"Sales", u"Top", u"C");
    CreateItems(u"Sales", u"B", u"North,South");
    CreateItems(u"Sales", u"C", u"North");
    // One unknown name refuses the whole list: A is named before X and still stands afterwards.
    EXPECT_EQ(RunAnswer(&DeleteTreeSumDeclaration, {u"Tree=Sales", u"Sum=A,X"}), "Error: Sum not found.|Sum=X");
    EXPECT_EQ(Sums(), "<Top>>A,A>B,<Top>>C");
    // A parent and its child both count; one name twice in two cases counts once.
    EXPECT_EQ(RunAnswer(&DeleteTreeSumDeclaration, {u"Tree=Sales", u"Sum=b,[A]", u"Sum=a"}), "OK|Records=2");
    EXPECT_EQ(Sums(), "<Top>>C");
    EXPECT_EQ(Counters(Sales()), "2/1/2");
    // North stood under B and under C. The placement under B went with its sum, and the lookup now
    // finds the one that is left.
    EXPECT_EQ(Sales().FindItem(u"North")->ParentSum()->Name(), u"C");
    EXPECT_EQ(Sales().FindItem(u"South"), nullptr);
    // The item index holds North alone, since the one placement of South was under the deleted B.
    EXPECT_EQ(Sales().ItemHash().Count(), 1);
    // The names of the deleted sums are free again.
    CreateSum(u"Sales", u"Top", u"B");
}

TEST_F(TreeEditTest, CreateTreeItemPlacesEachItemOnce) {
    CreateSum(u"Sales", u"Top", u"A");
    // An entry is a plain name or [name].[factor].[invisible], and several Item values are read as
    // one list. North comes twice in it: the first entry counts, so its factor is 2 and not 5, and
    // three items are created.
    EXPECT_EQ(RunAnswer(&CreateTreeItemDeclaration,
                        {u"Tree=Sales", u"Sum=A", u"Item=[North].[2],South,[north].[5]", u"Item=[East].[0.5].[True]"}),
              "OK|Records=3");
    const TTreeItem& north = *Sales().FindItem(u"North");
    EXPECT_EQ(north.Factor(), 2.0);
    EXPECT_FALSE(north.Invisible());
    EXPECT_TRUE(Sales().FindItem(u"East")->Invisible());
    EXPECT_EQ(Walk(u"Sales"), "1:A|2:North|2:South|2:East");

    // An item directly under the sum already: nothing is created.
    EXPECT_EQ(RunAnswer(&CreateTreeItemDeclaration, {u"Tree=Sales", u"Sum=A", u"Item=West,South"}),
              "Error: Item always in sum.|Item=South");
    EXPECT_EQ(Counters(Sales()), "2/3/2");
    // Under another sum it is welcome; an empty sum name is no top.
    Ok(&CreateTreeItemDeclaration, {u"Tree=Sales", u"Sum=top", u"Item=South"});
    // South now has two placements, under A and under the top, and both are counted: four items on
    // two levels.
    EXPECT_EQ(Counters(Sales()), "2/4/2");
    EXPECT_EQ(RunAnswer(&CreateTreeItemDeclaration, {u"Tree=Sales", u"Sum=", u"Item=West"}),
              "Error: Sum not found.|Sum=");

    // A fourth part, a bad number, a bad boolean and an unknown name refuse the command.
    const struct {
        const char16_t* Item;
        std::string Answer;
    } errors[] = {
        {u"Item=[West].[1].[False].[x]", "Error: Invalid item."},
        {u"Item=[West].[x]", "Error: Invalid number.|Number=x"},
        {u"Item=[West].[1].[maybe]", "Error: Invalid boolean.|Boolean=maybe"},
        {u"Item=West,Nowhere", "Error: Not found.|Item=Nowhere"},
    };
    for (const auto& c : errors)
        EXPECT_EQ(RunAnswer(&CreateTreeItemDeclaration, {u"Tree=Sales", u"Sum=A", c.Item}), c.Answer);
    // The last case names West correctly before the unknown item, and still West is nowhere in the
    // tree.
    EXPECT_EQ(Sales().FindItem(u"West"), nullptr);
}

TEST_F(TreeEditTest, EditTreeItemChangesEveryPlacement) {
    CreateSum(u"Sales", u"Top", u"A", {u"Factor=10"});
    CreateItems(u"Sales", u"A", u"[North].[2].[True]");
    CreateItems(u"Sales", u"Top", u"[North].[3],South");
    // North is named twice and the first entry counts, so the factor becomes 4 and not 7. It is
    // set under A and under the top alike.
    EXPECT_EQ(RunAnswer(&EditTreeItemDeclaration, {u"Tree=Sales", u"Item=[North].[4],[North].[7]"}), "OK|Records=2");
    auto rows = Run(&ShowTreeItemsDeclaration, {u"Tree=Sales"}, test::TreeRowFields(true));
    // Level, Name, Factor, TreeFactor, Invisible.
    EXPECT_EQ(Rows(*rows, {0, 2, 14, 15, 16}),
              "1:A:10:10:false|2:North:4:40:false|1:North:4:4:false|1:South:1:1:false");
    // The name alone resets the factor and the flag.
    Ok(&EditTreeItemDeclaration, {u"Tree=Sales", u"Item=[South].[5].[True]"});
    Ok(&EditTreeItemDeclaration, {u"Tree=Sales", u"Item=South"});
    EXPECT_EQ(Sales().FindItem(u"South")->Factor(), 1.0);
    EXPECT_FALSE(Sales().FindItem(u"South")->Invisible());
    EXPECT_EQ(RunAnswer(&EditTreeItemDeclaration, {u"Tree=Sales", u"Item=[North].[9],West"}),
              "Error: Item not in tree.|Item=West");
    // West is in the dimension but not in the tree, which refuses the list before North takes the
    // 9.
    EXPECT_EQ(Sales().FindItem(u"North")->Factor(), 4.0);
}

TEST_F(TreeEditTest, DeleteTreeItemRemovesEveryPlacement) {
    CreateSum(u"Sales", u"Top", u"A");
    CreateItems(u"Sales", u"A", u"North,South");
    CreateItems(u"Sales", u"Top", u"North");
    // Two placements of North are removed although it is named twice and in two cases. West has no
    // placement and is passed over without an error.
    EXPECT_EQ(RunAnswer(&DeleteTreeItemDeclaration, {u"Tree=Sales", u"Item=north,West", u"Item=North"}),
              "OK|Records=2");
    EXPECT_EQ(Walk(u"Sales"), "1:A|2:South");
    EXPECT_EQ(Counters(Sales()), "2/1/2");
    // A name unknown to the dimension is an error, while a known item that has no placement just
    // gives zero records.
    EXPECT_EQ(RunAnswer(&DeleteTreeItemDeclaration, {u"Tree=Sales", u"Item=Nowhere"}),
              "Error: Not found.|Item=Nowhere");
    EXPECT_EQ(RunAnswer(&DeleteTreeItemDeclaration, {u"Tree=Sales", u"Item=West"}), "OK|Records=0");
}

// The tree factor of a node is the product of the factors on its path from the top.
TEST_F(TreeEditTest, TreeFactorsAreThePathProducts) {
    CreateSum(u"Sales", u"Top", u"Outer", {u"Factor=5"});
    CreateSum(u"Sales", u"Outer", u"Inner", {u"Factor=2"});
    CreateItems(u"Sales", u"Inner", u"[North].[3]");
    CreateItems(u"Sales", u"Top", u"South");
    // The path is Outer 5 * Inner 2 * North 3 = 30, and Inner itself has 5 * 2 = 10.
    EXPECT_EQ(Sales().FindItem(u"North")->TreeFactor(), 30.0);
    EXPECT_EQ(Sales().FindSum(u"Inner")->TreeFactor(), 10.0);
    EXPECT_EQ(Sales().FindItem(u"South")->TreeFactor(), 1.0);
    EXPECT_TRUE(Sales().HasFactor());
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=Outer", u"Factor=-1"});
    // The change of a sum two levels up is carried down to the item: -1 * 2 * 3 = -6.
    EXPECT_EQ(Sales().FindItem(u"North")->TreeFactor(), -6.0);
}

TEST_F(TreeEditTest, CleanAndClearKeepTheTopAndRecount) {
    CreateSum(u"Sales", u"Top", u"Only");
    CreateSum(u"Sales", u"Only", u"Empty");
    CreateSum(u"Sales", u"Top", u"Kept");
    CreateSum(u"Sales", u"Kept", u"Leaf");
    CreateItems(u"Sales", u"Leaf", u"North");
    // Empty has nothing below it, and without it Only has nothing either, so both go and the count
    // is 2. Kept and Leaf stay because North stands below them.
    EXPECT_EQ(Sales().Clean(), 2);
    EXPECT_EQ(Sums(), "<Top>>Kept,Kept>Leaf");
    EXPECT_EQ(Counters(Sales()), "3/1/3");
    EXPECT_EQ(Sales().FindSum(u"Only"), nullptr);
    EXPECT_EQ(Sales().Clean(), 0);

    // This builder belongs to the top, which Clear empties but does not replace, so it must still
    // be there afterwards.
    Ok(&L::EditTree, {u"Tree=Sales", u"Builder=StrStarts(\"N\", Name())"});
    Sales().Clear();
    EXPECT_EQ(Counters(Sales()), "1/0/0");
    EXPECT_EQ(Sales().FindSum(u"Kept"), nullptr);
    EXPECT_EQ(Sales().Top().Builder(), u"StrStarts(\"N\", Name())");
    EXPECT_EQ(Sales().ItemHash().Count(), 0);
    // The name Kept can be taken again, so Clear also emptied the index of the sum names.
    CreateSum(u"Sales", u"Top", u"Kept");
}

// Deleting items of the dimension takes them out of every tree, wherever they stand.
TEST_F(TreeEditTest, DeletedItemsLeaveEveryTree) {
    CreateTree({u"Tree=Plan"});
    CreateSum(u"Sales", u"Top", u"A", {u"Factor=2"});
    CreateItems(u"Sales", u"A", u"North,South,East");
    CreateItems(u"Sales", u"Top", u"South");
    CreateItems(u"Plan", u"Top", u"South,West");
    // The result counts items of the dimension and not placements: two items go, while four
    // placements leave the two trees.
    EXPECT_EQ(Region.Items().DeleteItems({&Item(u"South"), &Item(u"West")}), 2);
    EXPECT_EQ(Walk(u"Sales"), "1:A|2:North|2:East");
    EXPECT_EQ(Counters(Sales()), "2/2/2");
    EXPECT_EQ(Counters(Tree(u"Plan")), "1/0/0");
    EXPECT_EQ(Sales().ItemHash().Count(), 2);
    EXPECT_TRUE(Sales().FindSum(u"A")->HasItem(Item(u"North")));

    // Without a list every item left goes, here North and East. The sum A stays, as an empty sum.
    EXPECT_EQ(Region.Items().DeleteItems(), 2);
    EXPECT_EQ(Counters(Sales()), "2/0/1");
    EXPECT_EQ(Walk(u"Sales"), "1:A");
}

// New items of the dimension come under the top of the trees that take them, counted at once.
TEST_F(TreeEditTest, NewItemsComeUnderTheTopOfTreesThatTakeThem) {
    CreateTree({u"Tree=Auto", u"AddNewItems=True"});
    auto command = Command({u"Item=Central"});
    // The item is created in the dimension, with no tree command involved; the tree Auto must
    // follow by itself.
    ASSERT_NE(Region.Items().CreateItem(*command), nullptr) << Answer(*command);
    EXPECT_EQ(Walk(u"Auto"), "1:Central");
    EXPECT_EQ(Counters(Tree(u"Auto")), "1/1/1");
    EXPECT_EQ(Tree(u"Auto").FindItem(u"Central")->TreeFactor(), 1.0);
    // Sales was created without AddNewItems and does not take the new item.
    EXPECT_EQ(Counters(Sales()), "1/0/0");
}

}  // namespace
}  // namespace molvex
