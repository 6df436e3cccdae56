// The row reading that the text imports of dimensions and trees share.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilString.h"
#include "model/dimensions/UtilModelText.h"

namespace molvex {
namespace {

// What ImportTextRows hands on: each row with the line number it stood at when imported, and the
// rows shown to the prefetch, which must come before their import.
struct TRowLog {
    std::vector<std::string> Imported;
    std::vector<std::string> Shown;
    bool Result = false;
    int64_t Errors = 0;
};

TRowLog ReadRows(int lines, int32_t headers, int32_t maxRecords, bool ignoreErrors, int failEvery) {
    TRowLog log;
    int next = 0;
    int64_t lineCount = 0;
    log.Result = ImportTextRows(
        headers, maxRecords, ignoreErrors, lineCount, log.Errors,
        [&](TString& line) {
            if (next == lines) return false;
            line = u"r" + IntToStr(++next);
            return true;
        },
        [&](const TString& line) {
            const std::string row = StrToUtf8(line);
            EXPECT_NE(std::find(log.Shown.begin(), log.Shown.end(), row), log.Shown.end()) << row;
            log.Imported.push_back(row + "@" + std::to_string(lineCount));
            return failEvery == 0 || std::stoi(row.substr(1)) % failEvery != 0;
        },
        [&](const TStringList& rows, size_t count) {
            for (size_t i = 0; i < count; ++i) log.Shown.push_back(StrToUtf8(rows[i]));
        });
    return log;
}

TEST(ModelText, RowsAreReadInBatchesButImportedOneByOneWithTheirLineNumbers) {
    // Headers and records that end inside a later batch.
    TRowLog log = ReadRows(200, 40, 30, false, 0);
    ASSERT_TRUE(log.Result);
    ASSERT_EQ(log.Imported.size(), 30u);
    EXPECT_EQ(log.Imported.front(), "r41@41");
    EXPECT_EQ(log.Imported.back(), "r70@70");
    EXPECT_EQ(log.Shown.size(), 30u);  // headers and the lines past the last record are not shown

    // A refused row ends the reading at its own line, though later ones were read already.
    log = ReadRows(100, 0, 0, false, 45);
    EXPECT_FALSE(log.Result);
    EXPECT_EQ(log.Errors, 1);
    EXPECT_EQ(log.Imported.back(), "r45@45");
    EXPECT_EQ(log.Imported.size(), 45u);

    // With ignoreErrors every row is taken and the refused ones counted.
    log = ReadRows(100, 1, 0, true, 10);
    EXPECT_TRUE(log.Result);
    EXPECT_EQ(log.Errors, 10);  // r10, r20 up to r100
    EXPECT_EQ(log.Imported.size(), 99u);
    EXPECT_EQ(log.Imported[31], "r33@33");

    log = ReadRows(0, 0, 0, false, 0);
    EXPECT_TRUE(log.Result);
    EXPECT_TRUE(log.Imported.empty());
}

// The plain form of the exports is read without ParseAttributes, with ParseAttributes' results:
// the same attributes or the same error, for every text, plain or not.
TEST(ModelText, FieldAttributesReadAsParseAttributesReadsThem) {
    const char16_t* texts[] = {
        u"",
        u"[Size].[S],[Weight].[12]",
        u"[ Size ].[ S ],[Size].[s]",  // trimmed; the second pair is the first ignoring case
        u"[Size].[],[Color].[Red]",    // an empty value is no attribute
        u"[a,b].[c.d]",                // separators inside brackets
        u"[...].[x]",                  // a name of points
        u"[ ].[x]",                    // an empty name
        u"[..].[..]",                  // blanks and points alone
        u"[a].[b],",                   // a trailing comma
        u"[a].[b], [c].[d]",           // a blank after the comma
        u"[a]].[b]",
        u"[a].[b=c]",
        u"[a=b].[c]",
        u"[a].[b\tc]",
        u"a.b",
        u"[a].b",
        u"[a]",
        u"[a].[b].[c]",
        u"[\u00E9t\u00E9].[\u00E9]",
        u"   ",
    };
    for (const bool adjust : {true, false}) {
        for (const char16_t* text : texts) {
            TInternalDataCommand readCommand(u"x", u"x"), parseCommand(u"x", u"x");
            TAttributeArray read{{u"Old", u"1"}}, parsed;
            const bool readOk = ReadFieldAttributes(readCommand, text, adjust, read);
            const bool parseOk = ParseAttributes(parseCommand.Output(), text, adjust, parsed);
            EXPECT_EQ(readOk, parseOk) << StrToUtf8(text);
            EXPECT_EQ(AttributeArrayToText(read), AttributeArrayToText(parsed)) << StrToUtf8(text);
            EXPECT_EQ(readCommand.Output().Lines(), parseCommand.Output().Lines()) << StrToUtf8(text);
        }
    }
}

TEST(ModelText, LinesSplitIntoTrimmedFieldsWithoutControlCharacters) {
    TStringList fields{u"stale", u"stale", u"stale", u"stale", u"stale"};
    SplitTextLine(
        u" a \t\tb\x01"
        u"c\t \x02 d \x03",
        u'\t', false, 5, fields);
    EXPECT_EQ(fields, (TStringList{u"a", u"", u"bc", u"d", u""}));

    // The views give the first fields of the same, whatever was split before; quoted or not.
    std::vector<TStringView> views{u"stale"};
    TStringList buffers;
    const struct {
        const char16_t* Line;
        bool Quoted;
        size_t Count;
    } cases[] = {
        {u" a \t\tb\x01"
         u"c\t \x02 d \x03",
         false, 5},
        {u"x\t\x01\ty\tz\tw", false, 3},
        {u"[P1]\t[Product 1]", false, 12},
        {u"", false, 2},
        {u"x\t\"y\tz\"\t\"q\"\"\"\t", true, 4},
    };
    for (const auto& c : cases) {
        TStringList expected;
        SplitTextLine(c.Line, u'\t', c.Quoted, c.Count, expected);
        SplitTextLine(c.Line, u'\t', c.Quoted, c.Count, views, buffers);
        ASSERT_EQ(views.size(), c.Count) << StrToUtf8(c.Line);
        for (size_t i = 0; i < c.Count; ++i) EXPECT_EQ(views[i], expected[i]) << StrToUtf8(c.Line) << " field " << i;
    }

    EXPECT_EQ(TextLineField(u"a\tb\t c ", u'\t', 2), u" c ");
    EXPECT_EQ(TextLineField(u"a\tb", u'\t', 0), u"a");
    EXPECT_EQ(TextLineField(u"a\tb", u'\t', 3), u"");
}

// The views pass over printable runs four units at a time: every unit just below, at and above the
// blank, and the same with the top bit set, at every place of such a group, splits as the list
// does, with separators below the blank and above it.
TEST(ModelText, ViewsSplitAsTheListDoesWhereverControlCharactersStand) {
    const char16_t units[] = {u'a',   u' ',   u'\t',  0x01,   0x1F,   0x21, 0x7F,
                              0x8000, 0x801F, 0x8020, 0xFFE0, 0xFFFF, u';', u'\n'};
    std::mt19937 random(7);
    std::vector<TStringView> views;
    TStringList buffers, expected;
    for (char16_t separator : {u'\t', u';', char16_t(0x01)}) {
        for (int round = 0; round < 4000; ++round) {
            TString line(random() % 24, u'x');
            for (char16_t& c : line)
                if (random() % 3 != 0) c = units[random() % std::size(units)];
            SplitTextLine(line, separator, false, 6, expected);
            SplitTextLine(line, separator, false, 6, views, buffers);
            for (size_t i = 0; i < 6; ++i)
                ASSERT_EQ(TString(views[i]), expected[i]) << "separator " << int(separator) << " round " << round;
        }
    }
}

}  // namespace
}  // namespace molvex
