// The orderings and name keys of UtilString that indexes rely on: the collation of printable
// ASCII, which bypasses the collator, must order exactly as the collator does; sorting by sort
// keys must give StrCompareKey's order; the keys made without allocation must be StrUpperTrim's.
// The collator itself is the oracle here, which is why this test, alone outside UtilString,
// includes ICU.
#include <gtest/gtest.h>
#include <unicode/coll.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/UtilString.h"

namespace molvex {
namespace {

// The root collator at secondary strength, as the system configures it.
int CollatorCompare(TStringView a, TStringView b) {
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// Every text of one and two printable ASCII characters, and the empty one.
std::vector<TString> ShortAsciiTexts() {
    std::vector<TString> texts{TString()};
    for (char16_t a = 0x20; a <= 0x7E; ++a) {
        texts.push_back(TString(1, a));
        for (char16_t b = 0x20; b <= 0x7E; ++b) texts.push_back(TString{a, b});
    }
    return texts;
}

TEST(UtilStringCollation, AsciiTextsCompareAsTheCollatorComparesThem) {
    // Sorted by the collator, each neighbour pair must compare the same way here: a rank wrong by
    // one place for any character shows up as a pair in the wrong order.
    std::vector<TString> texts = ShortAsciiTexts();
    std::sort(texts.begin(), texts.end(), [](const TString& a, const TString& b) { return CollatorCompare(a, b) < 0; });
    for (size_t i = 1; i < texts.size(); ++i)
        ASSERT_EQ(StrCompareText(texts[i - 1], texts[i]), CollatorCompare(texts[i - 1], texts[i]))
            << StrToUtf8(texts[i - 1]) << " / " << StrToUtf8(texts[i]);

    // Longer texts close to each other: shared prefixes, case, digits and punctuation.
    std::mt19937 random(7);
    const TString alphabet = u" -_.,'()09aAbBzZ[]~";
    const auto text = [&](size_t length) {
        TString t;
        for (size_t i = 0; i < length; ++i) t.push_back(alphabet[random() % alphabet.size()]);
        return t;
    };
    for (int i = 0; i < 20000; ++i) {
        const TString a = text(random() % 10);
        const TString b =
            random() % 2 ? a.substr(0, random() % (a.size() + 1)) + text(random() % 4) : text(random() % 10);
        ASSERT_EQ(StrCompareText(a, b), CollatorCompare(a, b)) << StrToUtf8(a) << " / " << StrToUtf8(b);
    }
}

TEST(UtilStringCollation, KeysBreakTheCollationsTiesOnTheUpperCasedText) {
    EXPECT_EQ(StrCompareText(u"abc", u"ABC"), 0);
    EXPECT_EQ(StrCompareKey(u"abc", u"ABC"), 0);
    EXPECT_LT(StrCompareKey(u"ab", u"abC"), 0);
    EXPECT_LT(StrCompareKey(u"a-b", u"ab"), 0);    // punctuation counts, before letters
    EXPECT_LT(StrCompareKey(u"a10", u"a9"), 0);    // digit by digit
    EXPECT_LT(StrCompareKey(u"a b", u"a_b"), 0);   // the space first
    EXPECT_LT(StrCompareKey(u"e", u"\u00E9"), 0);  // the accent counts
    EXPECT_LT(StrCompareKey(u"\u00E9", u"f"), 0);  // below the next letter
    EXPECT_GT(StrCompareKey(u"\u00C9b", u"\u00E9a"), 0);
    // Collation-equal texts: a format character the collator ignores, told apart by the tie-break.
    EXPECT_EQ(StrCompareText(u"ab", u"a\u200Bb"), CollatorCompare(u"ab", u"a\u200Bb"));
    EXPECT_NE(StrCompareKey(u"ab", u"a\u200Bb"), 0);
}

// StrSortKeyOrder against a stable sort by StrCompareKey: the same names in the same order.
void ExpectSortedAsByCompareKey(const std::vector<TString>& names) {
    std::vector<TStringView> views(names.begin(), names.end());
    const std::vector<size_t> order = StrSortKeyOrder(views);
    std::vector<size_t> expected(names.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return StrCompareKey(names[a], names[b]) < 0; });
    ASSERT_EQ(order.size(), names.size());
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(StrToUtf8(names[order[i]]), StrToUtf8(names[expected[i]])) << "at " << i;
}

TEST(UtilStringCollation, SortKeysOrderNamesAsCompareKeyDoes) {
    // Printable ASCII alone: ranks as keys. Names longer than the eight bytes kept in one number,
    // equal there, decide on the rest.
    std::vector<TString> ascii = {u"Product 10",
                                  u"product 9",
                                  u"Product 1",
                                  u"PRODUCT 1",
                                  u"Product-1",
                                  u"Product_1",
                                  u"Product.1",
                                  u"(Product)",
                                  u"Product 100000001",
                                  u"Product 100000002",
                                  u"Product 10000000",
                                  u"a",
                                  u"A",
                                  u"",
                                  u" ",
                                  u"~",
                                  u"z9",
                                  u"Z10",
                                  u"[x]",
                                  u"x y",
                                  u"xy",
                                  u"x-y",
                                  u"0",
                                  u"00",
                                  u"0a"};
    ExpectSortedAsByCompareKey(ascii);

    // With accents, other scripts, a character outside the basic plane, a lone surrogate and
    // ignorable characters every name takes the collator's sort key.
    std::vector<TString> mixed = ascii;
    for (const char16_t* name : {u"\u00E9t\u00E9", u"Ete", u"\u00C9t\u00E9", u"\u00E9te", u"\u0416\u0443\u043A",
                                 u"\u00DFtra\u00DFe", u"Strasse", u"a\U0001F600", u"a\xD800", u"a\u200Bb", u"ab",
                                 u"\u0131", u"I", u"i", u"\u00E6", u"ae", u"Product \u00E91"})
        mixed.push_back(name);
    ExpectSortedAsByCompareKey(mixed);

    // Many names sharing long prefixes, in a shuffled order, upper and lower case mixed.
    std::vector<TString> many;
    std::mt19937 random(3);
    for (int i = 0; i < 3000; ++i)
        many.push_back((random() % 2 ? u"Item " : u"ITEM ") + IntToStrPadded(random() % 2000, 6) + u"-" +
                       IntToStr(random() % 3));
    ExpectSortedAsByCompareKey(many);
    many.push_back(u"\u00EFtem");
    ExpectSortedAsByCompareKey(many);
}

TEST(UtilStringCollation, NameKeysAreTheUpperCasedTrimmedText) {
    const char16_t* names[] = {u"abc", u" ABC ", u"\tAbC", u"\u00E4bc", u"\u00C4BC ", u"a\U00010428", u"x", u""};
    for (const char16_t* name : names) {
        const TString key = StrUpperTrim(name);
        EXPECT_EQ(StrUpperTrimHash(name), StrUpperTrimHash(key)) << StrToUtf8(name);
        EXPECT_TRUE(StrUpperTrimEquals(name, key)) << StrToUtf8(name);
        TString appended = u"#";
        StrUpperTrimAppend(name, appended);
        EXPECT_EQ(appended, u"#" + key);
    }
    EXPECT_EQ(StrUpperTrimHash(u"abc"), StrUpperTrimHash(u" ABC"));
    EXPECT_EQ(StrUpperTrimHash(u"\u00E4bc"), StrUpperTrimHash(u"\u00C4BC"));
    EXPECT_NE(StrUpperTrimHash(u"abc"), StrUpperTrimHash(u"abd"));
    EXPECT_FALSE(StrUpperTrimEquals(u"abc", u"abc"));  // a key is upper-cased
    EXPECT_FALSE(StrUpperTrimEquals(u"abcd", u"ABC"));
    EXPECT_FALSE(StrUpperTrimEquals(u"\u00E4bc", u"ABC"));
    EXPECT_TRUE(StrUpperTrimEquals(u"a\U00010428", u"A\U00010400"));  // Deseret: a pair upper-cased
}

}  // namespace
}  // namespace molvex
