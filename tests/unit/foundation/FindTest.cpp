/*
 * Checks pattern search in three steps: what SetFind stores, what a second SetFind leaves behind
 * on the same object, and what Check answers. SetFind reads a percent sign at either end of the
 * pattern as a marker that picks the kind of match, and keeps the rest upper-cased. Check then
 * compares an upper-cased text under that kind. A pattern with nothing left gives fiNone, under
 * which even an empty text matches.
 */
#include <gtest/gtest.h>

#include "foundation/Find.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

TEST(FindTest, PercentAtTheEndsSetsTheKindAndIsRemoved) {
    struct TCase {
        TStringView Pattern;
        TFindKind Kind;
        TStringView Find;
    };
    const TCase cases[] = {
        {u"%ab%", TFindKind::fiContains, u"AB"},
        {u"ab%", TFindKind::fiStarts, u"AB"},
        {u"%ab", TFindKind::fiEnds, u"AB"},
        {u"ab", TFindKind::fiContains, u"AB"},
        {u"", TFindKind::fiNone, u""},
        {u"%", TFindKind::fiNone, u""},
        {u"%%", TFindKind::fiNone, u""},
        // Only one marker goes at each end; the others are ordinary characters.
        {u"%%%", TFindKind::fiContains, u"%"},
        {u"ab%%", TFindKind::fiStarts, u"AB%"},
        {u"%a%b", TFindKind::fiEnds, u"A%B"},
        {u"a%b", TFindKind::fiContains, u"A%B"},
        {u" x ", TFindKind::fiContains, u" X "},
    };
    for (const TCase& c : cases) {
        TFind find;
        find.SetFind(c.Pattern);
        EXPECT_EQ(find.Kind(), c.Kind) << StrToUtf8(c.Pattern);
        EXPECT_EQ(find.Find(), c.Find) << StrToUtf8(c.Pattern);
    }
}

TEST(FindTest, ANewPatternReplacesTheKindOfTheLast) {
    TFind find;
    EXPECT_EQ(find.Kind(), TFindKind::fiNone);
    find.SetFind(u"ab%");
    // Nothing is left of this pattern once its marker is gone, so the kind must fall back to
    // fiNone and the earlier "ab" must no longer limit what matches.
    find.SetFind(u"%");
    EXPECT_EQ(find.Kind(), TFindKind::fiNone);
    EXPECT_TRUE(find.Check(u""));
    find.SetFind(u"%ab");
    find.SetFind(u"cd");
    EXPECT_EQ(find.Kind(), TFindKind::fiContains);
    EXPECT_FALSE(find.Check(u"abx"));
}

TEST(FindTest, CheckComparesUpperCasedAndUntrimmed) {
    struct TCase {
        TStringView Pattern;
        TStringView Text;
        bool Match;
    };
    // Blanks count, so " abc" does not start with "ab". In "%a%b" only the first percent sign is a
    // marker, so a text must end with "A%B". Upper-casing does not turn ß into SS, so "straße"
    // misses "STRASSE".
    const TCase cases[] = {
        {u"%", u"", true},         {u"%", u"anything", true},      {u"ab", u"", false},
        {u"ab%", u"", false},      {u"%ab", u"", false},           {u"ab", u"xAby", true},
        {u"ab", u"a b", false},    {u"ab%", u"abc", true},         {u"ab%", u"cab", false},
        {u"ab%", u" abc", false},  {u"%ab", u"cab", true},         {u"%ab", u"abc", false},
        {u"%ab", u"cab ", false},  {u"%a%b", u"xxa%B", true},      {u"%a%b", u"xxab", false},
        {u"%a%b", u"a%bx", false}, {u"straße", u"STRASSE", false}, {u"ä", u"bÄr", true},
    };
    for (const TCase& c : cases) {
        TFind find;
        find.SetFind(c.Pattern);
        EXPECT_EQ(find.Check(c.Text), c.Match) << StrToUtf8(c.Pattern) << " / " << StrToUtf8(c.Text);
    }
}

}  // namespace
}  // namespace molvex
