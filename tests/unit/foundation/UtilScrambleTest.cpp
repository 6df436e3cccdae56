#include <gtest/gtest.h>

#include <set>

#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

TString LongText(size_t length) {
    TString text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'!' + i % 90);
    return text;
}

// Every unit of a scrambled text must survive a line of a UTF-8 text file.
void ExpectStorable(const TString& scrambled) {
    for (size_t i = 0; i < scrambled.size(); ++i) {
        const char16_t ch = scrambled[i];
        EXPECT_GE(ch, 0x0400) << "position " << i + 1;
        EXPECT_FALSE(ch >= 0xD800 && ch <= 0xDFFF) << "position " << i + 1;
        EXPECT_FALSE(ch == 0x2028 || ch == 0x2029) << "position " << i + 1;
    }
}

TEST(UtilScrambleTest, RoundTrips) {
    const TString texts[] = {
        u"",
        u"a",
        u"abc",
        u"Secret password 123!",
        u"Пароль пароль",
        u"口令 \U0001F511 émigré",
        u"line\r\nbreak\ttab",
        LongText(500),  // 668 Base64 characters: crosses positions 200, 400 and 600
    };
    for (const TString& text : texts) {
        const TString scrambled = ScrambleString(text);
        EXPECT_EQ(UnscrambleString(scrambled), text) << StrToUtf8(text);
        // The scrambled text is kept in a UTF-8 file.
        EXPECT_EQ(Utf8ToStr(StrToUtf8(scrambled)), scrambled) << StrToUtf8(text);
        EXPECT_EQ(UnscrambleString(Utf8ToStr(StrToUtf8(scrambled))), text) << StrToUtf8(text);
        ExpectStorable(scrambled);
    }
}

TEST(UtilScrambleTest, OneUnitPerBase64Character) {
    EXPECT_EQ(ScrambleString(u""), u"");
    EXPECT_EQ(ScrambleString(u"abc").size(), 4u);  // "YWJj"
    EXPECT_EQ(ScrambleString(u"ab").size(), 4u);   // "YWI="
    EXPECT_EQ(ScrambleString(u"é").size(), 4u);    // two UTF-8 bytes: "w6k="
    EXPECT_EQ(ScrambleString(LongText(500)).size(), 668u);

    const TString scrambled = ScrambleString(u"abc");
    EXPECT_NE(scrambled, u"YWJj");
    for (size_t i = 0; i < scrambled.size(); ++i) EXPECT_NE(scrambled[i], u"YWJj"[i]);
}

TEST(UtilScrambleTest, UnscrambleOfGarbageGivesEmpty) {
    const TString garbage[] = {
        u"abc",                 // plain text: units below 128 are not key words
        u"\u0400\u0401\u0402",  // not a whole Base64 quantum
        TString(1, u'\0'),
        u"\uFFFF\uFFFF\uFFFF\uFFFF",
        ScrambleString(u"abc").substr(1),
    };
    for (const TString& text : garbage) EXPECT_EQ(UnscrambleString(text), u"") << StrToUtf8(text);
}

// Scrambles a Base64 text of four characters by hand, with the key words of positions 1 to 4
// read back from a text whose Base64 form is known ("abc" is "YWJj").
TString ScrambleQuantum(const char16_t* base64) {
    const TString known = ScrambleString(u"abc");
    TString result(4, u'\0');
    for (size_t i = 0; i < 4; ++i) result[i] = static_cast<char16_t>(base64[i] ^ known[i] ^ u"YWJj"[i]);
    return result;
}

TEST(UtilScrambleTest, UnscrambleDecodesBase64Strictly) {
    EXPECT_EQ(UnscrambleString(ScrambleQuantum(u"QQ==")), u"A");
    EXPECT_EQ(UnscrambleString(ScrambleQuantum(u"QUI=")), u"AB");
    // The lone byte 0xFF is no UTF-8.
    EXPECT_EQ(UnscrambleString(ScrambleQuantum(u"/w==")), u"\uFFFD");
    // "=" only at the end, at most two, and only characters of the standard alphabet.
    for (const char16_t* bad : {u"Q=Q=", u"Q===", u"====", u"QQ-=", u"QQ Q", u"QQ_="}) {
        EXPECT_EQ(UnscrambleString(ScrambleQuantum(bad)), u"") << StrToUtf8(bad);
    }
}

TEST(UtilScrambleTest, LongTokensAreNewHexText) {
    std::set<TString> seen;
    for (int i = 0; i < 3; ++i) {
        const TString token = NewLongToken();
        ASSERT_EQ(token.size(), 64u);
        for (char16_t ch : token)
            EXPECT_TRUE((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')) << StrToUtf8(token);
        EXPECT_TRUE(seen.insert(token).second);
    }
}

}  // namespace
}  // namespace molvex
