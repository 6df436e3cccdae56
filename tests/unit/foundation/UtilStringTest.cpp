/*
 * Pins down the text helpers of UtilString by calling them on small inputs: UTF-8 conversion,
 * number and boolean texts, case mapping, comparing, searching, splitting, joining, regular
 * expressions and HTML decoding. Plain helpers are checked against literal results or tables,
 * while the number tests also draw random values and use the C++ library's conversions as the
 * reference. The generators have fixed seeds, so a failing draw comes back on the next run. Output
 * lists, and many output values, hold something stale before a call, so a helper that leaves its
 * result untouched is noticed.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "foundation/UtilString.h"

namespace molvex {
namespace {

TEST(UtilString, Utf8RoundTripAndRepairs) {
    const TString text = u"a\u00E9\u20AC\U0001F600z";  // é, €, an emoji outside the basic plane
    EXPECT_EQ(text.size(), 6u);                        // the emoji counts two code units
    // The hex escapes in these literals run on as long as hex digits follow, so the character
    // after an escape must not be one: the z can stand directly after \x80, but an a could not.
    EXPECT_EQ(StrToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(Utf8ToStr(StrToUtf8(text)), text);

    // Invalid UTF-8 in, U+FFFD out: stray continuation, truncated sequence, overlong, encoded surrogate.
    EXPECT_EQ(Utf8ToStr("a\x80z"), u"a\uFFFDz");
    EXPECT_EQ(Utf8ToStr("a\xE2\x82"), u"a\uFFFD");
    // C0 AF is a two-byte spelling of the slash, which UTF-8 forbids. Each of the two bytes is
    // replaced by itself, hence two U+FFFD and no slash.
    EXPECT_EQ(Utf8ToStr("\xC0\xAF"), u"\uFFFD\uFFFD");
    // For an encoded surrogate only the outcome that matters is fixed: the text after it survives
    // and no surrogate gets in. How many U+FFFD stand in between is left open.
    EXPECT_EQ(Utf8ToStr("\xED\xA0\x80x").back(), u'x');
    EXPECT_EQ(Utf8ToStr("\xED\xA0\x80x").find(u'\xD800'), TString::npos);

    // A lone surrogate cannot travel as UTF-8.
    EXPECT_EQ(StrToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(StrToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

// A head never ends inside a character, so converting it adds no U+FFFD of its own making.
TEST(UtilString, Utf8HeadEndsWhereACharacterEnds) {
    const std::string euros = "a\xE2\x82\xAC\xE2\x82\xAC";  // "a€€": 1 + 3 + 3 bytes
    // Max is a limit in bytes, not characters. In "a€€" the characters end after bytes 1, 4 and 7,
    // so limits 6 and 5 both fall back to 4, and limit 3 falls back to 1.
    struct TCase {
        std::string Text;
        size_t Max;
        std::string Head;
    } cases[] = {
        {euros, 7, euros},
        {euros, 100, euros},
        {euros, 6, "a\xE2\x82\xAC"},
        {euros, 5, "a\xE2\x82\xAC"},
        {euros, 4, "a\xE2\x82\xAC"},
        {euros, 3, "a"},
        {euros, 0, ""},
        // Past three continuation bytes there is no character to keep whole: cut where asked.
        {"ab\x80\x80\x80\x80\x80", 4, "ab\x80\x80"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Max);
        EXPECT_EQ(Utf8Head(c.Text, c.Max), c.Head);
    }
}

// Plain notation reaches from 0.0001 to just below 1E15; outside it the text has a capital E and
// no plus sign. Negative zero loses its sign. Fifteen digits are tried first: 0.1 + 0.2 would
// become 0.3, which is another Double, so it gets 17 digits. The smallest subnormal keeps
// 4.94065645841247E-324, because those 15 digits do read back, although fewer would do.
TEST(UtilString, FloatToStrGeneralFormat) {
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.5, "0.5"},
        {1.0 / 3, "0.3333333333333333"},
        {0, "0"},
        {-0.0, "0"},
        {1e20, "1E20"},
        {1e-6, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {-2.5e20, "-2.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {999999999999999.9, "999999999999999.9"},
        {100, "100"},
        {-12.25, "-12.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {2.0 / 3, "0.6666666666666666"},
        {0.1 * 7, "0.7000000000000001"},
        {0.1, "0.1"},
        {1e23, "1E23"},
        // 15 digits that do not give the value back become the shortest that do, in the same form.
        {1.7976931348623157e308, "1.7976931348623157E308"},
        {-1.7976931348623157e308, "-1.7976931348623157E308"},
        {9007199254740992.0, "9.007199254740992E15"},
        {1234567890123456.0, "1.234567890123456E15"},
        {123456789012345.67, "123456789012345.67"},
        {1e-5 + 1e-21, "1.0000000000000003E-5"},
        {4.9406564584124654e-324, "4.94065645841247E-324"},
        {2.2250738585072014e-308, "2.2250738585072014E-308"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToUtf8(c.Value), c.Text) << c.Value;
    EXPECT_EQ(FloatToUtf8(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToUtf8(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FloatToUtf8(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(FloatToStr(0.5), u"0.5");
}

// Texts for people keep 15 digits whether or not they read back.
TEST(UtilString, FloatToStrForPeopleKeepsFifteenDigits) {
    // The price of this form shows at the largest Double: rounded to 15 digits it becomes
    // 1.79769313486232E308, which lies above the Double range and cannot be read back. Such texts
    // are for display, not for storing values.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.1 + 0.2 + 0.3, "0.6"},
        {2.0 / 3, "0.666666666666667"},
        {0.1 * 7, "0.7"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e-5, "1E-5"},
        {-12.25, "-12.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToUtf8(c.Value, TFloatText::ftPeople), c.Text) << c.Value;
}

// Plain decimals of every length up to and past the short way's 15 digits, the point anywhere and
// zeros in front, read as the same bits as the general reading of the C++ library.
TEST(UtilString, PlainDecimalsReadAsTheLibraryReadsThem) {
    std::mt19937_64 random(20261218);
    for (int draw = 0; draw < 300000; ++draw) {
        // One to 18 digits put cases on both sides of the 15-digit border, so the short way and
        // the general one are both taken.
        const size_t digits = 1 + random() % 18;
        std::string text = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
        // A point at 0 or at the full length is never written, which gives whole numbers. With
        // four digits and point 2 the text has the form 12.34.
        const size_t point = random() % (digits + 1);
        for (size_t digit = 0; digit < digits; ++digit) {
            if (digit == point && digit > 0) text.push_back('.');
            text.push_back(static_cast<char>('0' + (digit == 0 && random() % 4 == 0 ? 0 : random() % 10)));
        }
        // std::from_chars rejects a leading plus sign, while StrTryNumber accepts it, so the
        // reference gets the text without it.
        const std::string plain = text[0] == '+' ? text.substr(1) : text;
        double expected = 0;
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        ASSERT_TRUE(error == std::errc() && end == plain.data() + plain.size()) << text;
        double value = 99;
        ASSERT_TRUE(StrTryNumber(Utf8ToStr(text), value)) << text;
        // Negative and positive zero compare equal, so the sign bit is checked on its own: "-0.0"
        // must give negative zero.
        ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
        ASSERT_EQ(value, expected) << text;
    }
}

// Every finite Double written reads back as the same bits; the draws cover every exponent.
TEST(UtilString, FloatToStrReadsBackTheSameDouble) {
    std::mt19937_64 random(20240611);
    for (int draw = 0; draw < 200000; ++draw) {
        double value = 0;
        // The 64 random bits are taken as a Double as they stand, so large, tiny and subnormal
        // magnitudes all turn up. A uniform draw from a range would hardly ever reach the small
        // exponents.
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        // Bit patterns with the highest exponent are infinities or NaN. Their texts are refused by
        // StrTryNumber, so they have no round trip to check.
        if (!std::isfinite(value)) continue;
        const TString text = FloatToStr(value);
        double back = 0;
        ASSERT_TRUE(StrTryNumber(text, back)) << StrToUtf8(text);
        ASSERT_EQ(back, value) << StrToUtf8(text);
        ASSERT_EQ(text.find(u'+'), TString::npos) << StrToUtf8(text);
        // Past 15 digits, no more than the shortest text that reads back needs.
        const std::string utf8 = StrToUtf8(text);
        // Counts significant digits: the exponent, sign and point go, then zeros at both ends.
        // "-0.0120" leaves 00120, then 12, so the count is 2. The std::min handles a value of
        // zero, where no other digit is found and the whole text is erased.
        const auto digits = [](const std::string& number) {
            const std::string mantissa = number.substr(0, number.find_first_of("eE"));
            std::string kept;
            for (const char c : mantissa)
                if (c >= '0' && c <= '9') kept += c;
            kept.erase(0, std::min(kept.find_first_not_of('0'), kept.size()));
            kept.erase(kept.find_last_not_of('0') + 1);
            return kept.size();
        };
        char shortest[40];
        // Without a precision std::to_chars writes the shortest text that reads back. It adds no
        // terminating zero, so the length must come from the returned end pointer.
        const char* end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        const size_t least = digits(std::string(shortest, static_cast<size_t>(end - shortest)));
        ASSERT_LE(digits(utf8), std::max<size_t>(least, 15)) << utf8;
    }
}

// The digits written are the 15 rounded where those read back, else the shortest that do: over
// every exponent (the subnormals among them), sums of cents, and neighbours of powers of ten.
TEST(UtilString, FloatToStrTakesFifteenDigitsWhereTheyReadBack) {
    // Zeros at both ends are dropped so that different notations can be compared:
    // "5.00000000000000e-01" from snprintf and "0.5" from FloatToUtf8 both become "5".
    const auto digits = [](std::string number) {
        number = number.substr(0, number.find_first_of("eE"));
        std::string kept;
        for (const char c : number)
            if (c >= '0' && c <= '9') kept += c;
        kept.erase(0, std::min(kept.find_first_not_of('0'), kept.size()));
        kept.erase(kept.find_last_not_of('0') + 1);
        return kept;
    };
    // An ASSERT inside this lambda leaves only the lambda, not the test, so the loops go on after
    // a failure and may report further values. Zero is skipped because it has no significant
    // digits to compare.
    const auto check = [&](double value) {
        if (!std::isfinite(value) || value == 0) return;
        char text[40];
        // One digit before the point and 14 after it make the 15 digits that are tried first.
        std::snprintf(text, sizeof text, "%.14e", value);
        std::string expected;
        if (std::strtod(text, nullptr) == value) {
            expected = digits(text);
        } else {
            const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
            expected = digits(std::string(text, static_cast<size_t>(end - text)));
        }
        const std::string written = FloatToUtf8(value);
        ASSERT_EQ(digits(written), expected) << written;
        ASSERT_EQ(std::strtod(written.c_str(), nullptr), value) << written;
    };
    std::mt19937_64 random(20261217);
    for (int draw = 0; draw < 50000; ++draw) {
        double value = 0;
        // Each draw is used twice: as a bit pattern, and through its upper 52 bits as a multiple
        // of 2^-1074. The second use stays below the smallest normal Double, 2^-1022, so
        // subnormals get as many draws as the rest.
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        check(value);
        // Below the normal range, where a Double's step is coarser than 15 digits'.
        check(std::ldexp(static_cast<double>(bits >> 12), -1074));
        // Three amounts below one million are added, each already rounded to a Double. Such sums
        // often miss the nearest cent value by a last bit, and then 15 digits do not read back.
        double cents = 0;
        for (int add = 0; add < 3; ++add)
            cents += static_cast<double>(static_cast<int64_t>(random() % 100000000)) / 100;
        check(cents);
    }
    // Powers of ten are where rounding can change the number of digits. Just below 1E15 lies
    // 999999999999999.875; its 15 digits round up to 1E15, a different Double, so the 16-digit
    // form 999999999999999.9 is needed. Exponents under -308 reach into the subnormals.
    for (int exponent = -320; exponent <= 308; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double value :
             {power, std::nextafter(power, 0.0), std::nextafter(power, std::numeric_limits<double>::infinity())})
            check(value);
    }
    check(std::numeric_limits<double>::min());
    check(std::numeric_limits<double>::denorm_min());
    // The 15 digits of the largest Double overflow, so strtod returns infinity, the comparison
    // fails and the shortest text is expected.
    check(std::numeric_limits<double>::max());
}

TEST(UtilString, SafeArithmetic) {
    EXPECT_EQ(SafeDivide(1, 0), 0);
    EXPECT_EQ(SafeDivide(1, 4), 0.25);
    EXPECT_EQ(SafeDivideDef(1, 0, -1), -1);
    EXPECT_EQ(SafePercent(1, 4), 25);
    EXPECT_EQ(SafePercent(1, 0), 0);
    // The remainder takes the sign of the dividend, as the C++ operator does: -7 is -2 * 3 - 1.
    EXPECT_EQ(IntMod(-7, 3), -1);
    EXPECT_EQ(IntMod(7, -3), 1);
    // This pair needs its own handling: the quotient 2^31 does not fit an int32_t, so the plain %
    // operator would be undefined behaviour here and traps on some processors.
    EXPECT_EQ(IntMod(INT32_MIN, -1), 0);
}

TEST(UtilString, CaseMappingKeepsLengths) {
    EXPECT_EQ(StrUpper(u"stra\u00DFe"), u"STRA\u00DFE");  // ß has no one-letter capital
    EXPECT_EQ(StrUpper(u"\u00E9t\u00E9"), u"\u00C9T\u00C9");
    EXPECT_EQ(StrLower(u"\u00C4BC"), u"\u00E4bc");
    EXPECT_EQ(StrUpper(u"\uFB01"), u"\uFB01");  // the ligature fi would become two letters
    // Deseret letters lie outside the basic plane and have simple case pairs.
    EXPECT_EQ(StrUpper(u"\U00010428x"), u"\U00010400X");
    // The pair of surrogates has to be mapped as one character; taken unit by unit, neither half
    // has a case.
    EXPECT_EQ(StrLower(u"\U00010400"), u"\U00010428");
    EXPECT_EQ(StrUpper(u"a\xD800"), u"A\xD800");  // a lone surrogate is left alone
    EXPECT_EQ(CharUpper(u'\u00FF'), u'\u0178');
}

TEST(UtilString, NameComparisons) {
    // StrSame ignores blanks around both texts as well as case, StrSameNoTrim only case.
    // StrSameAny below trims too.
    EXPECT_TRUE(StrSame(u" abc ", u"ABC"));
    EXPECT_FALSE(StrSameNoTrim(u" abc", u"ABC"));
    EXPECT_TRUE(StrSameNoTrim(u"\u00E4bc", u"\u00C4BC"));
    EXPECT_TRUE(StrDiffers(u"abc", u"abd"));
    EXPECT_TRUE(StrSameAny(u"b", {u"a", u" B "}));
    EXPECT_FALSE(StrSameAny(u"c", {u"a", u"b"}));
    EXPECT_EQ(StrUpperTrim(u"\t x y \n"), u"X Y");

    EXPECT_TRUE(StrLess(u"apple", u"Banana"));  // case is ignored in ordering
    EXPECT_TRUE(StrGreater(u"b", u"A"));
    EXPECT_TRUE(StrGreaterEqual(u"abc", u"ABC"));
    EXPECT_TRUE(StrLessEqual(u"ABC", u"abc"));
    EXPECT_EQ(StrCompareText(u"abc", u"ABC"), 0);
    EXPECT_EQ(StrCompareKey(u"abc", u"ABC"), 0);
    EXPECT_LT(StrCompareText(u"a", u"\u00E4"), 0);  // accents still count
}

TEST(UtilString, SearchFunctions) {
    // Found positions count from 1, and 0 means not found, which is also the answer for an empty
    // search text.
    EXPECT_EQ(StrFindText(u"", u"abc"), 0);
    EXPECT_EQ(StrFindText(u"BC", u"abc"), 2);
    EXPECT_EQ(StrFindText(u"x", u"abc"), 0);
    EXPECT_FALSE(StrContains(u"", u"abc"));
    EXPECT_TRUE(StrNotContains(u"", u"abc"));
    EXPECT_FALSE(StrStarts(u"", u"abc"));
    EXPECT_TRUE(StrStarts(u"AB", u"abc"));
    EXPECT_FALSE(StrStarts(u"bc", u"abc"));
    EXPECT_TRUE(StrStartsAny({u"x", u"a"}, u"abc"));
    // The empty text is an end of any text here, although StrStarts above denies that it is a
    // start. Callers cannot swap the two without handling empty input.
    EXPECT_TRUE(StrEnds(u"", u"abc"));
    EXPECT_TRUE(StrEnds(u"BC", u"abc"));
    EXPECT_FALSE(StrEnds(u"abcd", u"abc"));
    EXPECT_TRUE(StrAt(u"B", u"abc", 2));
    EXPECT_FALSE(StrAt(u"bcd", u"abc", 2));
    EXPECT_FALSE(StrAt(u"a", u"abc", 0));
    // Unlike the text positions, list indexes count from 0 and -1 means not found. Blanks are not
    // trimmed, so " b" does not match "B".
    EXPECT_EQ(StrIndex(u"b", {u"a", u"B"}), 1);
    EXPECT_EQ(StrIndex(u" b", {u"a", u"B"}), -1);
    // Positions count UTF-16 units: the emoji takes two.
    EXPECT_EQ(StrFindText(u"x", u"\U0001F600x"), 3);
}

TEST(UtilString, CleaningFunctions) {
    EXPECT_EQ(StrUpperAlnum(u"Show Items"), u"SHOWITEMS");
    EXPECT_EQ(StrUpperAlnum(u"\u00E9a-1"), u"A1");
    EXPECT_EQ(StrIdentChars(u"a b_c-9\u00E9"), u"ab_c9");
    EXPECT_EQ(StrRemoveControl(u"a\tb\x1F c"), u"ab c");
    EXPECT_EQ(StrRemoveLineBreaks(u"a\r\nb\nc\r"), u"abc");
    // Only the pair \r\n turns into a blank; a lone \n or \r is dropped, so the words beside it
    // run together.
    EXPECT_EQ(StrLineBreaksToBlank(u"a\r\nb\nc\rd"), u"a bcd");
    EXPECT_EQ(StrLowerFirst(u""), u"");
    EXPECT_EQ(StrLowerFirst(u"ABC"), u"aBC");
    EXPECT_EQ(StrLowerHyphen(u"Show All Items"), u"show-all-items");
    EXPECT_EQ(StrMinusFirst(u"12-"), u"-12");
    EXPECT_EQ(StrMinusFirst(u"12"), u"12");
    EXPECT_EQ(StrAlignRight(u"7", 3, u'0'), u"007");
    // The width is exact, not a minimum: a longer text loses its first characters.
    EXPECT_EQ(StrAlignRight(u"12345", 3, u'0'), u"345");
    EXPECT_EQ(StrAlignRight(u"123", 3, u'0'), u"123");
    EXPECT_EQ(StrBracket(u"x"), u"[x]");
    EXPECT_EQ(StrQuote(u"a\"b"), u"\"a\"\"b\"");
    EXPECT_EQ(StrEllipsis(u"ab"), u"ab...");
    EXPECT_EQ(StrEllipsis(u"ab..."), u"ab...");
    // Dots already there are not completed: unless the text ends in three, three more are added,
    // giving five.
    EXPECT_EQ(StrEllipsis(u".."), u".....");
    EXPECT_TRUE(StrEndsWithEllipsis(u"..."));
    EXPECT_FALSE(StrEndsWithEllipsis(u".."));
    EXPECT_EQ(StrCountChar(u'a', u"banana"), 3);
    constexpr TCharSet digits("0123456789");
    EXPECT_TRUE(StrCharInSet(u'5', digits));
    EXPECT_FALSE(StrCharInSet(u'a', digits));
    EXPECT_FALSE(StrCharInSet(u'\u0135', digits));  // 0x135 would alias '5' without the range check
}

TEST(UtilString, NameValueLines) {
    // The name is taken before the first equals sign, upper-cased and stripped of blanks and
    // hyphens, so differently spelled keys meet in one form.
    EXPECT_EQ(StrKeyName(u"Max-Records = 5"), u"MAXRECORDS");
    EXPECT_EQ(StrKeyName(u"dim"), u"DIM");
    EXPECT_EQ(StrValuePart(u"a=b=c"), u"b=c");
    EXPECT_EQ(StrValuePart(u"abc"), u"");
    EXPECT_EQ(StrReplaceName(u"a=b=c", u"X"), u"X=b=c");
    // Without an equals sign the whole text counts as the name, so nothing of it remains.
    EXPECT_EQ(StrReplaceName(u"abc", u"X"), u"X=");
}

TEST(UtilString, BooleanWords) {
    const struct {
        const char16_t* Text;
        bool IsWord;
        bool Value;
    } cases[] = {
        {u" yes ", true, true}, {u"T", true, true},    {u"on", true, true},     {u"1", true, true},
        {u"Y", true, true},     {u"TRUE", true, true}, {u"false", true, false}, {u"f", true, false},
        {u"No", true, false},   {u"n", true, false},   {u"OFF", true, false},   {u"0", true, false},
        {u"2", false, false},   {u"", false, false},   {u"yess", false, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the call must write it. For a text that
        // is no boolean word this means it must be set to false.
        bool b = !c.Value;
        EXPECT_EQ(StrTryBoolean(c.Text, b), c.IsWord) << StrToUtf8(c.Text);
        EXPECT_EQ(b, c.Value) << StrToUtf8(c.Text);
        EXPECT_EQ(StrIsBoolean(c.Text), c.IsWord);
    }
    EXPECT_TRUE(StrToBooleanDef(u"maybe", true));
    EXPECT_FALSE(StrToBooleanDef(u"no", true));
    EXPECT_EQ(StrBooleanUpper(u"y"), u"TRUE");
    EXPECT_EQ(StrBooleanUpper(u"maybe"), u"FALSE");
    EXPECT_EQ(StrBool(true), u"True");
}

TEST(UtilString, StrictNumbers) {
    const struct {
        const char16_t* Text;
        bool Ok;
        double Value;
    } numbers[] = {
        {u"1.5", true, 1.5},
        {u"1,5", false, 0},
        {u" -2e3 ", true, -2000},
        {u".5", true, 0.5},
        {u"5.", true, 5},
        {u"+7", true, 7},
        {u"1,000", false, 0},
        {u"", false, 0},
        {u"1e", false, 0},
        {u"abc", false, 0},
        {u"1.2.3", false, 0},
        {u"1E400", false, 0},
        {u"1.5x", false, 0},
        {u"-", false, 0},
        {u"NAN", false, 0},
        {u"1.5E-2", true, 0.015},
        {u"1E-6", true, 1e-6},
        {u"-1.7976931348623157E308", true, -1.7976931348623157e308},
        {u"1.7976931348623159E308", false, 0},
        {u"0.30000000000000004", true, 0.30000000000000004},
        {u"4.9406564584124654E-324", true, 4.9406564584124654e-324},
        {u"inf", false, 0},
        {u"-INF", false, 0},
        {u"Infinity", false, 0},
    };
    for (const auto& c : numbers) {
        // A refused text must set the value to 0, so 99 would show that it was left alone.
        double v = 99;
        EXPECT_EQ(StrTryNumber(c.Text, v), c.Ok) << StrToUtf8(c.Text);
        EXPECT_EQ(v, c.Value) << StrToUtf8(c.Text);
        EXPECT_EQ(StrIsNumber(c.Text), c.Ok);
    }
    // Texts no Double holds finite, told apart from texts that are no number at all; a value too
    // small for any Double but 0 is no number either.
    for (const char16_t* text : {u"NAN", u"nan", u"-nan", u"INF", u"inf", u"+Inf", u"-INF", u"Infinity", u" 1E400 ",
                                 u"-1e400", u"1.7976931348623159E308", u"0.001e312", u"1e99999999999999999999"})
        EXPECT_TRUE(StrIsNotFinite(text)) << StrToUtf8(text);
    // Digits and exponent are weighed together: 0.001e311 is 1E308 and still fits, while 0.001e312
    // above is 1E309 and does not.
    for (const char16_t* text :
         {u"abc", u"1E-400", u"", u"1.5", u"1E308", u"0.001e311", u"INFx", u"NANA", u"--INF", u"1e", u"1,5E400"})
        EXPECT_FALSE(StrIsNotFinite(text)) << StrToUtf8(text);
    const struct {
        const char16_t* Text;
        bool Ok;
        int32_t Value;
    } integers[] = {
        {u"42", true, 42},         {u"-2147483648", true, INT32_MIN},
        {u"2147483648", false, 0}, {u" 7", true, 7},
        {u"7 ", false, 0},         {u"$FF", true, 255},
        {u"0x10", true, 16},       {u"1.0", false, 0},
        {u"", false, 0},           {u"99999999999", false, 0},
        {u"-", false, 0},
    };
    for (const auto& c : integers) {
        int32_t v = 99;
        EXPECT_EQ(StrTryInteger(c.Text, v), c.Ok) << StrToUtf8(c.Text);
        // After a refusal the value is not checked, so callers should not rely on it. Blanks are
        // accepted in front of an integer but not behind it.
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << StrToUtf8(c.Text);
        }
        EXPECT_EQ(StrIsInteger(c.Text), c.Ok);
    }
}

TEST(UtilString, TextHash) {
    EXPECT_EQ(StrHash(u""), 5381);
    // The hash starts at 5381 and for each unit is multiplied by 33 before the unit is added.
    EXPECT_EQ(StrHash(u"a"), 5381 * 33 + 97);
    // The hash of "Revenue" is 2685447135, above 2^31: its text is the signed 32-bit value.
    EXPECT_EQ(StrHash(u"Revenue"), static_cast<int32_t>(2685447135u));
    EXPECT_EQ(StrHashText(u"Revenue"), u"-1609520161");
    EXPECT_EQ(StrHashBucket(u"anything", 1), 0u);
    // The bucket comes from the unsigned hash: 2685447135 modulo 1000 is 135. The signed value
    // would leave -161, which is no index.
    EXPECT_EQ(StrHashBucket(u"Revenue", 1000), 135u);
}

TEST(UtilString, GuidsAreRandomAndWellFormed) {
    const TString text = NewGuidText();
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(text[0], u'{');
    EXPECT_EQ(text[37], u'}');
    // The brace takes position 0, so the hyphens after groups of 8, 4, 4 and 4 digits stand at 9,
    // 14, 19 and 24.
    for (size_t pos : {9u, 14u, 19u, 24u}) EXPECT_EQ(text[pos], u'-');
    std::set<TString> ids;
    for (int i = 0; i < 100; ++i) {
        TString id = NewGuidId();
        ASSERT_EQ(id.size(), 32u);
        for (char16_t c : id) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        ids.insert(id);
        TString numeric = NewNumericId();
        ASSERT_EQ(numeric.size(), 32u);
        for (char16_t c : numeric) EXPECT_TRUE(c >= '0' && c <= '9');
    }
    EXPECT_EQ(ids.size(), 100u);
}

TEST(UtilString, Splitting) {
    TStringList list{u"old"};
    // The three flags stand for trimming the parts, removing control characters and leaving out
    // empty parts. Even with all of them off, the empty part after a final separator is dropped,
    // while empty parts in front or in the middle are kept.
    StrSplitEx(u"a,b,", list, u",", false, false, false);
    EXPECT_EQ(list, (TStringList{u"a", u"b"}));
    StrSplitEx(u"a,,b", list, u",", false, false, false);
    EXPECT_EQ(list, (TStringList{u"a", u"", u"b"}));
    StrSplitEx(u"a,,b", list, u",", false, false, true);
    EXPECT_EQ(list, (TStringList{u"a", u"b"}));
    StrSplitEx(u",a", list, u",", false, false, false);
    EXPECT_EQ(list, (TStringList{u"", u"a"}));
    StrSplitEx(u" a\t; b ", list, u";", true, false, false);
    EXPECT_EQ(list, (TStringList{u"a", u"b"}));
    StrSplitEx(u"a\x01x", list, u";", false, true, false);
    EXPECT_EQ(list, (TStringList{u"ax"}));
    // Separators match ignoring case and may be longer than one character.
    StrSplitEx(u"1and2AND3", list, u"AND", false, false, false);
    EXPECT_EQ(list, (TStringList{u"1", u"2", u"3"}));
    StrSplitEx(u"", list, u",", false, false, false);
    EXPECT_TRUE(list.empty());
    // An empty separator gives no parts at all, not the whole text as one part.
    StrSplitEx(u"abc", list, u"", false, false, false);
    EXPECT_TRUE(list.empty());
    // Plain splitting keeps quotes.
    StrSplit(u"\"x;y\";z", list, u";", false);
    EXPECT_EQ(list, (TStringList{u"\"x", u"y\"", u"z"}));
    StrSplitTab(u"a\t\tb", list);
    EXPECT_EQ(list, (TStringList{u"a", u"", u"b"}));
}

TEST(UtilString, LineSplitting) {
    // A break ends a line instead of separating two, so "a\n" is one line and "\r\r" is two empty
    // ones, while \r\n counts as one break.
    struct TCase {
        const char16_t* Text;
        TStringList Lines;
    } const cases[] = {
        {u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
        {u"a\n", {u"a"}},
        {u"\n\r\n", {u"", u""}},
        {u"\r\r", {u"", u""}},
        {u"", {}},
        {u" a \n\tb", {u" a ", u"\tb"}},
    };
    for (const TCase& c : cases) {
        TStringList lines = {u"left over"};
        StrSplitLines(c.Text, lines);
        EXPECT_EQ(lines, c.Lines) << StrToUtf8(c.Text);
    }
}

TEST(UtilString, QuotedSplitting) {
    TStringList list;
    StrSplitQuoted(u"\"x;y\";z", list, u";", false, false, false);
    EXPECT_EQ(list, (TStringList{u"x;y", u"z"}));
    StrSplitQuoted(u"\"say \"\"hi\"\"\";2", list, u";", false, false, false);
    EXPECT_EQ(list, (TStringList{u"say \"hi\"", u"2"}));
    // With trimming on, blanks go both outside the quotes and inside them.
    StrSplitQuoted(u" \" a \" ;b", list, u";", true, false, false);
    EXPECT_EQ(list, (TStringList{u"a", u"b"}));
}

TEST(UtilString, JoiningAndLists) {
    const TStringList lines{u" a ", u"", u"b\x01"};
    EXPECT_EQ(StrJoin(lines, u",", false, false, false), u" a ,,b\x01");
    // The flags follow the order of StrSplitEx: the first text is trimmed, the second is left out
    // as empty, and the third loses its control character.
    EXPECT_EQ(StrJoin(lines, u",", true, true, true), u"a,b");
    EXPECT_EQ(StrJoin({}, u",", false, false, false), u"");
    TStringList target{u"1", u"4"};
    StrInsertLines(target, 1, {u"2", u"3"});
    EXPECT_EQ(target, (TStringList{u"1", u"2", u"3", u"4"}));
    StrAssignText(target, {u"x"});
    EXPECT_EQ(target, (TStringList{u"x"}));
}

TEST(UtilString, RegexGroups) {
    TStringList groups{u"stale"};
    EXPECT_TRUE(StrRegexGroups(u"order 42-7", u"(\\d+)-(\\d+)", u"", groups));
    // The first entry is the whole match, the captured groups follow. A failed match or an invalid
    // pattern returns false and clears the list.
    EXPECT_EQ(groups, (TStringList{u"42-7", u"42", u"7"}));
    EXPECT_TRUE(StrRegexGroups(u"hello", u"HEL+O", u"caseless", groups));
    EXPECT_EQ(groups, (TStringList{u"hello"}));
    EXPECT_FALSE(StrRegexGroups(u"hello", u"HEL+O", u"MultiLine", groups));
    EXPECT_TRUE(groups.empty());
    EXPECT_FALSE(StrRegexGroups(u"abc", u"(unclosed", u"", groups));
    EXPECT_TRUE(groups.empty());
    // The blank option set includes Extended, so blanks in the pattern are ignored.
    EXPECT_TRUE(StrRegexGroups(u"ab", u"a b", u" ", groups));
    // Unmatched optional groups still take their place.
    EXPECT_TRUE(StrRegexGroups(u"b", u"(a)?(b)", u"", groups));
    EXPECT_EQ(groups, (TStringList{u"b", u"", u"b"}));
    // Matching works on UTF-16 units of text outside the basic plane.
    EXPECT_TRUE(StrRegexGroups(u"x\U0001F600y", u"x(..)y", u"", groups));
    EXPECT_EQ(groups[1], u"\U0001F600");
}

// A pattern that backtracks without end gives up after a bounded number of steps and finds
// nothing; a long subject that a pattern only has to walk is still matched.
TEST(UtilString, RegexLimits) {
    TStrRegex runaway;
    // The classic runaway: 29 letters a can be divided among the nested repeats in 2^28 ways, and
    // the final b makes each of them fail.
    ASSERT_TRUE(runaway.Compile(u"(a+)+$", u""));
    const TString subject = TString(29, u'a') + u"b";
    TString group = u"stale";
    const auto start = std::chrono::steady_clock::now();
    // Without limits of its own each of these runs to the engine's default limit, a tenth of a
    // second or more.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(runaway.Group(subject, 1, group));
    // The bound is for all 50 runs together, about 40 milliseconds each, well under the tenth of a
    // second named above.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(group.empty());

    TString walked;
    for (int i = 0; i < 100000; ++i) walked += i % 2 ? u'a' : u'b';
    walked += u'c';
    TStringList groups;
    // The counterpart to the runaway: limits set too low would make these fail on 100001 units,
    // though each pattern finds its match in one pass over the text.
    for (const char16_t* pattern : {u"(?:a|b)*c", u"^(.*?)c", u"(a|b)*c$"}) {
        EXPECT_TRUE(StrRegexGroups(walked, pattern, u"", groups)) << StrToUtf8(pattern);
        EXPECT_EQ(groups.front().size(), walked.size()) << StrToUtf8(pattern);
    }
}

TEST(UtilString, HtmlCharacterReferences) {
    EXPECT_EQ(HtmlDecode(u"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;&nbsp;"), u"a & b <c> \"d\" 'e'\u00A0");
    EXPECT_EQ(HtmlDecode(u"&#65;&#x42;&#X43;&#128512;"), u"ABC\U0001F600");
    // What cannot be decoded stays as written. 55296 is 0xD800, a surrogate, which is not a
    // character by itself; 128512 above is valid and becomes a pair of units.
    EXPECT_EQ(HtmlDecode(u"&unknown; & &#xZZ; &#55296; &#;"), u"&unknown; & &#xZZ; &#55296; &#;");
    EXPECT_EQ(HtmlDecode(u"&amp"), u"&amp");
}

}  // namespace
}  // namespace molvex
