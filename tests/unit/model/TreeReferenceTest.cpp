/*
 * Checks how the dimension list turns texts such as Region.Sales.West into sums, tree items,
 * items, ranges, formulas and changes. A parser returns false on failure and writes the error to
 * the command's output; on success it hands the objects back through its last parameter. The list
 * parsers for sums, items and changes add to what the caller's array holds and skip repeats, so
 * several tests start with a filled array. The fixture makes the model by commands, and the tests
 * compare both the objects and the exact error lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;

// Region with the items North, South and "A.B,C"; the tree Sales: Top > Europe > West > North, and
// South under Europe and the top.
class TreeReferenceTest : public test::TreeTest {
protected:
    // The order matters: items must exist before they are placed, and parents before their
    // children. Europe has factor 0, and so has Zero under West, which lets the tests tell a null
    // factor on a sum from one on an item. Product holds an item but no tree, for the case without
    // a default tree.
    TreeReferenceTest() : TreeTest("TreeReferenceTest") {
        AddItems({u"North", u"South", u"A.B,C", u"Zero"});
        Db.AddDimension(u"Product").Items().NewItem(u"Tea");
        CreateTree({u"Tree=Sales"});
        CreateSum(u"Sales", u"Top", u"Europe", {u"Factor=0"});
        CreateSum(u"Sales", u"Europe", u"West", {u"Caption1=W"});
        CreateItems(u"Sales", u"West", u"North,[Zero].[0]");
        CreateItems(u"Sales", u"Europe", u"South");
        CreateItems(u"Sales", u"Top", u"South,[A.B,C]");
    }
    TTree& Sales() const { return Tree(u"Sales"); }

    // Repeats are kept and the order is that of the array, so the expected texts check both.
    static std::string Names(const TItemArray& items) {
        std::string out;
        for (const TItem* item : items) out += (out.empty() ? "" : ",") + StrToUtf8(item->Name());
        return out;
    }
    // Each object as the name of its sum ("<Top>" for the top) or "item@parent".
    static std::string Objects(const TTreeObjectArray& objects) {
        std::string out;
        for (const TTreeObject& object : objects) {
            // An object carries either a sum or a tree item, and the sum is tried first. The top
            // has an empty name, so a tree item directly under it reads "South@".
            std::string text = object.Sum ? (object.Sum->IsTop() ? "<Top>" : StrToUtf8(object.Sum->Name()))
                                          : StrToUtf8(object.TreeItem->Item()->Name()) + "@" +
                                                StrToUtf8(object.TreeItem->ParentSum()->Name());
            out += (out.empty() ? "" : ",") + text;
        }
        return out;
    }
};

TEST_F(TreeReferenceTest, TreeSumReferences) {
    auto command = Db.Command({});
    TTreeSum* sum = nullptr;
    // Five ways to write the same top: without a third part, or with top, <TOP> or empty brackets
    // as the third. Case and the blanks around parts do not count, and <Default> stands for Sales,
    // the only tree here.
    for (const char16_t* text : {u"Region.Sales", u"region.[sales].top", u"[Region].[Sales].[<TOP>]",
                                 u"Region.<Default>", u" [Region] . Sales . [] "}) {
        ASSERT_TRUE(Dimensions().ParseTreeSum(command->Output(), text, sum)) << StrToUtf8(text) << Answer(*command);
        EXPECT_EQ(sum, &Sales().Top()) << StrToUtf8(text);
    }
    ASSERT_TRUE(Dimensions().ParseTreeSum(command->Output(), u"Region.Sales.west", sum));
    EXPECT_EQ(sum, Sales().FindSum(u"West"));

    // A reference to a sum takes two or three parts, so one or four are invalid. North is a tree
    // item and not a sum, hence the last error, which names dimension and tree as they are stored
    // and not as typed.
    const struct {
        const char16_t* Text;
        std::string Answer;
    } errors[] = {
        {u"Region", "Error: Invalid tree."},
        {u"Region.Sales.West.x", "Error: Invalid tree."},
        {u"Nowhere.Sales", "Error: Not found.|Dimension=Nowhere"},
        {u"Region.Plan", "Error: Not found.|Tree=Plan"},
        {u"Product.<Default>", "Error: No default tree."},
        {u"region.SALES.North", "Error: Sum not found.|Dimension=Region|Tree=Sales|Sum=North"},
    };
    for (const auto& c : errors) {
        auto failing = Db.Command({});
        EXPECT_FALSE(Dimensions().ParseTreeSum(failing->Output(), c.Text, sum));
        EXPECT_EQ(Answer(*failing), c.Answer) << StrToUtf8(c.Text);
    }

    // Lists: commas outside brackets part the entries, points the parts; repeats are not added,
    // the caller's entries included.
    TTreeSumArray sums{Sales().FindSum(u"West")};
    // West is already there and is not added again, Region.Sales gives the top, and the last entry
    // has only empty parts and is passed over. The result is West, Europe, top.
    ASSERT_TRUE(Dimensions().ParseTreeSums(command->Output(),
                                           u"Region.Sales.Europe, [Region].[Sales].[West],Region.Sales, .[].", sums));
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_EQ(sums[1], Sales().FindSum(u"Europe"));
    EXPECT_EQ(sums[2], &Sales().Top());
    // Blank text is a valid list of nothing.
    EXPECT_TRUE(Dimensions().ParseTreeSums(command->Output(), u"  ", sums));
    // One unknown sum is enough to fail the whole list.
    EXPECT_FALSE(
        Dimensions().ParseTreeSums(command->Output(), u"Region.Sales.Europe,Region.Sales.X,Region.Sales.West", sums));
    EXPECT_EQ(sums.size(), 3u);
}

TEST_F(TreeReferenceTest, TreeObjectReferences) {
    auto command = Db.Command({});
    TTreeObjectArray objects;
    // With the flag false each entry gives one object, so South is the placement under Europe and
    // not the one under the top. The brackets keep the point and the comma of A.B,C from parting
    // it.
    ASSERT_TRUE(Dimensions().ParseTreeObjects(
        command->Output(), u"Region.Sales.South,Region.Sales.west,Region.Sales.[A.B,C]", false, objects))
        << Answer(*command);
    EXPECT_EQ(Objects(objects), "South@Europe,West,A.B,C@");
    // Tea is an item of Product, and the name is sought in the tree of Region.
    EXPECT_FALSE(Dimensions().ParseTreeObjects(command->Output(), u"Region.Sales.Tea", false, objects));
    EXPECT_EQ(Answer(*command), "Error: Sum or item not found.|Dimension=Region|Tree=Sales|Name=Tea");

    // Every sum and tree item of the name.
    TTreeObjectArray factors;
    // From here on North is a tree item under West and also a sum under the top, so one name leads
    // to both kinds of object.
    CreateSum(u"Sales", u"Top", u"North");
    ASSERT_TRUE(Dimensions().ParseTreeObjects(command->Output(), u"Region.Sales.South,Region.Sales.North,Region.Sales",
                                              true, factors));
    EXPECT_EQ(Objects(factors), "South@Europe,South@,North@West,North,<Top>");

    // The items below: a sum of factor 0 and a tree item of factor 0 count only with NullFactor.
    TItemArray items;
    // The parts come already split. Each placement counts, so South is listed for Europe and again
    // for the top.
    ASSERT_TRUE(Dimensions().ParseTreeItems(command->Output(), {u"Region", u"Sales"}, true, items));
    EXPECT_EQ(Names(items), "North,Zero,South,South,A.B,C");
    items.clear();
    // Europe's factor 0 takes out all that stands below it, North included, though its own factor
    // is not 0. Only the two items directly under the top remain.
    ASSERT_TRUE(Dimensions().ParseTreeItems(command->Output(), {u"Region", u"Sales"}, false, items));
    EXPECT_EQ(Names(items), "South,A.B,C");
    items.clear();
    // The third part may name a tree item as well as a sum. Zero is found, so the call succeeds,
    // but its factor 0 leaves the list empty.
    ASSERT_TRUE(Dimensions().ParseTreeItems(command->Output(), {u"Region", u"Sales", u"Zero"}, false, items));
    EXPECT_EQ(Names(items), "");
    ASSERT_TRUE(Dimensions().ParseTreeItems(command->Output(), {u"Region", u"Sales", u"West"}, true, items));
    EXPECT_EQ(Names(items), "North,Zero");
    EXPECT_TRUE(Dimensions().ParseTreeItems(command->Output(), {}, true, items));
}

TEST_F(TreeReferenceTest, ItemReferences) {
    auto command = Db.Command({});
    TItemArray items{&Item(u"South")};
    // The two flags are adjust and create, both off here, so only existing items are found. South
    // stands in the array already and North comes twice in different case; each is kept once. One
    // list may mix dimensions, as Tea shows.
    ASSERT_TRUE(Dimensions().ParseItems(command->Output(), command->User().get(),
                                        u"Region.North,[Region].[south],region.North,Product.Tea,. [ ]", false, false,
                                        items))
        << Answer(*command);
    EXPECT_EQ(Names(items), "South,North,Tea");
    EXPECT_TRUE(Dimensions().ParseItems(command->Output(), command->User().get(), u" . [].", false, false, items));
    EXPECT_EQ(items.size(), 3u);

    TItem* item = nullptr;
    // An item takes exactly two parts. Day is a fixed dimension, but without create a missing item
    // there is reported as simply not found.
    const struct {
        const char16_t* Text;
        std::string Answer;
    } errors[] = {
        {u"Region", "Error: Invalid item."},
        {u"Region.North.x", "Error: Invalid item."},
        {u"REGION.Nowhere", "Error: Item not found.|Dimension=Region|Item=Nowhere"},
        {u"Day.Nowhere", "Error: Item not found.|Dimension=Day|Item=Nowhere"},
        {u"Nowhere.North", "Error: Not found.|Dimension=Nowhere"},
    };
    for (const auto& c : errors) {
        auto failing = Db.Command({});
        EXPECT_FALSE(Dimensions().ParseItem(failing->Output(), failing->User().get(), c.Text, false, false, item));
        EXPECT_EQ(Answer(*failing), c.Answer) << StrToUtf8(c.Text);
    }
    ASSERT_TRUE(
        Dimensions().ParseItem(command->Output(), command->User().get(), u"[Region].[A.B,C]", false, false, item));
    EXPECT_EQ(item, &Item(u"A.B,C"));
}

// Create makes a missing item once, adjusted when asked, where the user may write; new items reach
// the trees that take them.
TEST_F(TreeReferenceTest, ItemReferencesThatCreate) {
    CreateTree({u"Tree=Auto", u"AddNewItems=True"});
    auto command = Db.Command({});
    TItemArray items;
    // Region.new finds the item that the entry before it has just made, so two items are added to
    // the four of the fixture.
    ASSERT_TRUE(Dimensions().ParseItems(command->Output(), command->User().get(),
                                        u"Region.New,Region.new,[Region].[New2]", false, true, items))
        << Answer(*command);
    EXPECT_EQ(Names(items), "New,New2");
    EXPECT_EQ(Region.Items().Count(), 6u);
    // The tree was made after the fixture's four items and does not hold them: only items made
    // later are added.
    EXPECT_EQ(Walk(u"Auto"), "1:New|1:New2");

    TItem* item = nullptr;
    // In this form the parts are given apart. Adjusting drops the reserved sign, so x=y becomes
    // xy; without it the same name is an error, as the table below shows.
    ASSERT_TRUE(Dimensions().ParseItem(command->Output(), command->User().get(), TStringArray{u"Region", u"x=y"}, true,
                                       true, item));
    EXPECT_EQ(item->Name(), u"xy");

    const struct {
        TStringArray Parts;
        std::string Answer;
    } errors[] = {
        {{u"Day", u"Someday"}, "Error: Dimension is fixed. Can not create item.|Dimension=Day|Item=Someday"},
        {{u"Region", u"x=y"}, "Error: Char is reserved: = [ ]|Item=x=y"},
        {{u"Region", u" "}, "Error: Empty Item."},
    };
    for (const auto& c : errors) {
        auto failing = Db.Command({});
        EXPECT_FALSE(Dimensions().ParseItem(failing->Output(), failing->User().get(), c.Parts, false, true, item));
        EXPECT_EQ(Answer(*failing), c.Answer);
    }
    TUser& reader = Db.AddUser(u"Reader");
    // The reader may see Region but not write to it. The right is checked for the user handed to
    // ParseItem, and the refusal leaves no item behind.
    Region.UserPermissions()->SetPermission({&reader}, TPermission::pmRead);
    auto byReader = Db.Command({}, {}, &reader);
    EXPECT_FALSE(
        Dimensions().ParseItem(byReader->Output(), byReader->User().get(), u"Region.Other", false, true, item));
    EXPECT_EQ(Answer(*byReader), "Error: No write permission to create item.|Dimension=Region|Item=Other");
    EXPECT_EQ(Region.Items().FindItem(u"Other"), nullptr);
}

TEST_F(TreeReferenceTest, RangeAndFormulaReferences) {
    auto command = Db.Command({});
    TItemArray items{&Item(u"South")};
    // A range is a dimension with its first and last item. The result fits name order, where A.B,C
    // comes before North and so lies outside, although it was created between North and Zero.
    // South lies inside but is in the array already, so it is not repeated.
    ASSERT_TRUE(Dimensions().ParseItemRange(command->Output(), {u"Region", u"North", u"Zero"}, items))
        << Answer(*command);
    EXPECT_EQ(Names(items), "South,North,Zero");
    EXPECT_FALSE(Dimensions().ParseItemRange(command->Output(), {u"Region", u"North"}, items));
    EXPECT_EQ(Answer(*command), "Error: Invalid range.");
    EXPECT_FALSE(Dimensions().ParseItemRange(command->Output(), {u"Region", u"North", u"Nowhere"}, items));
    // A new error replaces the former one in the same output, so only the last is seen.
    EXPECT_EQ(Answer(*command), "Error: Not found.|Item=Nowhere");

    TIdentifier* formula = nullptr;
    EXPECT_FALSE(Dimensions().ParseFormula(command->Output(), u"Region", formula));
    EXPECT_EQ(Answer(*command), "Error: Invalid formula.");
    EXPECT_FALSE(Dimensions().ParseFormula(command->Output(), u"Region.Margin", formula));
    EXPECT_EQ(Answer(*command), "Error: Not found.|Formula=Margin");
}

TEST_F(TreeReferenceTest, ChangeReferences) {
    auto command = Db.Command({});
    TChangeArray changes;
    // Three parts are dimension, old item and new item; two parts leave the old one null. South to
    // South changes nothing and is left out, so two changes remain of three.
    ASSERT_TRUE(
        Dimensions().ParseChanges(command->Output(), u"Region.South.South,Region.North.South,Product.Tea", changes))
        << Answer(*command);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Old, &Item(u"North"));
    EXPECT_EQ(changes[0].New, &Item(u"South"));
    EXPECT_EQ(changes[0].Index, 0);
    EXPECT_EQ(changes[1].Old, nullptr);
    EXPECT_EQ(changes[1].Dimension->Name(), u"Product");

    // These are judged against the two changes above, where North is already an old item and South
    // already a new one. Empty brackets leave the old item out, so the error of the last case is
    // about the new one.
    const struct {
        const char16_t* Text;
        std::string Answer;
    } errors[] = {
        {u"Region.Zero", "Error: Item already exists."},
        {u"Region.North.Zero", "Error: Item already exists.|Old Item=North"},
        {u"Region.Zero.South", "Error: Item already exists.|New Item=South"},
        {u"Region", "Error: Invalid change."},
        {u"Region.[].Nowhere", "Error: Not found.|Item=Nowhere"},
    };
    for (const auto& c : errors) {
        auto failing = Db.Command({});
        // Each case starts from the same two changes, whatever an earlier failing call did to its
        // array.
        TChangeArray copy = changes;
        EXPECT_FALSE(Dimensions().ParseChanges(failing->Output(), c.Text, copy));
        EXPECT_EQ(Answer(*failing), c.Answer) << StrToUtf8(c.Text);
    }
}

}  // namespace
}  // namespace molvex
