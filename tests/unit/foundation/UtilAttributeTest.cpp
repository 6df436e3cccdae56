/*
 * Checks attribute lists written as [name].[value], from pairs to text, from text to Name=Value
 * lines, and looked up by name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/UtilAttribute.h"

namespace molvex {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(UtilAttributeTest, ArrayToTextBracketsEveryPart) {
    EXPECT_EQ(AttributeArrayToText({{u"Color", u"Red"}, {u"Size", u""}, {u"a.b", u"1,2"}}),
              u"[Color].[Red],[Size].[],[a.b].[1,2]");
    EXPECT_EQ(AttributeArrayToText({}), u"");
}

TEST(UtilAttributeTest, TextToStringsKeepsEntriesOfOneOrTwoParts) {
    // The old entry must vanish: the list is replaced, not appended to.
    TStringList lines{u"stale"};
    // The three-part entry is dropped, while dots and commas inside brackets split nothing.
    AttributeTextToStrings(u"[Color].[Red], [Size], [a].[b].[c], [a.b].[1,2]", lines);
    EXPECT_THAT(lines, ElementsAre(u"Color=Red", u"Size=", u"a.b=1,2"));
    AttributeTextToStrings(u"", lines);
    EXPECT_THAT(lines, IsEmpty());
}

TEST(UtilAttributeTest, FindTakesTheFirstMatchingEntry) {
    // Looking up x passes over the three-part entry and reaches [X].[3], since case is ignored.
    const TStringView text = u"[x].[1].[2],[Color].[Red],[Size],[color].[Blue],[X].[3]";
    EXPECT_EQ(AttributeTextFind(text, u"COLOR"), u"Red");
    EXPECT_EQ(AttributeTextFind(text, u"x"), u"3");
    EXPECT_EQ(AttributeTextFind(text, u"Size"), u"");
    EXPECT_EQ(AttributeTextFind(text, u"Shape"), u"");
}

}  // namespace
}  // namespace molvex
