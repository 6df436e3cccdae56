/*
 * Checks how bracketed lists are taken apart. ParseSplit cuts the raw text, the comma and point
 * variants also trim and unbracket each part, and ParseSplitList applies both levels, giving one
 * array of parts per entry. Small helpers for brackets and name=value texts follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- Splitting -----------------------------------------------------------------------------

TEST(UtilParseSplitTest, SplitsOnlyOutsideBracketsWhichDoNotNest) {
    struct TCase {
        TStringView Text;
        char16_t Separator;
        bool Result;
        TStringList Parts;
    };
    // Text made up of just blanks, points and brackets counts as nothing and gives false, yet a
    // lone comma gives two empty parts. In "a[b,c[d],e]f,g" the first comma is inside brackets;
    // the "]" after d closes them, so the next two commas split.
    const TCase cases[] = {
        {u"[a,b],[c]", u',', true, {u"[a,b]", u"[c]"}},
        {u"[x.y].[z]", u'.', true, {u"[x.y]", u"[z]"}},
        {u" a , b ", u',', true, {u" a ", u" b "}},
        {u"abc", u',', true, {u"abc"}},
        {u",", u',', true, {u"", u""}},
        {u"a,,", u',', true, {u"a", u"", u""}},
        // A second "[" is plain text inside brackets, and the first "]" ends them.
        {u"a[b,c[d],e]f,g", u',', true, {u"a[b,c[d]", u"e]f", u"g"}},
        // A stray "]" outside brackets is plain text too.
        {u"a],b", u',', true, {u"a]", u"b"}},
        {u"", u',', false, {}},
        {u" . [ ] .. ", u',', false, {}},
        {u"[]", u'.', false, {}},
    };
    for (const TCase& c : cases) {
        // The old entry must be gone even when the result is false.
        TStringArray parts{u"stale"};
        EXPECT_EQ(ParseSplit(c.Text, c.Separator, parts), c.Result) << StrToUtf8(c.Text);
        EXPECT_EQ(parts, c.Parts) << StrToUtf8(c.Text);
    }
}

TEST(UtilParseSplitTest, CommaAndPointPartsAreTrimmedAndUnbracketed) {
    TStringArray parts;
    EXPECT_TRUE(ParseSplitComma(u"[a,b],[c]", parts));
    EXPECT_THAT(parts, ElementsAre(u"a,b", u"c"));
    // Blanks go outside and inside the brackets, but just one pair is removed, so "[[c]]" keeps
    // its inner pair.
    EXPECT_TRUE(ParseSplitComma(u" [ a ] , b ,[[c]] ", parts));
    EXPECT_THAT(parts, ElementsAre(u"a", u"b", u"[c]"));
    EXPECT_TRUE(ParseSplitComma(u",", parts));
    EXPECT_THAT(parts, ElementsAre(u"", u""));
    EXPECT_TRUE(ParseSplitPoint(u"[x.y].[z]", parts));
    EXPECT_THAT(parts, ElementsAre(u"x.y", u"z"));
    EXPECT_TRUE(ParseSplitPoint(u"[1.5]", parts));
    EXPECT_THAT(parts, ElementsAre(u"1.5"));
    EXPECT_FALSE(ParseSplitPoint(u"[].[]", parts));
    EXPECT_THAT(parts, IsEmpty());
}

TEST(UtilParseSplitTest, ListSplitsEntriesAtCommasAndPartsAtPoints) {
    TStringArrayArray entries;
    ParseSplitList(u"[a].[b],[c].[d]", entries);
    EXPECT_THAT(entries, ElementsAre(ElementsAre(u"a", u"b"), ElementsAre(u"c", u"d")));
    // The commas give four entries; the blank one and "[]" hold nothing and are dropped, leaving
    // two. The point in "a.1" is protected by its brackets.
    ParseSplitList(u"[a.1].b, , [],c", entries);
    EXPECT_THAT(entries, ElementsAre(ElementsAre(u"a.1", u"b"), ElementsAre(u"c")));
    ParseSplitList(u"", entries);
    EXPECT_THAT(entries, IsEmpty());
}

TEST(UtilParseSplitTest, TrimBracketAndNameValue) {
    EXPECT_EQ(ParseTrimBracket(u"  [ x y ]  "), u"x y");
    // Without its partner a bracket is ordinary text.
    EXPECT_EQ(ParseTrimBracket(u"[x"), u"[x");
    EXPECT_EQ(ParseTrimBracket(u"[[x]]"), u"[x]");
    // The first "=" divides name from value, so later ones belong to the value.
    EXPECT_EQ(ParseName(u"A=b=c"), u"A");
    EXPECT_EQ(ParseValue(u"A=b=c"), u"b=c");
    // Without "=" there is no value; ParseValueOrText returns the whole text instead.
    EXPECT_EQ(ParseValue(u"abc"), u"");
    EXPECT_EQ(ParseValueOrText(u"abc"), u"abc");
    EXPECT_EQ(ParseValueOrText(u"a=bc"), u"bc");
}

}  // namespace
}  // namespace molvex
