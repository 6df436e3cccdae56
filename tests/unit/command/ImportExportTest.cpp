/*
 * Runs tables of option words through the parsers that serve import and export: columns, codings,
 * separators, rounding and kinds. Each parser gets the output lines of a command and a text, and
 * returns whether it accepts the text. An accepted text leaves the output empty; a refused one
 * leaves two lines, the error and the option with its value. Where a parser also fills an
 * argument, the tests start it from a value that differs from the expected one, so that a missing
 * write shows up.
 */
#include <gtest/gtest.h>

#include <optional>

#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

// A command that only carries output lines.
class TOptionCommand : public TDataCommand {
public:
    TOptionCommand() : TDataCommand(nullptr) {}
    TString Name() const override { return u"Test Options"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

TEST(ImportExportTest, ColumnWordsNeedTheirFlagsAndColumnsTheirRange) {
    // Each special word depends on its own flag: ITEM is refused while the other three flags are
    // set, and AllowItem opens both ITEM and SUM with their one-letter forms. Plain columns need
    // no flag. They are typed from 1 and returned from 0, so COLUMN12 gives 11, and COLUMN1000000
    // is the last one accepted.
    struct TCase {
        TStringView Text;
        bool AllowItem, AllowSerial, AllowUid, AllowFixed;
        int32_t Column;  // -1: refused with Column=<text>
    };
    const TCase cases[] = {
        {u"COLUMN1", false, false, false, false, 0},
        {u"column12", false, false, false, false, 11},
        {u"COLUMN1000000", false, false, false, false, 999999},
        {u"COLUMN1000001", false, false, false, false, -1},
        {u"COLUMN0", false, false, false, false, -1},
        {u"COLUMN-1", false, false, false, false, -1},
        {u"COLUMN", false, false, false, false, -1},
        {u"COLUMNX", false, false, false, false, -1},
        {u"COLUMN1X", false, false, false, false, -1},
        {u"COLUMN99999999999", false, false, false, false, -1},
        {u"ITEM", true, false, false, false, kColumnItem},
        {u"i", true, false, false, false, kColumnItem},
        {u"Sum", true, false, false, false, kColumnSum},
        {u"S", true, false, false, false, kColumnSum},
        {u"ITEM", false, true, true, true, -1},
        {u"SUM", false, true, true, true, -1},
        {u"SERIALNUMBER", false, true, false, false, kColumnSerial},
        {u"serial", false, true, false, false, kColumnSerial},
        {u"SERIAL", true, false, true, true, -1},
        {u"uid", false, false, true, false, kColumnUid},
        {u"UID", true, true, false, true, -1},
        {u"FIXED", false, false, false, true, kColumnFixed},
        {u"FIXED", true, true, true, false, -1},
        {u" ITEM", true, true, true, true, -1},
        {u"", true, true, true, true, -1},
        {u"NAME", true, true, true, true, -1},
    };
    for (const TCase& c : cases) {
        // A new command for each case starts with an empty output, so lines of an earlier refusal
        // cannot reach the comparison.
        TOptionCommand command;
        // A start value that no case expects shows that a refusal, too, writes the argument,
        // setting it to -1.
        int32_t column = 123;
        const bool result =
            ParseColumn(command.Output(), c.Text, c.AllowItem, c.AllowSerial, c.AllowUid, c.AllowFixed, column);
        // The sign of the expected column also decides whether the word should be accepted. This
        // works as long as the constants for the special columns are not negative.
        EXPECT_EQ(result, c.Column >= 0) << StrToUtf8(c.Text);
        EXPECT_EQ(column, c.Column) << StrToUtf8(c.Text);
        // The text is repeated unchanged, so the leading blank of the refused ITEM must appear in
        // the message.
        const TStringList refused{u"Error: Invalid column.", u"Column=" + TString(c.Text)};
        EXPECT_EQ(command.Output().Lines(), c.Column >= 0 ? TStringList() : refused) << StrToUtf8(c.Text);
    }
}

TEST(ImportExportTest, CodingWords) {
    using E = TTextEncoding;
    // Several spellings lead to one coding: UNICODE, UTF16 and UTF-16 all mean the little-endian
    // form, and big-endian has a word of its own.
    struct TCase {
        TStringView Text;
        std::optional<E> Coding;
    };
    const TCase cases[] = {
        {u"ANSI", E::teAnsi},       {u"ASCII", E::teAscii},   {u"BIGENDIANUNICODE", E::teUtf16BE},
        {u"UNICODE", E::teUtf16LE}, {u"UTF16", E::teUtf16LE}, {u"UTF-16", E::teUtf16LE},
        {u"UTF7", E::teUtf7},       {u"UTF-7", E::teUtf7},    {u"UTF8", E::teUtf8},
        {u"UTF-8", E::teUtf8},
    };
    for (const TCase& c : cases) {
        TOptionCommand command;
        std::optional<E> coding;
        EXPECT_TRUE(ParseCoding(command.Output(), c.Text, coding)) << StrToUtf8(c.Text);
        EXPECT_EQ(coding, c.Coding) << StrToUtf8(c.Text);
        EXPECT_TRUE(command.Output().Empty());
    }

    TOptionCommand command;
    // Starts with a coding set, because AUTOMATIC is accepted by clearing the value; an argument
    // that was empty from the start would prove nothing.
    std::optional<E> coding = E::teUtf8;
    EXPECT_TRUE(ParseCoding(command.Output(), u"AUTOMATIC", coding));
    EXPECT_EQ(coding, std::nullopt);

    // The commands upper-case the value; the words themselves are exact.
    for (TStringView text : {u"UTF32", u"utf8", u" UTF8", u"", u"AUTO"}) {
        TOptionCommand refused;
        EXPECT_FALSE(ParseCoding(refused.Output(), text, coding)) << StrToUtf8(text);
        EXPECT_EQ(refused.Output().Lines(), (TStringList{u"Error: Invalid coding.", u"Coding=" + TString(text)}));
    }
}

using TSeparatorParser = bool (*)(THttpCommandStrings&, TStringView, char16_t&);

TEST(ImportExportTest, SeparatorWords) {
    struct TCase {
        TSeparatorParser Parser;
        TStringView Name;
        TStringView Text;
        char16_t Separator;  // u'\xFFFF': refused
    };
    // U+FFFF is not a character, so it cannot be confused with a real result. Zero would not do as
    // the mark, since the thousand separator returns it for NONE.
    constexpr char16_t kRefused = u'\xFFFF';
    // Most separators are accepted as a word or as the character itself, but the exceptions
    // matter. A real tab is refused and must be written as TAB or TABULATOR, the replace separator
    // takes EQUAL but not the sign, and a space is written as SPACE or an underscore. An empty
    // text is accepted just for the thousand separator, where it means none. Words must be in
    // upper case, so comma is refused.
    const TCase cases[] = {
        {ParseDecimalSeparator, u"DecimalSeparator", u"COMMA", u','},
        {ParseDecimalSeparator, u"DecimalSeparator", u",", u','},
        {ParseDecimalSeparator, u"DecimalSeparator", u"POINT", u'.'},
        {ParseDecimalSeparator, u"DecimalSeparator", u".", u'.'},
        {ParseDecimalSeparator, u"DecimalSeparator", u"", kRefused},
        {ParseDecimalSeparator, u"DecimalSeparator", u"SPACE", kRefused},
        {ParseDecimalSeparator, u"DecimalSeparator", u"comma", kRefused},

        {ParseFieldSeparator, u"FieldSeparator", u"CIRCUMFLEX", u'^'},
        {ParseFieldSeparator, u"FieldSeparator", u"^", u'^'},
        {ParseFieldSeparator, u"FieldSeparator", u"COMMA", u','},
        {ParseFieldSeparator, u"FieldSeparator", u",", u','},
        {ParseFieldSeparator, u"FieldSeparator", u"SEMICOLON", u';'},
        {ParseFieldSeparator, u"FieldSeparator", u";", u';'},
        {ParseFieldSeparator, u"FieldSeparator", u"TABULATOR", u'\t'},
        {ParseFieldSeparator, u"FieldSeparator", u"TAB", u'\t'},
        {ParseFieldSeparator, u"FieldSeparator", u"VERTICALLINE", u'|'},
        {ParseFieldSeparator, u"FieldSeparator", u"|", u'|'},
        {ParseFieldSeparator, u"FieldSeparator", u"\t", kRefused},
        {ParseFieldSeparator, u"FieldSeparator", u"EQUAL", kRefused},
        {ParseFieldSeparator, u"FieldSeparator", u".", kRefused},
        {ParseFieldSeparator, u"FieldSeparator", u"", kRefused},

        {ParseReplaceSeparator, u"ReplaceSeparator", u"EQUAL", u'='},
        {ParseReplaceSeparator, u"ReplaceSeparator", u"=", kRefused},
        {ParseReplaceSeparator, u"ReplaceSeparator", u"TAB", u'\t'},
        {ParseReplaceSeparator, u"ReplaceSeparator", u"^", u'^'},
        {ParseReplaceSeparator, u"ReplaceSeparator", u"|", u'|'},
        {ParseReplaceSeparator, u"ReplaceSeparator", u"", kRefused},

        {ParseThousandSeparator, u"ThousandSeparator", u"APOSTROPHE", u'\''},
        {ParseThousandSeparator, u"ThousandSeparator", u"'", u'\''},
        {ParseThousandSeparator, u"ThousandSeparator", u"COMMA", u','},
        {ParseThousandSeparator, u"ThousandSeparator", u",", u','},
        {ParseThousandSeparator, u"ThousandSeparator", u"NONE", u'\0'},
        {ParseThousandSeparator, u"ThousandSeparator", u"", u'\0'},
        {ParseThousandSeparator, u"ThousandSeparator", u"POINT", u'.'},
        {ParseThousandSeparator, u"ThousandSeparator", u".", u'.'},
        {ParseThousandSeparator, u"ThousandSeparator", u"SPACE", u' '},
        {ParseThousandSeparator, u"ThousandSeparator", u"_", u' '},
        {ParseThousandSeparator, u"ThousandSeparator", u" ", kRefused},
        {ParseThousandSeparator, u"ThousandSeparator", u"TAB", kRefused},
    };
    for (const TCase& c : cases) {
        TOptionCommand command;
        // No case expects a question mark, so a parser that returns true without setting the
        // separator fails the comparison.
        char16_t separator = u'?';
        const bool refused = c.Separator == kRefused;
        EXPECT_EQ(c.Parser(command.Output(), c.Text, separator), !refused)
            << StrToUtf8(c.Name) << " " << StrToUtf8(c.Text);
        // After a refusal the separator itself is not checked, so these tests promise nothing
        // about its value.
        if (refused) {
            EXPECT_EQ(command.Output().Lines(),
                      (TStringList{u"Error: Invalid separator.", TString(c.Name) + u"=" + TString(c.Text)}))
                << StrToUtf8(c.Text);
        } else {
            EXPECT_EQ(separator, c.Separator) << StrToUtf8(c.Name) << " " << StrToUtf8(c.Text);
            EXPECT_TRUE(command.Output().Empty());
        }
    }
}

TEST(ImportExportTest, RoundLiesFromMinusOneToEight) {
    struct TCase {
        TStringView Text;
        bool Result;
        int32_t Round;  // the value read, also when refused
    };
    // The range is checked on the number read from the text, and a text that is no number reads as
    // 0. That is why x and the empty text are accepted as 0, while 9 and -2 fall just outside the
    // range.
    const TCase cases[] = {
        {u"-1", true, -1}, {u"8", true, 8},  {u"0", true, 0},    {u"3", true, 3},      {u"x", true, 0},
        {u"", true, 0},    {u"9", false, 9}, {u"-2", false, -2}, {u"100", false, 100},
    };
    for (const TCase& c : cases) {
        TOptionCommand command;
        int32_t round = 42;
        EXPECT_EQ(ParseRound(command.Output(), c.Text, round), c.Result) << StrToUtf8(c.Text);
        if (c.Result) {
            EXPECT_EQ(round, c.Round) << StrToUtf8(c.Text);
            EXPECT_TRUE(command.Output().Empty());
        } else {
            // Unlike the other parsers here, the message shows the number that was read and not
            // the text that was typed.
            EXPECT_EQ(command.Output().Lines(), (TStringList{u"Error: Invalid round.", u"Round=" + IntToStr(c.Round)}));
        }
    }
}

TEST(ImportExportTest, KindsAreTheItemOrTheSumWord) {
    using TKindParser = bool (*)(THttpCommandStrings&, TStringView, TStringView, TStringView);
    // The three parsers share one signature, so the same loops can run them. They have no output
    // argument: the result says that the text is one of the two words, but not which one.
    struct TCase {
        TKindParser Parser;
        TStringView Message;
        TStringView Name;
    };
    // The subtable parser uses the message of the tree kind; just the second line tells the two
    // apart.
    const TCase cases[] = {
        {ParseFormulaKind, u"Error: Invalid formula kind.", u"FormulaKind"},
        {ParseTreeKind, u"Error: Invalid tree kind.", u"TreeKind"},
        {ParseSubtableKind, u"Error: Invalid tree kind.", u"SubtableKind"},
    };
    for (const TCase& c : cases) {
        // The two words are passed in by the caller, and the text is compared with them ignoring
        // case and outer blanks, so sum with blanks around it matches Sum.
        for (TStringView text : {u"Item", u"ITEM", u" sum ", u"Sum"}) {
            TOptionCommand command;
            EXPECT_TRUE(c.Parser(command.Output(), u"Item", u"Sum", text)) << StrToUtf8(c.Name) << StrToUtf8(text);
            EXPECT_TRUE(command.Output().Empty());
        }
        // The whole word is needed: the short form I, which the column parser accepts, is refused
        // here, and so are a longer word and an empty text.
        for (TStringView text : {u"", u"Items", u"I"}) {
            TOptionCommand command;
            EXPECT_FALSE(c.Parser(command.Output(), u"Item", u"Sum", text)) << StrToUtf8(c.Name) << StrToUtf8(text);
            EXPECT_EQ(command.Output().Lines(),
                      (TStringList{TString(c.Message), TString(c.Name) + u"=" + TString(text)}));
        }
    }
}

}  // namespace
}  // namespace molvex
