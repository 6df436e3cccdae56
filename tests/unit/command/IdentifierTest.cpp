/*
 * Checks a single identifier: its number, its texts, renames, searching and display formats. Name,
 * captions and attributes live in a counted block that several objects may hold together, so many
 * checks compare block addresses to tell a shared block from a copied one. One test puts the
 * object into a list, because a rename then has to reach the list's name index too.
 */
#include <gtest/gtest.h>

#include "command/Identifier.h"
#include "command/IdentifierList.h"
#include "foundation/Find.h"

namespace molvex {
namespace {

using IO = TIdentifierOption;

TEST(Identifier, NumbersBelow1000AreFixedForGood) {
    TIdentifier object;
    EXPECT_EQ(object.Number(), -1);
    object.SetNumber(5);
    EXPECT_TRUE(object.IsFixed());
    // 1500 alone would not make an object fixed, but the mark set by 5 outlasts the new number.
    object.SetNumber(1500);
    EXPECT_TRUE(object.IsFixed());
    TIdentifier plain;
    plain.SetNumber(1000);
    EXPECT_FALSE(plain.IsFixed());
}

// Objects sharing one texts block (the calendar items of every database) part only when one of
// them really changes: writing the texts it already holds keeps the block shared.
TEST(Identifier, SharedTextsAreCopiedOnlyOnARealChange) {
    TIdentifier first;
    first.SetName(u"2024-02-29");
    first.SetCaption(0, u"Thu");
    first.AddAttribute(u"LastDayOfMonth", u"True");
    TIdentifier second;
    second.ShareTexts(first.Texts());
    ASSERT_EQ(second.Texts().Get(), first.Texts().Get());

    second.SetCaptions(first.Captions());
    second.ReplaceAttributes(first.Attributes());
    // Caption 5 already reads as empty because it lies past the end, so setting it to empty
    // changes nothing and must not cost a copy.
    second.SetCaption(5, u"");
    EXPECT_EQ(second.Texts().Get(), first.Texts().Get());

    // A real change gives second a block of its own. The other texts come along, so its name and
    // first caption still read the same, while first does not see the new caption.
    second.SetCaption(1, u"2/29/2024");
    EXPECT_NE(second.Texts().Get(), first.Texts().Get());
    EXPECT_EQ(first.Caption(1), u"");
    EXPECT_EQ(second.Caption(0), u"Thu");
    EXPECT_EQ(second.Name(), u"2024-02-29");

    TIdentifier third;
    third.ShareTexts(first.Texts());
    // An empty list of names deletes all attributes. The block is shared with first, so third has
    // to part from it before the delete.
    EXPECT_TRUE(third.DeleteAttribute({}));
    EXPECT_EQ(first.GetAttribute(u"lastdayofmonth"), u"True");
    EXPECT_FALSE(third.DeleteAttribute({u"LastDayOfMonth"}));
    // Captions past the last non-empty one read as empty.
    third.SetCaption(9, u"Ten");
    third.SetCaption(9, u"");
    // Setting slot 9 stretched the captions to ten, and emptying it trims the empty tail again,
    // leaving one entry.
    EXPECT_EQ(third.Captions(), TCaptionArray{u"Thu"});
}

// Every object starts with the one empty block, which no change reaches; a block made for an
// object is counted from its first holder on, so it is written in place once only one holds it.
TEST(Identifier, TheEmptyBlockIsSharedAndNeverChanged) {
    TIdentifier first, second;
    EXPECT_EQ(first.Texts().Get(), second.Texts().Get());
    first.SetCaption(2, u"Three");
    EXPECT_NE(first.Texts().Get(), second.Texts().Get());
    TIdentifierTextsRef copy = second.Texts();
    copy.Mutable().Name = u"Changed";
    EXPECT_EQ(second.Name(), u"");
    EXPECT_EQ(TIdentifier().Caption(2), u"");

    {
        // Both local references end with this scope, which leaves second as the sole holder. If
        // the count were off by one from the start, the SetName below would copy the block and the
        // address would change.
        TIdentifierTextsRef made(new TIdentifierTexts());
        const TIdentifierTextsRef shared = made;
        second.ShareTexts(shared);
    }
    const TIdentifierTexts* block = second.Texts().Get();
    second.SetName(u"Own");
    EXPECT_EQ(second.Texts().Get(), block);
    EXPECT_EQ(second.Name(), u"Own");
}

TEST(Identifier, RenamesGoThroughTheList) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    auto owned = std::make_unique<TIdentifier>();
    owned->SetName(u"Alpha");
    TIdentifier& object = list.InsertIdentifier(std::move(owned));
    // The name differs from its own old one in case alone, so the object must not be taken for a
    // clash with itself.
    object.SetName(u"ALPHA");
    EXPECT_EQ(object.Name(), u"ALPHA");
    EXPECT_EQ(list.FindNameHashIdentifier(u"alpha"), &object);
    object.SetName(u"Beta");
    EXPECT_EQ(list.FindNameHashIdentifier(u"alpha"), nullptr);
    EXPECT_EQ(list.FindNameHashIdentifier(u" beta "), &object);
    // The rename moved the entry in the name order; it did not add a second one.
    ASSERT_EQ(list.Names().Count(), 1u);
    EXPECT_EQ(list.Names()[0], &object);

    object.Options().Include(IO::ioFixedName);
    // With the option set, SetName leaves the old name in place.
    object.SetName(u"Gamma");
    EXPECT_EQ(object.Name(), u"Beta");
}

TEST(Identifier, FindChecksNameThenCaptions) {
    TIdentifier object;
    object.SetName(u"Costs");
    TFind find;
    EXPECT_TRUE(object.CheckFind(nullptr));
    EXPECT_TRUE(object.CheckFind(&find));
    find.SetFind(u"%sales%");
    EXPECT_FALSE(object.CheckFind(&find));
    object.SetCaption(2, u"Net Sales");
    EXPECT_TRUE(object.CheckFind(&find));
    // A percent sign stands for any run of characters: net% matches the start of Net Sales, while
    // %net asks for net at the end and fails.
    find.SetFind(u"net%");
    EXPECT_TRUE(object.CheckFind(&find));
    find.SetFind(u"%net");
    EXPECT_FALSE(object.CheckFind(&find));
    object.SetCaptionText(0, u"Budget");
    find.SetFind(u"budget");
    EXPECT_FALSE(object.CheckFind(&find));  // caption texts are not searched
}

TEST(Identifier, Attributes) {
    TIdentifier object;
    EXPECT_FALSE(object.DeleteAttribute({}));
    object.AddAttribute(u"Color", u"red");
    object.AddAttribute(u"Size", u"XL");
    object.AddAttribute(u"Color", u"blue");
    // Equal names may occur more than once; their values are joined with a comma in the order of
    // adding.
    EXPECT_EQ(object.GetAttribute(u" color "), u"red,blue");
    EXPECT_EQ(object.FindAttribute(u"SIZE"), 1);
    EXPECT_TRUE(object.CheckAttribute({u"color", u" BLUE"}));
    EXPECT_FALSE(object.CheckAttribute({u"color", u"green"}));

    // The pairs are merged into the present ones, Color=red, Size=XL and Color=blue. An empty
    // value removes the first Color, so blue stays; Size is changed in place to L; Shape is not
    // there and its empty value adds nothing; Weight is new and goes to the end.
    object.SetAttributes({{u"Color", u""}, {u"Size", u"L"}, {u"Shape", u""}, {u"Weight", u"3"}});
    EXPECT_EQ(object.Attributes(), (TAttributeArray{{u"Size", u"L"}, {u"Color", u"blue"}, {u"Weight", u"3"}}));

    EXPECT_TRUE(object.DeleteAttribute({u"size", u"weight"}));  // sorted, compared ignoring case
    EXPECT_EQ(object.Attributes(), (TAttributeArray{{u"Color", u"blue"}}));
    EXPECT_FALSE(object.DeleteAttribute({u"Nope"}));
    EXPECT_TRUE(object.DeleteAttribute({}));
    EXPECT_TRUE(object.Attributes().empty());
}

TEST(Identifier, DisplayFormats) {
    TIdentifier object;
    object.SetName(u"A");
    object.SetCaption(0, u"Alpha");
    object.SetCaption(9, u"Ten");
    // AddName puts the name and an equals sign ahead of the text, and NameWhenEmpty shows the name
    // where the text is empty. The format NAME gets no prefix, and neither does an empty text.
    // Caption words are replaced inside longer formats, and CAPTION10 must be read whole, as
    // CAPTION1 followed by a 0 would give Alpha0.
    const struct {
        const char16_t* Format;
        bool AddName, NameWhenEmpty;
        const char16_t* Text;
    } cases[] = {
        {u"", false, false, u"A"},
        {u"name", true, true, u"A"},
        {u"DrillDown", false, false, u"Alpha"},
        {u"DRILLDOWN", true, false, u"A=Alpha"},
        {u"ATTRIBUTE=Color", true, true, u""},  // no attributes: empty, even with both flags
        {u"CAPTION1 (NAME)", true, false, u"A=Alpha (A)"},
        {u"caption10/caption1", false, false, u"Ten/Alpha"},
        {u" CAPTION5 ", false, true, u"A"},
        {u" CAPTION5 ", true, false, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(object.Format(c.Format, c.AddName, c.NameWhenEmpty), c.Text) << StrToUtf8(c.Format);
    object.AddAttribute(u"Color", u"red");
    EXPECT_EQ(object.Format(u"attribute=Color", true, false), u"A=red");
    EXPECT_EQ(object.Format(u"ATTRIBUTE=Size", false, true), u"");
}

}  // namespace
}  // namespace molvex
