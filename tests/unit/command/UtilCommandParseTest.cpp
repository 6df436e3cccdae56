/*
 * Checks the parsers that turn parameter texts into numbers, pair lists, attributes, field names
 * and captions. Commas part the entries of a list and dots the parts of an entry, while brackets
 * keep either as text. A parser returns false at the first bad entry and leaves an error in the
 * command's output, often with a line that shows the bad text. Some parsers get the text itself;
 * those for fields, captions and last given values search the command's input lines. Some replace
 * what their result held and others add to it, so many tests start from a result that is already
 * filled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A command that only carries input and output lines for the parsers.
class TParseCommand : public TDataCommand {
public:
    explicit TParseCommand(std::initializer_list<TStringView> input = {}) : TDataCommand(nullptr) {
        Input().Add(u"TestParse");
        for (TStringView line : input) Input().Add(TString(line));
    }
    TString Name() const override { return u"Test Parse"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

// ---- Typed values --------------------------------------------------------------------------

TEST(UtilParseTypedTest, DivisionDefaultsToOne) {
    struct TCase {
        TStringView Text;
        double Expected;
    };
    // Zero in any spelling, a blank text and the words none and default all give 1, so none of
    // them yields a zero to divide by. Other numbers pass unchanged, negative ones included.
    const TCase cases[] = {
        {u"0", 1},   {u"", 1},      {u"  ", 1},        {u"none", 1}, {u"Default", 1}, {u"1", 1},
        {u"0.0", 1}, {u"0.5", 0.5}, {u" 1000 ", 1000}, {u"-2", -2},  {u"1e3", 1000},
    };
    for (const TCase& c : cases) {
        TParseCommand command;
        // No case expects -99, so a parser that returned true without setting the value would be
        // noticed.
        double d = -99;
        EXPECT_TRUE(ParseDivision(command.Output(), c.Text, d)) << StrToUtf8(c.Text);
        EXPECT_EQ(d, c.Expected) << StrToUtf8(c.Text);
        EXPECT_TRUE(command.Output().Empty());
    }
}

TEST(UtilParseTypedTest, InvalidDivisionNamesTheTrimmedUpperCasedText) {
    struct TCase {
        TStringView Text;
        TStringView Line;
    };
    // The decimal sign is a point: 1,5 is no number. The text is shown trimmed and in upper case,
    // as half shows.
    const TCase cases[] = {{u"1,5", u"Division=1,5"}, {u" half ", u"Division=HALF"}, {u"1.2.3", u"Division=1.2.3"}};
    for (const TCase& c : cases) {
        TParseCommand command;
        double d;
        EXPECT_FALSE(ParseDivision(command.Output(), c.Text, d));
        EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Invalid division.", c.Line));
    }
}

TEST(UtilParseTypedTest, BooleanNumberAndDateOffset) {
    TParseCommand command;
    // Starting from false, yes has to set it and Off has to clear it again, so both writes are
    // seen.
    bool b = false;
    EXPECT_TRUE(ParseBoolean(command.Output(), u"yes", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(ParseBoolean(command.Output(), u"Off", b));
    EXPECT_FALSE(b);
    double d = 0;
    EXPECT_TRUE(ParseNumber(command.Output(), u"-1.5E2", d));
    EXPECT_EQ(d, -150);
    int32_t i = 0;
    EXPECT_TRUE(ParseDateOffset(command.Output(), u"-30", i));
    EXPECT_EQ(i, -30);
    EXPECT_TRUE(command.Output().Empty());

    EXPECT_FALSE(ParseBoolean(command.Output(), u"maybe", b));
    // Unlike the division, the boolean is shown in the case it was given.
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Invalid boolean.", u"Boolean=maybe"));
    EXPECT_FALSE(ParseNumber(command.Output(), u"1,5", d));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Invalid number.", u"Number=1,5"));
    // An offset has to be a whole number, so the 1.5 that ParseNumber would take is refused.
    EXPECT_FALSE(ParseDateOffset(command.Output(), u"1.5", i));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Invalid date offset.", u"DateOffset=1.5"));
}

// ---- Pair lists ----------------------------------------------------------------------------

TEST(UtilParseListTest, ValuesUseTheFirstTwoParts) {
    TParseCommand command;
    // The old pair must be gone afterwards: ParseValues replaces the list.
    TParseValueArray values{{u"old", u"x"}};
    // The third part of the first entry is ignored. An empty second part is a valid empty value,
    // whereas a missing one is an error.
    EXPECT_TRUE(ParseValues(command.Output(), u"[A].[1].[2], [B].[]", values));
    EXPECT_THAT(values, ElementsAre(TParseValue{u"A", u"1"}, TParseValue{u"B", u""}));
    // An empty text is no error; it leaves an empty list.
    EXPECT_TRUE(ParseValues(command.Output(), u"", values));
    EXPECT_THAT(values, IsEmpty());
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseListTest, CopiesNeedExactlyTwoParts) {
    TParseCommand command;
    TParseCopyArray copies{{u"old", u"x"}};
    // Brackets are optional where the text needs none: C.D reads like [C].[D].
    EXPECT_TRUE(ParseCopies(command.Output(), u"[A].[B],C.D", copies));
    EXPECT_THAT(copies, ElementsAre(TParseCopy{u"A", u"B"}, TParseCopy{u"C", u"D"}));
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseListTest, LookupFactorIsOneWhenMissingOrEmpty) {
    TParseCommand command;
    TParseLookupArray lookups;
    // The three entries cover a factor that is left out, one that is given and one that is empty;
    // the first and the last become 1.
    EXPECT_TRUE(ParseLookups(command.Output(), u"[A].[B],[C].[D].[2.5],[E].[F].[]", lookups));
    EXPECT_THAT(lookups,
                ElementsAre(TParseLookup{u"A", u"B", 1}, TParseLookup{u"C", u"D", 2.5}, TParseLookup{u"E", u"F", 1}));
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseListTest, FirstBadEntryGivesItsError) {
    enum class TKind { Values, Copies, Lookups };
    struct TCase {
        TKind Kind;
        TStringView Text;
        TStringList Output;
    };
    // A wrong number of parts and an empty part are different errors: [A] is invalid, [A].[] has
    // an empty field, and a part of blanks counts as empty. Values are the exception on the upper
    // side, as they accept more than two parts. Only a bad factor is shown with its text.
    const TCase cases[] = {
        {TKind::Values, u"[A]", {u"Error: Invalid value."}},
        {TKind::Values, u"[A].[1],[].[2]", {u"Error: Empty field."}},
        {TKind::Copies, u"[A]", {u"Error: Invalid field."}},
        {TKind::Copies, u"[A].[B].[C]", {u"Error: Invalid field."}},
        {TKind::Copies, u"[A].[ ]", {u"Error: Empty field."}},
        {TKind::Copies, u"[].[B]", {u"Error: Empty field."}},
        {TKind::Lookups, u"[A]", {u"Error: Invalid field."}},
        {TKind::Lookups, u"[A].[B].[1].[2]", {u"Error: Invalid field."}},
        {TKind::Lookups, u"[A].[]", {u"Error: Empty field."}},
        {TKind::Lookups, u"[A].[B].[x]", {u"Error: Invalid factor.", u"Factor=x"}},
        {TKind::Lookups, u"[A].[B].[1,5]", {u"Error: Invalid factor.", u"Factor=1,5"}},
    };
    for (const TCase& c : cases) {
        TParseCommand command;
        bool result = true;
        // Each kind fills a list type of its own. The lists are dropped, since only the result and
        // the error lines matter here.
        switch (c.Kind) {
            case TKind::Values: {
                TParseValueArray values;
                result = ParseValues(command.Output(), c.Text, values);
                break;
            }
            case TKind::Copies: {
                TParseCopyArray copies;
                result = ParseCopies(command.Output(), c.Text, copies);
                break;
            }
            case TKind::Lookups: {
                TParseLookupArray lookups;
                result = ParseLookups(command.Output(), c.Text, lookups);
                break;
            }
        }
        EXPECT_FALSE(result) << StrToUtf8(c.Text);
        EXPECT_EQ(command.Output().Lines(), c.Output) << StrToUtf8(c.Text);
    }
}

// ---- Attributes ----------------------------------------------------------------------------

TEST(UtilParseAttributeTest, AppendsNewPairsWithAValue) {
    TParseCommand command;
    TAttributeArray attributes{{u"Size", u"L"}};
    // Color Red is added once: the exact repeat and the one in other case are both skipped. Weight
    // has no value and is passed over. Size XL differs from the present Size L in its value, so it
    // is added beside it and the list ends with three pairs.
    EXPECT_TRUE(ParseAttributes(command.Output(), u"[Color].[Red],[Color].[Red],[color].[RED],[Weight],[Size].[XL]",
                                false, attributes));
    EXPECT_THAT(attributes,
                ElementsAre(TAttribute{u"Size", u"L"}, TAttribute{u"Color", u"Red"}, TAttribute{u"Size", u"XL"}));
    // Neither an empty text nor a name without a value changes the list, which ParseAttributes
    // adds to and does not clear.
    EXPECT_TRUE(ParseAttributes(command.Output(), u"", false, attributes));
    EXPECT_TRUE(ParseAttributes(command.Output(), u"[Color]", false, attributes));
    EXPECT_EQ(attributes.size(), 3u);
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseAttributeTest, ControlCharactersGoAndCleanReplacesReservedOnes) {
    TParseCommand command;
    TAttributeArray attributes;
    // The literal is split after \x01 because a hexadecimal escape takes in every hex digit that
    // follows, and would swallow the e and d of Red.
    EXPECT_TRUE(ParseAttributes(command.Output(),
                                u"[Co\tlor].[R\x01"
                                u"ed],[x[y].[a=b]",
                                true, attributes));
    // Cleaning turns the inner bracket of x[y into a parenthesis and drops the equal sign, so a=b
    // becomes ab. With the flag off the same characters are errors.
    EXPECT_THAT(attributes, ElementsAre(TAttribute{u"Color", u"Red"}, TAttribute{u"x(y", u"ab"}));
}

TEST(UtilParseAttributeTest, Errors) {
    struct TCase {
        TStringView Text;
        TStringList Output;
    };
    // With cleaning off, a reserved character stops the parse, and the line that shows the text
    // tells whether it was in the name or in the value.
    const TCase cases[] = {
        {u"[a].[b].[c]", {u"Error: Invalid attribute."}},
        {u"[].[b]", {u"Error: Empty AttributeName."}},
        {u"[x[y].[b]", {u"Error: Char is reserved: = [ ]", u"AttributeName=x[y"}},
        {u"[n].[a=b]", {u"Error: Char is reserved: = [ ]", u"AttributeValue=a=b"}},
    };
    for (const TCase& c : cases) {
        TParseCommand command;
        TAttributeArray attributes;
        EXPECT_FALSE(ParseAttributes(command.Output(), c.Text, false, attributes)) << StrToUtf8(c.Text);
        EXPECT_EQ(command.Output().Lines(), c.Output) << StrToUtf8(c.Text);
    }
}

TEST(UtilParseAttributeTest, ParametersReplaceByNameEvenWithAnEmptyValue) {
    // The parameter name is matched in any case, and the ITEM line between must not be taken for
    // an attribute.
    TParseCommand command({u"ATTRIBUTE=[Color]", u"ITEM=[Shape].[Square]", u"Attribute=[Shape].[Oval]",
                           u"ATTRIBUTE=[Shape].[Round],[size].[XL]", u"ATTRIBUTE=[Weight]"});
    TAttributeArray attributes{{u"Color", u"Red"}, {u"Size", u"L"}};
    // Here a name has one value, unlike in ParseAttributes, where one name may stand in the list
    // with several values.
    EXPECT_TRUE(ParseAttributeParameters(command.Output(), command.Texts(u"Attribute"), false, attributes));
    // Color is given without a value and becomes empty instead of being skipped. The name size
    // finds Size, whose spelling stays while L gives way to XL. Shape goes from Square through
    // Oval to Round, so the last value counts. New names go to the end in the order they first
    // appear.
    EXPECT_THAT(attributes, ElementsAre(TAttribute{u"Color", u""}, TAttribute{u"Size", u"XL"},
                                        TAttribute{u"Shape", u"Round"}, TAttribute{u"Weight", u""}));
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseAttributeTest, ParametersStopAtTheFirstError) {
    TParseCommand command({u"ATTRIBUTE=[a].[1]", u"ATTRIBUTE=[b].[2].[3]", u"ATTRIBUTE=[c].[4]"});
    TAttributeArray attributes;
    EXPECT_FALSE(ParseAttributeParameters(command.Output(), command.Texts(u"Attribute"), false, attributes));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Invalid attribute."));
    // What came before the bad line stays in the list, and the line after it is not read.
    EXPECT_THAT(attributes, ElementsAre(TAttribute{u"a", u"1"}));

    TParseCommand clean({u"ATTRIBUTE=[a=b].[c]"});
    // The list still holds a from above, so the cleaned pair is looked for at the end.
    EXPECT_TRUE(ParseAttributeParameters(clean.Output(), clean.Texts(u"Attribute"), true, attributes));
    EXPECT_EQ(attributes.back(), (TAttribute{u"ab", u"c"}));
}

TEST(UtilParseAttributeTest, StandardAttributesAppendNamesOnce) {
    TParseCommand command;
    TStringList names{u"Color"};
    // Names may stand with or without brackets, and the blank after the comma is not part of the
    // name.
    EXPECT_TRUE(ParseStandardAttributes(command.Output(), u"Size, [Weight]", names));
    EXPECT_TRUE(ParseStandardAttributes(command.Output(), u"", names));
    EXPECT_THAT(names, ElementsAre(u"Color", u"Size", u"Weight"));
    EXPECT_TRUE(command.Output().Empty());

    // The second name matches the Color the list began with, ignoring case. For a standard
    // attribute a repeat is an error, not skipped as in ParseAttributes, and it is shown as it was
    // given.
    EXPECT_FALSE(ParseStandardAttributes(command.Output(), u"Shape,color", names));
    EXPECT_THAT(command.Output().Lines(),
                ElementsAre(u"Error: Standard attribute double.", u"StandardAttribute=color"));
    // Nothing between two commas is an empty entry, not one to pass over.
    EXPECT_FALSE(ParseStandardAttributes(command.Output(), u"a,,b", names));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Empty StandardAttribute."));
    // The brackets are taken off before the check, so it is the equal sign inside that fails and
    // a=b that is shown.
    EXPECT_FALSE(ParseStandardAttributes(command.Output(), u"[a=b]", names));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Char is reserved: = [ ]", u"StandardAttribute=a=b"));
}

// ---- Field lists and captions --------------------------------------------------------------

TEST(UtilParseFieldTest, CollectsEveryLineOfTheNameInOrder) {
    // Both FIELD lines feed one list, in input order and with the line of another name between
    // them left out.
    TParseCommand command({u"FIELD=a, [b]", u"OTHER=z", u"FIELD=c"});
    bool found = false;
    // The stale name has to be gone: the list is replaced, not added to.
    TStringList names{u"stale"};
    EXPECT_TRUE(ParseFieldList(command, u"Field", found, names));
    EXPECT_TRUE(found);
    EXPECT_THAT(names, ElementsAre(u"a", u"b", u"c"));
    // A parameter that is not there is no error; the flag turns false and the list is emptied.
    EXPECT_TRUE(ParseFieldList(command, u"Missing", found, names));
    EXPECT_FALSE(found);
    EXPECT_THAT(names, IsEmpty());
    // ParseFields does the same without the flag, and the name matches in any case.
    EXPECT_TRUE(ParseFields(command, u"other", names));
    EXPECT_THAT(names, ElementsAre(u"z"));
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseFieldTest, TheCommandLineIsNoField) {
    TParseCommand command;
    command.Input().Set(0, u"FIELD=x");
    // Starts as true so that the parser has to set it to false itself.
    bool found = true;
    TStringList names;
    EXPECT_TRUE(ParseFieldList(command, u"Field", found, names));
    EXPECT_FALSE(found);
}

TEST(UtilParseFieldTest, Errors) {
    struct TCase {
        TStringView Line;
        TStringList Output;
    };
    // A repeat is found ignoring case and shown in its second spelling. In the last line only the
    // first equal sign parts name and value, so the value a=b reaches the name check.
    const TCase cases[] = {
        {u"FIELD=a,A", {u"Error: Field double.", u"Field=A"}},
        {u"FIELD=a,,b", {u"Error: Empty Field."}},
        {u"FIELD=a=b", {u"Error: Char is reserved: = [ ]", u"Field=a=b"}},
    };
    for (const TCase& c : cases) {
        TParseCommand command({c.Line});
        TStringList names;
        EXPECT_FALSE(ParseFields(command, u"Field", names)) << StrToUtf8(c.Line);
        EXPECT_EQ(command.Output().Lines(), c.Output) << StrToUtf8(c.Line);
    }
    // Repeats are found across lines as well: a from the first line clashes with a in the second.
    TParseCommand twoLines({u"FIELD=a", u"FIELD=b,a"});
    TStringList names;
    EXPECT_FALSE(ParseFields(twoLines, u"Field", names));
    EXPECT_THAT(twoLines.Output().Lines(), ElementsAre(u"Error: Field double.", u"Field=a"));
}

// Names are read as every typed read reads them, ignoring case; of two lines the last one counts.
TEST(UtilParseCaptionTest, GivenCaptionsReplaceTheirNumberOnly) {
    // The number picks the slot, counted from 1. CAPTION10 loses its control character, and
    // CAPTION3 with nothing after the equal sign empties its slot. CAPTION11 is beyond the ten
    // slots and CAPTION01 is not the name of one; both are ignored without an error.
    TParseCommand command({u"CAPTION1=One", u"CAPTION10=Te\x01n", u"CAPTION11=x", u"Caption2=y", u"CAPTION3=",
                           u"CAPTION01=z", u"CAPTION1=First"});
    // Every slot is filled beforehand, so k4 to k9 show that captions not given keep their text.
    TCaptionArray captions{u"k1", u"k2", u"k3", u"k4", u"k5", u"k6", u"k7", u"k8", u"k9", u"k10"};
    EXPECT_TRUE(ParseCaptions(command, captions));
    EXPECT_EQ(captions, (TCaptionArray{u"First", u"y", u"", u"k4", u"k5", u"k6", u"k7", u"k8", u"k9", u"Ten"}));
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilParseTypedTest, LastGivenTakesTheLastValueOfAParameter) {
    TParseCommand command({u"VALUE=a", u"OTHER=x", u"Value=b ", u"VAR=v"});
    // A parameter that is not given leaves the value alone, so a caller can put a default there
    // first.
    TString value = u"kept";
    EXPECT_FALSE(LastGiven(command, u"Missing", value));
    EXPECT_EQ(value, u"kept");
    EXPECT_TRUE(LastGiven(command, u"Value", value));
    // The second line wins although its name is spelled differently, and the blank at its end is
    // kept.
    EXPECT_EQ(value, u"b ");
    // A parameter's short name gives it as well.
    EXPECT_TRUE(LastGiven(command, u"Variable", value));
    EXPECT_EQ(value, u"v");
}

TEST(UtilParseCaptionTest, EveryCaptionIsCheckedForReservedCharacters) {
    TParseCommand given({u"CAPTION2=a[b"});
    TCaptionArray captions;
    EXPECT_FALSE(ParseCaptions(given, captions));
    // The line says Caption without the number of the slot.
    EXPECT_THAT(given.Output().Lines(), ElementsAre(u"Error: Char is reserved: = [ ]", u"Caption=a[b"));

    // A caption that was not given is checked all the same.
    TParseCommand notGiven({u"CAPTION1=fine"});
    captions = {};
    // Slot 4 is the fifth caption, which the input does not mention. A stored caption with a
    // reserved character therefore fails the parse even when all the given ones are fine.
    captions[4] = u"x=y";
    EXPECT_FALSE(ParseCaptions(notGiven, captions));
    EXPECT_THAT(notGiven.Output().Lines(), ElementsAre(u"Error: Char is reserved: = [ ]", u"Caption=x=y"));
}

}  // namespace
}  // namespace molvex
