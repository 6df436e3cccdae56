/*
 * Runs the commands on the trees of a dimension, from create, edit and copy to delete, clear,
 * clean and show, and compares their answers and the trees left behind. Commands are built from
 * "Key=Value" lines and a list of output fields; the answer is a status line with details, and the
 * rows are compared as text by column number. Much of it turns on one shared state, the Default
 * flag, which moves between trees as they are created, edited and deleted. Failing commands are
 * also checked for leaving the trees as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;
using test::Rows;
using L = TTreeList;

class TreeListTest : public test::TreeTest {
protected:
    TreeListTest() : TreeTest("TreeListTest") {}

    // The name of every tree whose Default flag is set.
    std::string Defaults() const {
        std::string out;
        for (size_t i = 0; i < Trees().Count(); ++i)
            if (Trees().At(i).Default()) out += (out.empty() ? "" : ",") + StrToUtf8(Trees().At(i).Name());
        return out;
    }
};

TEST_F(TreeListTest, CreateTreeAnswersItsRecordAndTheFirstIsTheDefault) {
    // The sort is given as "name" but comes back as "Name": the answer holds the field's own
    // spelling.
    auto command = Command(
        {u"Tree=Sales", u"Caption1=Turnover", u"Builder=StrStarts(\"A\", Name())", u"BuilderSort=Caption1,name"},
        test::TreeFields());
    TTree* sales = test::CreateTree(Dimensions(), *command);
    ASSERT_NE(sales, nullptr) << Answer(*command);
    EXPECT_EQ(Answer(*command), "OK|Records=1");
    // Tree, Caption1, AddNewItems, Default, Builder, BuilderSort, Sums, Items, MaxLevel, Subtrees.
    EXPECT_EQ(Rows(*command, {0, 1, 11, 12, 13, 14, 15, 16, 17, 18}),
              "Sales:Turnover:false:true:StrStarts(\"A\", Name()):Caption1,Name:1:0:0:0");
    // Numbers start at 1000 and rise by one with the next tree, so Costs below gets 1001.
    EXPECT_EQ(sales->Number(), 1000);

    // The flag is not asked for in either command. Sales got it for being the only tree, and a
    // second tree leaves it there.
    TTree& costs = CreateTree({u"Tree=Costs"});
    EXPECT_FALSE(costs.Default());
    EXPECT_EQ(Defaults(), "Sales");
    EXPECT_EQ(costs.Number(), 1001);
}

// "sales " clashes with Sales because case and outer blanks do not count, yet the answer repeats
// the name as it was typed. An empty sort field between two commas is refused as well.
TEST_F(TreeListTest, CreateTreeRefusesBadParametersAndCreatesNothing) {
    CreateTree({u"Tree=Sales"});
    struct TCase {
        TStringList Input;
        std::string Answer;
    } const cases[] = {
        {{u"Tree=sales "}, "Error: Already exists.|Tree=sales "},
        {{u"Tree= "}, "Error: Empty Tree."},
        {{u"Tree=A=B"}, "Error: Char is reserved: = [ ]|Tree=A=B"},
        {{u"Tree=New", u"Caption2=x]"}, "Error: Char is reserved: = [ ]|Caption=x]"},
        {{u"Tree=New", u"BuilderSort=Name,,Caption1"}, "Error: Invalid sort.|Sort="},
        {{u"Tree=New", u"Builder=Name("}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Input[0] + u" " + c.Input.back()));
        auto command = Command(c.Input, test::TreeFields());
        EXPECT_EQ(test::CreateTree(Dimensions(), *command), nullptr);
        // The case with an empty Answer is the broken builder, where only the first line is
        // compared and the details after it are left open.
        if (!c.Answer.empty())
            EXPECT_EQ(Answer(*command), c.Answer);
        else
            EXPECT_EQ(StrToUtf8(command->Output()[0]), "Error: Invalid builder.");
    }
    EXPECT_EQ(Trees().Count(), 1u);
}

// The default rule: a tree that takes the flag takes it from the other; without a default the tree
// named like the dimension gets it, else the first by name.
TEST_F(TreeListTest, TheDefaultTreeFollowsTheRule) {
    // Beta gets the flag as the first tree, region does not change that, and Alpha takes it over
    // by asking for it.
    CreateTree({u"Tree=Beta"});
    CreateTree({u"Tree=region"});
    CreateTree({u"Tree=Alpha", u"Default=True"});
    EXPECT_EQ(Defaults(), "Alpha");

    // Deleted: the tree named like the dimension, though another sorts first.
    Ok(&L::DeleteTree, {u"Tree=<default>"});
    // The dimension is named Region, and its name matches the tree's in spite of the different
    // case. Beta would come first by name.
    EXPECT_EQ(Defaults(), "region");
    Ok(&L::DeleteTree, {u"Tree=Region"});
    EXPECT_EQ(Defaults(), "Beta");

    // Switched off on the only candidate, the flag comes back; switched on elsewhere, it moves.
    auto edit = Run(&L::EditTree, {u"Tree=Beta", u"Default=False"}, test::TreeFields());
    EXPECT_EQ(Rows(*edit, {0, 12}), "Beta:true");
    CreateTree({u"Tree=Gamma"});
    Ok(&L::EditTree, {u"Tree=Gamma", u"Default=True"});
    EXPECT_EQ(Defaults(), "Gamma");

    // A copy never is the default.
    auto copy = Run(&L::CopyTree, {u"Tree=Gamma", u"Copy=Delta"}, test::TreeFields());
    EXPECT_EQ(Rows(*copy, {0, 12}), "Delta:false");
    EXPECT_EQ(Defaults(), "Gamma");
}

// Every command that resolves its tree with the command takes "<Default>" in any case and with
// blanks; Copy and Edit Tree look names up only.
TEST_F(TreeListTest, DefaultNamesTheDefaultTreeOrAnswersNoDefaultTree) {
    AddItems({u"North"});
    const TStringList references = {u"Tree=<Default>"};
    const test::TDeclared needDefault[] = {
        &ShowTreeDeclaration,         &ShowTreeItemsDeclaration,     &ShowTreeItemDeclaration,
        &ShowTreeSumItemsDeclaration, &ShowTreeHierarchyDeclaration, &CreateTreeItemDeclaration,
        &DeleteTreeDeclaration,       &ClearTreeDeclaration,         &CleanTreeDeclaration};
    // All nine commands get the same lines, and the missing default tree is reported before
    // anything is said about the sum or the item.
    for (test::TDeclared operation : needDefault)
        EXPECT_EQ(RunAnswer(operation, {u"Tree=<Default>", u"Sum=Top", u"Item=North"}), "Error: No default tree.");

    CreateTree({u"Tree=Sales"});
    auto show = Run(&ShowTreeDeclaration, {u"Tree= <DEFAULT> "}, test::TreeFields());
    EXPECT_EQ(Rows(*show, {0}), "Sales");
    Ok(&CreateTreeItemDeclaration, {u"Tree=<default>", u"Sum=<Top>", u"Item=North"});
    EXPECT_EQ(Tree(u"Sales").Items(), 1);

    // The text is taken as a plain name here, so it is not found even though Sales is the default
    // tree at this point.
    EXPECT_EQ(RunAnswer(&L::EditTree, {u"Tree=<Default>", u"Caption1=x"}), "Error: Not found.|Tree=<Default>");
    EXPECT_EQ(RunAnswer(&L::CopyTree, {u"Tree=<Default>", u"Copy=New"}), "Error: Not found.|Tree=<Default>");
    Ok(&L::DeleteTree, {u"Tree=<Default>"});
    EXPECT_EQ(Trees().Count(), 0u);
}

TEST_F(TreeListTest, TreeParsersOfTheList) {
    // A is created first and is therefore the default tree that the lists below refer to.
    CreateTree({u"Tree=A"});
    CreateTree({u"Tree=B"});
    CreateTree({u"Tree=C"});
    // The Tree lines: the trees in number order, each once.
    auto command = Command({u"Tree=C,<Default>", u"Tree=[A]", u"Tree= "});
    TIdentifierArray trees;
    // The lines name C, then A as the default, then A again in brackets, and the blank line adds
    // nothing. That leaves A and C, sorted by number.
    ASSERT_TRUE(Trees().ParseIdentifiers(*command, false, trees));
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0]->Name(), u"A");
    EXPECT_EQ(trees[1]->Name(), u"C");
    // One list: the order first named.
    ASSERT_TRUE(Trees().ParseIdentifiers(command->Output(), u"C, <Default>, B, C", trees));
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_EQ(trees[0]->Name(), u"C");
    EXPECT_EQ(trees[1]->Name(), u"A");
    EXPECT_EQ(Answer(*command), "");
    // One unknown name fails the whole list, although A was found before it.
    EXPECT_FALSE(Trees().ParseIdentifiers(command->Output(), u"A,X", trees));
    EXPECT_EQ(Answer(*command), "Error: Not found.|Tree=X");
    // Without a command no error is written.
    TIdentifier* tree;
    EXPECT_TRUE(Trees().ParseIdentifier(u"<default>", tree));
    EXPECT_EQ(tree->Name(), u"A");
    // The outputs' parser knows no default.
    TIdentifierOutputArray outputs;
    auto outputCommand = Command({});
    EXPECT_FALSE(Trees().ParseIdentifiersOutput(outputCommand->Output(), u"<Default>", outputs));
    EXPECT_EQ(Answer(*outputCommand), "Error: Not found.|Tree=<Default>");
}

TEST_F(TreeListTest, EditTreeChangesWhatIsGiven) {
    CreateTree({u"Tree=Sales", u"Caption1=a", u"Caption2=b", u"AddNewItems=True", u"Builder=Name() = \"x\""});
    // The tree is found as "sales" and renamed in the same command. Caption1, AddNewItems and
    // Builder are not mentioned and keep their values.
    auto command =
        Run(&L::EditTree, {u"Tree=sales", u"Name=Revenue", u"Caption2=B", u"BuilderSort=Name"}, test::TreeFields());
    EXPECT_EQ(Answer(*command), "OK|Records=1");
    EXPECT_EQ(Rows(*command, {0, 1, 2, 11, 13, 14}), "Revenue:a:B:true:Name() = \"x\":Name");
    // The old name must leave the name index with the rename, or Sales would still lead to the
    // tree and could not be given to another.
    EXPECT_EQ(Trees().FindNameHashIdentifier(u"Sales"), nullptr);
    // Its own name in another case is no clash; another tree's name is.
    CreateTree({u"Tree=Costs"});
    Ok(&L::EditTree, {u"Tree=Revenue", u"Name=REVENUE"});
    EXPECT_EQ(RunAnswer(&L::EditTree, {u"Tree=Revenue", u"Name=costs"}), "Error: Already exists.|Tree=costs");
    // The rename to another case took effect, and the refused one after it changed nothing.
    EXPECT_EQ(Tree(u"Revenue").Name(), u"REVENUE");
}

TEST_F(TreeListTest, TreesOfAFixedDimensionNeverTakeNewItems) {
    // Day is such a fixed dimension. The request for new items is no error; it is ignored, both
    // here and in the edit below.
    auto command = Db.Command({u"Dimension=Day", u"Tree=Calendar", u"AddNewItems=True"}, test::TreeFields());
    TTree* tree = test::CreateTree(Dimensions(), *command);
    ASSERT_NE(tree, nullptr) << Answer(*command);
    EXPECT_FALSE(tree->AddNewItems());
    auto edit = Db.Command({u"Dimension=Day", u"Tree=Calendar", u"AddNewItems=True"}, test::TreeFields());
    test::RunTrees(Dimensions(), &TTreeList::EditTree, *edit);
    EXPECT_EQ(Rows(*edit, {0, 11}), "Calendar:false");
}

TEST_F(TreeListTest, CopyTreeCopiesTheContent) {
    AddItems({u"North", u"South"});
    CreateTree({u"Tree=Sales", u"Caption1=c", u"AddNewItems=True", u"Builder=StrStarts(\"N\", Name())"});
    // Builds Top > A > B, with North and South under B and North a second time directly under Top.
    // Factor, Invisible, Kpi and a caption are set so that a copy that loses one of them is
    // noticed.
    CreateSum(u"Sales", u"Top", u"A", {u"Factor=2", u"Invisible=True", u"Kpi=Sum(\"B\")", u"Caption3=three"});
    CreateSum(u"Sales", u"A", u"B", {u"BuilderSort=Caption1"});
    // An entry reads as item, factor and invisible flag, so North gets factor 3, and South gets
    // factor 1 and is invisible.
    CreateItems(u"Sales", u"B", u"[North].[3],[South].[1].[True]");
    CreateItems(u"Sales", u"Top", u"North");

    auto command = Run(&L::CopyTree, {u"Tree=Sales", u"Copy=Plan"}, test::TreeFields());
    // The copy has 3 sums (Top, A, B), 3 items because North counts at both places, and 3 levels.
    // It takes over the builder and AddNewItems but not the Default flag.
    EXPECT_EQ(Rows(*command, {0, 1, 11, 12, 13, 15, 16, 17}), "Plan:c:true:false:StrStarts(\"N\", Name()):3:3:3");
    auto source = Run(&ShowTreeItemsDeclaration, {u"Tree=Sales"}, test::TreeRowFields(true));
    auto copy = Run(&ShowTreeItemsDeclaration, {u"Tree=Plan"}, test::TreeRowFields(true));
    EXPECT_EQ(test::Records(*copy), test::Records(*source));
    // The second number after the caption is the factor multiplied along the path: North under A
    // and B has 2 * 1 * 3 = 6, while North directly under Top has 1.
    EXPECT_EQ(
        Rows(*copy, {0, 2, 5, 14, 15, 16, 17}),
        "1:A:three:2:2:true:Sum(\"B\")|2:B::1:2:false:|3:North::3:6:false:|3:South::1:2:true:|1:North::1:1:false:");
    EXPECT_EQ(StrToUtf8(Tree(u"Plan").FindSum(u"B")->Caption(0)), "");
    // Of the two places where North stands, the search by name gives the one under B.
    EXPECT_EQ(Tree(u"Plan").FindItem(u"North")->ParentSum()->Name(), u"B");

    EXPECT_EQ(RunAnswer(&L::CopyTree, {u"Tree=Sales", u"Copy=plan"}), "Error: Already exists.|Tree=plan");
    EXPECT_EQ(RunAnswer(&L::CopyTree, {u"Tree=None", u"Copy=X"}), "Error: Not found.|Tree=None");
}

TEST_F(TreeListTest, DeleteClearAndCleanTakeNameLists) {
    AddItems({u"North"});
    // The third name holds a comma, so lists have to write it in brackets as [C,D], or it would be
    // read as two names.
    for (const char16_t* name : {u"A", u"B", u"C,D"}) CreateTree({TString(u"Tree=") + name});
    for (const char16_t* tree : {u"A", u"B"}) {
        CreateSum(tree, u"Top", u"Empty");
        CreateSum(tree, u"Empty", u"Inner");
        CreateSum(tree, u"Top", u"Full");
        CreateItems(tree, u"Full", u"North");
    }
    // Clean: each tree loses Inner and Empty.
    EXPECT_EQ(RunAnswer(&L::CleanTree, {u"Tree=A", u"Tree=B"}), "OK|Records=4");
    // Top and Full remain as sums, with one item, on two levels.
    EXPECT_EQ(Counters(Tree(u"A")), "2/1/2");
    EXPECT_EQ(RunAnswer(&L::CleanTree, {u"Tree=A"}), "OK|Records=0");
    // Clear: no Records line.
    EXPECT_EQ(RunAnswer(&L::ClearTree, {u"Tree=a"}), "OK");
    // The top sum survives a clear; only what was below it goes.
    EXPECT_EQ(Counters(Tree(u"A")), "1/0/0");
    // The names are all resolved before anything is deleted: X is unknown, so C,D and B survive
    // although they are listed first.
    EXPECT_EQ(RunAnswer(&L::DeleteTree, {u"Tree=[C,D],b", u"Tree=X"}), "Error: Not found.|Tree=X");
    EXPECT_EQ(Trees().Count(), 3u);
    // "b" and "B" name the same tree, which is deleted and counted once. Only A is left.
    EXPECT_EQ(RunAnswer(&L::DeleteTree, {u"Tree=[C,D],b", u"Tree=B"}), "OK|Records=2");
    EXPECT_EQ(Trees().Count(), 1u);
}

TEST_F(TreeListTest, ShowTreesFindsSortsAndLimits) {
    // Created out of name order, with captions that run against it, so that creation order, name
    // order and caption order all differ.
    CreateTree({u"Tree=b", u"Caption1=2"});
    CreateTree({u"Tree=A", u"Caption1=3"});
    CreateTree({u"Tree=c", u"Caption1=1"});
    const struct {
        TStringList Input;
        std::string Names;
    } cases[] = {
        {{}, "A|b|c"},
        // The command core has upper-cased the sort.
        {{u"Sort=[TREE].[DESC]"}, "c|b|A"},
        {{u"Sort=CAPTION1"}, "c|b|A"},
        {{u"MaxRecords=1"}, "A"},
        {{u"Find=c"}, "c"},
    };
    // Without a Sort line the trees come by name. The limit applies after sorting: MaxRecords=1
    // gives A, although b was created first.
    for (const auto& c : cases) {
        auto command = Run(&ShowTreesDeclaration, c.Input, test::TreeFields());
        ASSERT_EQ(command->Output()[0], u"OK") << Answer(*command);
        EXPECT_EQ(Rows(*command, {0}), c.Names);
    }
    EXPECT_EQ(RunAnswer(&ShowTreesDeclaration, {u"Sort=COLOR"}), "Error: Invalid sort.|Sort=COLOR");
}

// Show and change need the right on the dimension; a user without one never reaches the trees.
TEST_F(TreeListTest, TheRightOnTheDimensionComesFirst) {
    CreateTree({u"Tree=Sales"});
    TUser& reader = Db.AddUser(u"Reader");
    // Reader may read Region but not change it; None gets no permission at all.
    Region.UserPermissions()->SetPermission({&reader}, TPermission::pmRead);
    TUser& none = Db.AddUser(u"None");

    auto show = Db.Command({u"Dimension=Region", u"Tree=Sales"}, test::TreeFields(), &reader);
    test::RunTrees(Dimensions(), &ShowTreeDeclaration, *show, false);
    EXPECT_EQ(Rows(*show, {0}), "Sales");
    auto create = Db.Command({u"Dimension=Region", u"Tree=Plan"}, test::TreeFields(), &reader);
    EXPECT_EQ(test::CreateTree(Dimensions(), *create), nullptr);
    // The refusal names the dimension, since the right belongs to it and not to a single tree.
    EXPECT_EQ(Answer(*create), "Error: No write permission.|Dimension=Region");
    auto hidden = Db.Command({u"Dimension=Region"}, test::TreeFields(), &none);
    test::RunTrees(Dimensions(), &ShowTreesDeclaration, *hidden, false);
    EXPECT_EQ(Answer(*hidden), "Error: No read permission.|Dimension=Region");
    auto unknown = Db.Command({u"Dimension=Nowhere", u"Tree=Sales"}, test::TreeFields());
    test::RunTrees(Dimensions(), &ShowTreeDeclaration, *unknown, false);
    // The dimension is looked up first, so an unknown one is reported and the tree name goes
    // unmentioned.
    EXPECT_EQ(Answer(*unknown), "Error: Not found.|Dimension=Nowhere");
}

}  // namespace
}  // namespace molvex
