/*
 * Builder texts are compiled and run against items, and sort texts are parsed and turned into sort
 * keys. A TTreeBuilderExpression is given an item, run, and given the next, so one compiled form
 * serves a whole list of items; its first failure sticks and silences later runs. The check
 * functions do the same without an item and report through an error string or a command's output.
 * Sort texts go through a strict parse that names the first wrong entry and a lenient one that
 * drops wrong entries. Many tests preset their output variables with a wrong value, so a function
 * that forgets to write them is noticed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "model/dimensions/Item.h"
#include "model/trees/TreeBuilderExpression.h"
#include "model/trees/UtilTreeBuilder.h"
#include "support/InternalCommand.h"

namespace molvex {
namespace {

// Each call gives a command with empty output, so an answer or a line count covers only the calls
// made with that command.
test::TInternalCommand Command() { return test::TInternalCommand({u"Test"}); }

// Items of a dimension as a builder meets them, in item-number order.
class TreeBuilderExpressionTest : public ::testing::Test {
protected:
    // Captions are indexed from 0 here but named from 1 in builder texts, so SetCaption(9) is what
    // Caption10() reads. The two attributes of apple differ in name only by case, and banana's
    // value has blanks around it that must be kept.
    TreeBuilderExpressionTest() {
        Add(u"apple", {u"Fruit", u"Red one"})->AddAttribute(u"Color", u"Red");
        FItems.back()->AddAttribute(u"color", u"Green");
        Add(u"Avocado", {u"fruit"})->SetCaption(9, u"Ten");
        Add(u"banana", {u"FRUIT"})->AddAttribute(u"Size", u" big ");
        Add(u"Carrot", {u"Vegetable"});
    }

    // FItems owns the item. The returned pointer stays valid while the vector grows, because only
    // the unique_ptr moves and not the item.
    TItem* Add(const TString& name, std::vector<TString> captions) {
        auto item = std::make_unique<TItem>(nullptr);
        item->SetName(name);
        for (size_t i = 0; i < captions.size(); ++i) item->SetCaption(i, captions[i]);
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }

    // The names of the items the text finds, joined by ",", each run on one compiled form; "!"
    // and the message at the first failing run.
    std::string Found(const char16_t* text) {
        // One builder for all items, so a failure that carries over from one item to the next
        // would show in the result.
        TTreeBuilderExpression builder(u"S", text);
        std::string found;
        for (const auto& item : FItems) {
            builder.SetItem(item.get());
            // Preset to true so that an item that does not match counts as found unless Run clears
            // the flag.
            bool match = true;
            TString error;
            // False means the run failed; an item that merely does not match returns true with
            // match cleared. Names found earlier stay in front of the "!", as in "apple!Floating
            // point division by zero".
            if (!builder.Run(match, error)) return found + "!" + StrToUtf8(error);
            if (!match) continue;
            if (!found.empty()) found += ",";
            found += StrToUtf8(item->Name());
        }
        return found;
    }

    std::vector<std::unique_ptr<TItem>> FItems;
};

TEST_F(TreeBuilderExpressionTest, FunctionsReadTheCurrentItem) {
    // Pos counts from 1, so 'an' in banana is at 2, and no other name contains it. StrInRange
    // takes its bounds in either order: between 'b' and 'A' lie apple and Avocado, while banana
    // sorts after 'b'. The same comparison leaves banana out of the StrLess or StrGreaterEqual
    // case, as it is neither below 'B' nor from 'c' on.
    struct TCase {
        const char16_t* Text;
        const char* Found;
    } cases[] = {
        // The letter A in either case, the name compared ignoring case.
        {u"StrStarts('A', Name())", "apple,Avocado"},
        {u"StrStarts('a', Name())", "apple,Avocado"},
        {u"StrEnds('T', Name())", "Carrot"},
        {u"StrEqual(Caption1(), 'fruit')", "apple,Avocado,banana"},
        {u"StrEqual(caption2(), 'RED ONE')", "apple"},
        {u"Caption10() = 'Ten'", "Avocado"},
        {u"Caption3() = ''", "apple,Avocado,banana,Carrot"},
        // Arguments of the item functions but Attribute are ignored.
        {u"Name(1, 'x') = 'banana'", "banana"},
        {u"Caption1('y') = 'Vegetable'", "Carrot"},
        // Every attribute of the name, joined by ","; the name taken ignoring case and blanks.
        {u"Attribute('COLOR') = 'Red,Green'", "apple"},
        {u"Attribute(' size ') = ' big '", "banana"},
        {u"Attribute('Weight') = ''", "apple,Avocado,banana,Carrot"},
        {u"Pos('an', Name()) = 2", "banana"},
        {u"StrIn('RR', Name())", "Carrot"},
        {u"StrInRange(Name(), 'b', 'A')", "apple,Avocado"},
        {u"StrLess(Name(), 'B') or StrGreaterEqual(Name(), 'c')", "apple,Avocado,Carrot"},
        {u"If(StrStarts('a', Name()), False, True)", "banana,Carrot"},
        // A value that is no Boolean finds nothing and is no failure; neither is an empty text.
        {u"1", ""},
        {u"'True'", ""},
        {u"Name()", ""},
        {u"   ", ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(Found(c.Text), c.Found) << StrToUtf8(c.Text);
}

TEST_F(TreeBuilderExpressionTest, ItemFunctionsAreEmptyWithoutAnItem) {
    // All four functions give an empty text without an item, so their concatenation equals '' and
    // the run succeeds with a match.
    TTreeBuilderExpression builder({}, u"Name() + Caption1() + Caption10() + Attribute('Color') = ''");
    bool found = false;
    TString error;
    ASSERT_TRUE(builder.Run(found, error)) << StrToUtf8(error);
    EXPECT_TRUE(found);
    EXPECT_EQ(builder.Item(), nullptr);
    // The same compiled form then reads an item.
    builder.SetItem(FItems[0].get());
    // For apple the same concatenation starts with "apple" and is no longer empty, so there is no
    // match.
    EXPECT_FALSE(builder.Run());
}

// The check compiles and runs without an item: only the names of the builder scope are known,
// and Attribute takes exactly one argument with or without an item.
TEST(TreeBuilderCheckTest, Checks) {
    // The check really runs the text: with no item Name() is empty, Pos gives 0, and 1 / Pos('x',
    // Name()) fails already here. A builder that divides by something taken from the item must
    // therefore also cope with empty texts. Captions are known from 1 to 10 only, so Caption0 and
    // Caption11 are unknown names, and a blank text is valid.
    struct TCase {
        const char16_t* Text;
        const char* Error;  // empty when valid
    } cases[] = {
        {u"StrStarts('Cost_', Name())", ""},
        {u"StrEqual(Attribute('A'), Caption1()) and StrLessEqual(Caption10(), 'x') or StrGreater(Caption9(), 'y')", ""},
        {u"Caption2() + Caption3() + Caption4() + Caption5() + Caption6() + Caption7() + Caption8() = ''", ""},
        {u"Attribute()", "Expected 1 arguments, but received 0"},
        {u"Attribute('Color', 'Red')", "Expected 1 arguments, but received 2"},
        {u"StrStarts('A')", "Expected 2 arguments, but received 1"},
        {u"StrInRange('a', 'b')", "Expected 3 arguments, but received 2"},
        {u"Caption11()", "Couldn't find Caption11"},
        {u"Caption0()", "Couldn't find Caption0"},
        {u"Sum('A')", "Couldn't find Sum"},
        {u"Field() = ''", "Couldn't find Field"},
        {u"NullDiv(1, 2) > 0", "Couldn't find NullDiv"},
        {u"1 / Pos('x', Name())", "Floating point division by zero"},
        {u" \t ", ""},
    };
    for (const TCase& c : cases) {
        // A valid text must clear the old message, not just leave it alone.
        TString error = u"stale";
        // An empty Error in the table means valid, so the check is expected to return true exactly
        // then.
        EXPECT_EQ(CheckTreeBuilderError(c.Text, error), *c.Error == 0) << StrToUtf8(c.Text);
        EXPECT_EQ(StrToUtf8(error), c.Error) << StrToUtf8(c.Text);
    }
}

// A failure for one item ends the matching for good: the later items are not matched, even those
// the text would find, and no second message comes.
TEST_F(TreeBuilderExpressionTest, FailureFlagNeverResets) {
    // Every name contains an a in some position, so the divisor is never 0.
    EXPECT_EQ(Found(u"1 / Pos('a', Name()) > 0"), "apple,Avocado,banana,Carrot");
    // apple is the first item and has no n, so the run fails before anything is found.
    EXPECT_EQ(Found(u"1 / Pos('n', Name()) > 0"), "!Floating point division by zero");
    // banana would be found, but Avocado failed before it.
    EXPECT_EQ(Found(u"1 / (Pos('e', Name()) + Pos('n', Name())) > 0"), "apple!Floating point division by zero");

    // Pos('p', Name()) is 2 for apple, giving 1/2 > 0 and a match, and 0 for banana, which fails.
    TTreeBuilderExpression builder(u"S", u"1 / Pos('p', Name()) > 0");
    builder.SetItem(FItems[0].get());
    EXPECT_TRUE(builder.Run());
    builder.SetItem(FItems[2].get());
    bool found = true;
    TString error;
    EXPECT_FALSE(builder.Run(found, error));
    // A failed run also clears the match flag, so a caller that looks only at the flag does not
    // place the item.
    EXPECT_FALSE(found);
    EXPECT_EQ(StrToUtf8(error), "Floating point division by zero");
    // apple matched before, so a false result now can come only from the earlier failure.
    builder.SetItem(FItems[0].get());
    EXPECT_FALSE(builder.Run(found, error));
    // The message was given once with the failure itself; later runs return false and empty the
    // error text.
    EXPECT_EQ(StrToUtf8(error), "");
    EXPECT_FALSE(builder.Run());
    // The failure blocks Check as well as Run, though the text itself compiles.
    EXPECT_FALSE(builder.Check());
    EXPECT_TRUE(builder.Failed());
}

TEST_F(TreeBuilderExpressionTest, CommandFormWritesTheErrorOnce) {
    // The blanks around the text are there to show that the Input line of the error gives it
    // trimmed.
    TTreeBuilderExpression builder(u"Costs", u"  1 / Pos('x', Name()) > 0 ");
    builder.SetItem(FItems[0].get());
    auto command = Command();
    bool found = true;
    EXPECT_FALSE(builder.Run(command.Output(), found));
    EXPECT_FALSE(found);
    EXPECT_EQ(
        command.Answer(),
        "Error: Invalid builder.|TreeSum=Costs|Input=1 / Pos('x', Name()) > 0|Info=Floating point division by zero");
    // A new command, so a second report of the same failure could not hide among the lines of the
    // first.
    auto later = Command();
    EXPECT_FALSE(builder.Run(later.Output(), found));
    EXPECT_FALSE(builder.Check(later.Output()));
    EXPECT_EQ(later.Output().Count(), 0u);

    // Without a sum name, as at a check, the TreeSum line is left out.
    TTreeBuilderExpression check({}, u"Attribute(1, 2)");
    auto checked = Command();
    // Check finds the wrong argument count on its own, with no item set and no Run before it.
    EXPECT_FALSE(check.Check(checked.Output()));
    EXPECT_EQ(checked.Answer(),
              "Error: Invalid builder.|Input=Attribute(1, 2)|Info=Expected 1 arguments, but received 2");

    // Avocado matches 'a' ignoring case; a successful run must leave the output empty, since
    // callers add their own answer to it.
    TTreeBuilderExpression valid(u"Costs", u"StrStarts('a', Name())");
    valid.SetItem(FItems[1].get());
    auto ok = Command();
    EXPECT_TRUE(valid.Run(ok.Output(), found));
    EXPECT_TRUE(found);
    EXPECT_EQ(ok.Output().Count(), 0u);
}

TEST(TreeBuilderCheckTest, CheckedTextIsKeptAsWritten) {
    auto command = Command();
    TString builder = u"old";
    // An accepted text is stored with its outer blanks, unlike the trimmed Input line of an error.
    EXPECT_TRUE(CheckTreeBuilderText(command.Output(), u" StrStarts('a', Name()) ", builder));
    EXPECT_EQ(StrToUtf8(builder), " StrStarts('a', Name()) ");
    // A text of blanks alone is valid but is stored as empty, replacing the earlier builder.
    EXPECT_TRUE(CheckTreeBuilderText(command.Output(), u"  ", builder));
    EXPECT_EQ(StrToUtf8(builder), "");
    // Checked before the failing call, because the same command is used on and the three lines
    // counted below must all come from that call.
    EXPECT_EQ(command.Output().Count(), 0u);
    builder = u"old";
    EXPECT_FALSE(CheckTreeBuilderText(command.Output(), u"Caption1() +", builder));
    // A refused text empties the target; the caller gets neither the wrong text nor the old one
    // back.
    EXPECT_EQ(StrToUtf8(builder), "");
    ASSERT_EQ(command.Output().Count(), 3u);
    EXPECT_EQ(StrToUtf8(command.Output()[0]), "Error: Invalid builder.");
    EXPECT_EQ(StrToUtf8(command.Output()[1]), "Input=Caption1() +");

    auto texts = Command();
    // The empty text passes, and the check stops at the first wrong one: Attribute() is reported,
    // Sum('A') is not.
    EXPECT_FALSE(CheckTreeBuilderTexts({u"Name() = 'a'", u"", u"Attribute()", u"Sum('A')"}, texts.Output()));
    EXPECT_EQ(texts.Answer(), "Error: Invalid builder.|Input=Attribute()|Info=Expected 1 arguments, but received 0");
    auto none = Command();
    // An empty list has nothing to refuse and is valid.
    EXPECT_TRUE(CheckTreeBuilderTexts({}, none.Output()));
    EXPECT_TRUE(CheckTreeBuilder(none.Output(), u"Name() = 'a'"));
    EXPECT_EQ(none.Output().Count(), 0u);
}

using S = TTreeBuilderSort;

TEST(TreeBuilderSortTest, StrictAndLenientParsing) {
    // One trailing comma is allowed, but an empty entry before another name is an error whose
    // wrong text is empty. For "Caption10,Foo,Name,Bar" the strict parse names Foo, the first
    // wrong entry, and the lenient one keeps Caption10 and Name. A semicolon separates nothing, so
    // "Name;Caption1" is one unknown name. Repeated names are kept in both parses.
    struct TCase {
        const char16_t* Text;
        TTreeBuilderSortArray Sort;  // strict; the lenient parse when it fails
        const char* Wrong;           // nullptr when the strict parse succeeds
    } cases[] = {
        {u"", {}, nullptr},
        {u"Name", {S::tbName}, nullptr},
        {u"Name,", {S::tbName}, nullptr},
        {u" caption1 , NAME ", {S::tbCaption1, S::tbName}, nullptr},
        {u"Name,Name", {S::tbName, S::tbName}, nullptr},
        {u"Caption10,Caption2,Caption9", {S::tbCaption10, S::tbCaption2, S::tbCaption9}, nullptr},
        {u"Name,,Caption1", {S::tbName, S::tbCaption1}, ""},
        {u",Name", {S::tbName}, ""},
        {u"Caption11", {}, "Caption11"},
        {u"Caption10,Foo,Name,Bar", {S::tbCaption10, S::tbName}, "Foo"},
        {u"Name;Caption1", {}, "Name;Caption1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Text));
        // Preset so that both outcomes must overwrite it: a failed strict parse leaves an empty
        // array, not the entries read before the error.
        TTreeBuilderSortArray sort = {S::tbCaption5};
        TString wrong = u"stale";
        EXPECT_EQ(TryParseTreeBuilderSort(c.Text, sort, wrong), c.Wrong == nullptr);
        // An empty wrong text comes with success as well as with an empty entry, so only the
        // return value tells the two apart.
        EXPECT_EQ(StrToUtf8(wrong), c.Wrong ? c.Wrong : "");
        EXPECT_EQ(sort, c.Wrong ? TTreeBuilderSortArray() : c.Sort);
        EXPECT_EQ(TextToTreeBuilderSort(c.Text), c.Sort);

        auto command = Command();
        EXPECT_EQ(ParseTreeBuilderSort(command, c.Text, sort), c.Wrong == nullptr);
        // For an empty entry the Sort line still appears, with nothing after the equals sign.
        EXPECT_EQ(command.Answer(), c.Wrong ? "Error: Invalid sort.|Sort=" + std::string(c.Wrong) : "");
    }
}

TEST(TreeBuilderSortTest, TextFormRoundTrips) {
    EXPECT_EQ(StrToUtf8(TreeBuilderSortToText({})), "");
    // Order and repetition are both kept: Name stands twice in the text because it stands twice in
    // the array.
    EXPECT_EQ(StrToUtf8(TreeBuilderSortToText({S::tbCaption1, S::tbName, S::tbCaption10, S::tbName})),
              "Caption1,Name,Caption10,Name");
    TTreeBuilderSortArray all;
    // Relies on the enumerators from tbName to tbCaption10 having consecutive values; a new one
    // between them would join the loop and break the expected text below.
    for (int i = static_cast<int>(S::tbName); i <= static_cast<int>(S::tbCaption10); ++i)
        all.push_back(static_cast<S>(i));
    const TString text = TreeBuilderSortToText(all);
    EXPECT_EQ(StrToUtf8(text),
              "Name,Caption1,Caption2,Caption3,Caption4,Caption5,Caption6,Caption7,Caption8,"
              "Caption9,Caption10");
    EXPECT_EQ(TextToTreeBuilderSort(text), all);
}

TEST(TreeBuilderSortTest, SortKeyJoinsTheNamedTextsByTab) {
    TItem item(nullptr);
    item.SetName(u"b");
    item.SetCaption(0, u"X");
    item.SetCaption(9, u"Z");
    // With no sort given the key is the name alone. An empty caption still keeps its place:
    // Caption2 is not set, so Caption2,Caption10 gives "\tZ" and not "Z". Dropping the tab would
    // compare Caption10 of one item with Caption2 of another.
    struct TCase {
        TTreeBuilderSortArray Sort;
        const char* Key;
    } cases[] = {
        {{}, "b"},
        {{S::tbName}, "b"},
        {{S::tbCaption1, S::tbName}, "X\tb"},
        {{S::tbCaption2, S::tbCaption10}, "\tZ"},
        {{S::tbName, S::tbName}, "b\tb"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StrToUtf8(TreeBuilderSortKey(item, c.Sort)), c.Key) << StrToUtf8(TreeBuilderSortToText(c.Sort));
}

}  // namespace
}  // namespace molvex
