/*
 * Exercises a string list through splitting and joining, name=value lines, sorting, regular
 * expressions, attribute text and files, mostly by comparing Lines() after an operation. Two
 * objects reach into the list from outside. A stop check is called during sorts and searches and
 * ends them by throwing, and a budget is charged for the bytes of the lines and throws at its
 * limit. The file tests share a fixture with a directory of its own, and one of them swaps the
 * global file system to make a save fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "api/scripts/ScriptReference.h"
#include "api/scripts/ScriptStrings.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"
#include "support/FaultFileSystem.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

// Goes through Add for each line, so a sorted list places or drops every line separately; the bulk
// test compares AddLines with this.
TScriptStrings& Fill(TScriptStrings& strings, const TStringList& lines) {
    for (const TString& line : lines) strings.Add(line);
    return strings;
}

TEST(ScriptStrings, SplittingAndJoining) {
    const struct {
        const char* What;
        TString Text;
        TString Separator;
        bool Quoted;
        bool DeleteEmpty;
        TStringList Lines;
    } cases[] = {
        {"a closing separator gives no empty part", u"a;b;", u";", false, false, {u"a", u"b"}},
        {"an empty part between separators", u"a;;b", u";", false, false, {u"a", u"", u"b"}},
        {"empty parts deleted", u"a;;b", u";", false, true, {u"a", u"b"}},
        {"an empty separator", u"a;b", u"", false, false, {}},
        {"separators compare ignoring case", u"1x2X3", u"x", false, false, {u"1", u"2", u"3"}},
        {"a quoted separator", u"\"x;y\";z", u";", true, false, {u"x;y", u"z"}},
        {"a doubled quote", u"\"say \"\"hi\"\"\";z", u";", true, false, {u"say \"hi\"", u"z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptStrings strings;
        // The old line proves that a split replaces the content instead of adding to it. With an
        // empty separator the list ends up empty, without even the text as a single line.
        strings.Add(u"old");
        if (c.Quoted)
            strings.FromQuotedString(c.Text, c.Separator, false, false, c.DeleteEmpty);
        else
            strings.FromString(c.Text, c.Separator, false, false, c.DeleteEmpty);
        EXPECT_EQ(strings.Lines(), c.Lines);
    }

    TScriptStrings strings;
    Fill(strings, {u"a", u"", u" b\t"});
    // The first flag trims both ends of a line, the second only the right end, and the last drops
    // empty lines. The third line thus becomes "b" under the first flag and " b" under the second.
    EXPECT_EQ(strings.ToString(u";", false, false, false), u"a;; b\t");
    EXPECT_EQ(strings.ToString(u";", true, false, true), u"a;b");
    EXPECT_EQ(strings.ToString(u";", false, true, true), u"a; b");
}

TEST(ScriptStrings, TextFollowsLineBreakAndTrailingLineBreak) {
    TScriptStrings strings;
    strings.SetText(u"a\r\nb\nc\rd\r\n");
    EXPECT_EQ(strings.Lines(), (TStringList{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(strings.Text(), u"a\r\nb\r\nc\r\nd\r\n");
    strings.SetTrailingLineBreak(false);
    EXPECT_EQ(strings.Text(), u"a\r\nb\r\nc\r\nd");
    // Another break splits at itself alone.
    strings.SetLineBreak(u"|");
    strings.SetText(u"x|y\nz|");
    EXPECT_EQ(strings.Lines(), (TStringList{u"x", u"y\nz"}));
    EXPECT_EQ(strings.Text(), u"x|y\nz");
}

TEST(ScriptStrings, NamesAndValues) {
    TScriptStrings strings;
    // A name ends at the first equals sign, so Size=XL=big has the value XL=big. A line without
    // one has no name: Names gives an empty string and IndexOfName skips it, while KeyNames
    // returns the whole line.
    Fill(strings, {u"Color=Red", u"plain", u"Size=XL=big"});
    EXPECT_EQ(strings.Values(u"color"), u"Red");
    EXPECT_EQ(strings.Values(u"Size"), u"XL=big");
    EXPECT_EQ(strings.Values(u"Missing"), u"");
    EXPECT_EQ(strings.IndexOfName(u"SIZE"), 2);
    EXPECT_EQ(strings.IndexOfName(u"plain"), -1);
    EXPECT_EQ(strings.IndexOf(u"PLAIN"), 1);
    EXPECT_EQ(strings.KeyNames(1), u"plain");
    EXPECT_EQ(strings.Names(1), u"");
    EXPECT_EQ(strings.Names(0), u"Color");
    EXPECT_EQ(strings.KeyNames(3), u"");
    EXPECT_EQ(strings.ValueFromIndex(2), u"XL=big");
    EXPECT_EQ(strings.ValueFromIndex(-1), u"");

    strings.SetValues(u"Color", u"Blue");
    strings.SetValues(u"Weight", u"3");
    strings.SetValues(u"Size", u"");  // deletes the line
    strings.SetValues(u"Nothing", u"");
    EXPECT_EQ(strings.Lines(), (TStringList{u"Color=Blue", u"plain", u"Weight=3"}));
    strings.SetValueFromIndex(1, u"v");
    strings.SetValueFromIndex(0, u"");
    strings.SetValueFromIndex(7, u"x");
    EXPECT_EQ(strings.Lines(), (TStringList{u"plain=v", u"Weight=3"}));
}

TEST(ScriptStrings, IndexesOutOfRangeChangeNothing) {
    TScriptStrings strings;
    Fill(strings, {u"a", u"b", u"c"});
    strings.Delete(3);
    strings.Delete(-1);
    strings.SetLine(3, u"x");
    EXPECT_EQ(strings.Line(3), u"");
    EXPECT_EQ(strings.Count(), 3);
    // Unlike Delete and SetLine, Insert moves a position outside the list to the nearest end: 100
    // appends and -5 puts the line first.
    strings.Insert(100, u"end");
    strings.Insert(-5, u"start");
    EXPECT_EQ(strings.Lines(), (TStringList{u"start", u"a", u"b", u"c", u"end"}));
}

TEST(ScriptStrings, SortedListsKeepTheirOrder) {
    TScriptStrings strings;
    Fill(strings, {u"pear", u"Apple", u"fig"});
    strings.SetSorted(true);
    EXPECT_EQ(strings.Lines(), (TStringList{u"Apple", u"fig", u"pear"}));
    // On a sorted list Add returns where the line belongs. For FIG that is the index of the equal
    // line fig, and the count stays at 4.
    EXPECT_EQ(strings.Add(u"banana"), 1);
    EXPECT_EQ(strings.Add(u"FIG"), 2);  // held already: ignored
    EXPECT_EQ(strings.Count(), 4);
    // Setting a line or a value on a sorted list is ignored without an error, whereas Insert at a
    // given index throws.
    strings.SetLine(0, u"zzz");
    strings.SetValues(u"a", u"b");
    EXPECT_EQ(strings.Lines(), (TStringList{u"Apple", u"banana", u"fig", u"pear"}));
    try {
        strings.Insert(0, u"x");
        FAIL() << "Insert into a sorted list went through";
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message(), u"Operation not allowed on sorted list");
    }
}

TEST(ScriptStrings, RegularExpressionGroups) {
    TScriptStrings strings;
    EXPECT_TRUE(strings.FromRegEx(u"Order 42 of ACME", u"order (\\d+) of (\\w+)", u"CaseLess"));
    EXPECT_EQ(strings.Lines(), (TStringList{u"Order 42 of ACME", u"42", u"ACME"}));
    // Without CaseLess the case counts; the default options do not ignore it either.
    EXPECT_FALSE(strings.FromRegEx(u"Order 42", u"order (\\d+)", u"MultiLine"));
    EXPECT_EQ(strings.Count(), 0);
    // A group that took no part gives an empty line, up to the last group that did.
    EXPECT_TRUE(strings.FromRegEx(u"ab", u"(x)?(a)(b)", u""));
    EXPECT_EQ(strings.Lines(), (TStringList{u"ab", u"", u"a", u"b"}));
    // Groups after the last one that took part give no lines.
    EXPECT_TRUE(strings.FromRegEx(u"ab12cd", u"([a-z]+)(\\d+)(x)?", u""));
    EXPECT_EQ(strings.Lines(), (TStringList{u"ab12", u"ab", u"12"}));
    try {
        strings.FromRegEx(u"abc", u"(unclosed", u"");
        FAIL() << "a broken pattern compiled";
    } catch (const EScriptError& e) {
        EXPECT_NE(e.Message().find(u"missing closing parenthesis"), TString::npos);
    }
}

// Sorting asks the run's stop check as it compares, also the sort of many lines added at once to a
// sorted list (a file, a directory); a sort the check ends leaves the lines as they were. Lines
// added at once land as they land one by one: in order, without a line equal to one the list
// holds or to an earlier one, whatever their case.
TEST(ScriptStrings, SortingAsksTheStopCheckAndAStopLeavesTheLines) {
    TScriptStrings strings;
    TStringList lines;
    // 7919 and 5000 share no factor, so the numbers 0 to 4999 each come up once, out of order: 0,
    // 2919, 838 and so on. With no duplicates, a finished sort must keep all 5000 lines.
    for (int i = 0; i < 5000; ++i) lines.push_back(u"line " + IntToStr((i * 7919) % 5000));
    Fill(strings, lines);
    int asked = 0;
    strings.SetStopCheck([&] {
        if (++asked == 3) throw TScriptLimit{TScriptStop::stHalt};
    });
    EXPECT_THROW(strings.SetSorted(true), TScriptLimit);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(strings.Lines(), lines);
    // The flag must stay off after a stopped sort, or later calls would treat the unsorted lines
    // as ordered.
    EXPECT_FALSE(strings.Sorted());

    strings.SetStopCheck([] {});
    strings.SetSorted(true);
    TStringList sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TString& a, const TString& b) { return StrCompareText(a, b) < 0; });
    EXPECT_EQ(strings.Lines(), sorted);

    TStringList more;
    // Each number from 0 to 999 comes three times, at i, i + 1000 and i + 2000. As 1000 leaves 1
    // when divided by 3, exactly one of the three gets the capital I, so the duplicates also
    // differ in case.
    for (int i = 0; i < 3000; ++i) more.push_back((i % 3 == 0 ? u"Item " : u"item ") + IntToStr((i * 7919) % 1000));
    asked = 0;
    strings.SetStopCheck([&] {
        if (++asked == 3) throw TScriptLimit{TScriptStop::stHalt};
    });
    EXPECT_THROW(strings.AddLines(more), TScriptLimit);
    EXPECT_EQ(strings.Lines(), sorted);

    strings.SetStopCheck(nullptr);
    TScriptStrings one;
    one.SetSorted(true);
    Fill(one, {u"item 5", u"ITEM 500", u"zebra"});
    Fill(one, more);
    TScriptStrings all;
    all.SetSorted(true);
    Fill(all, {u"item 5", u"ITEM 500", u"zebra"});
    all.AddLines(more);
    EXPECT_EQ(all.Lines(), one.Lines());
    // Ignoring case, the 3000 lines hold 1000 different texts. item 5 and ITEM 500 are among them,
    // so only zebra adds one more: 1001.
    EXPECT_EQ(all.Count(), 1001);
}

// The callout that lets a search be stopped matches nothing: with a stop check that never stops,
// the groups are those found without one, also for a pattern that begins with settings.
// One that stops ends the search at once with what it throws.
TEST(ScriptStrings, RegularExpressionsAskTheStopCheck) {
    // Empty Lines stand for a search without a match, as in the first row, where order does not
    // match Order. PCRE accepts settings such as (*UTF) only at the very start of a pattern, so
    // the callout has to come after them.
    const struct {
        TString Text;
        TString Pattern;
        TStringList Lines;
    } cases[] = {
        {u"Order 42 of ACME", u"order (\\d+) of (\\w+)", {}},
        {u"Order 42", u"(*UTF)(*LIMIT_MATCH=1000)Order\\s(\\d+)", {u"Order 42", u"42"}},
        {u"ab", u"(x)?(a)(b)", {u"ab", u"", u"a", u"b"}},
        {u"aaaab", u"^a*b$", {u"aaaab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Pattern));
        TScriptStrings asking;
        int asked = 0;
        asking.SetStopCheck([&] { ++asked; });
        EXPECT_EQ(asking.FromRegEx(c.Text, c.Pattern, u""), !c.Lines.empty());
        EXPECT_EQ(asking.Lines(), c.Lines);
    }

    TScriptStrings strings;
    int asked = 0;
    strings.SetStopCheck([&] {
        if (++asked == 100) throw TScriptLimit{TScriptStop::stTime};
    });
    // The c between the a's and the b makes each start before the final b fail. The only match,
    // that lone b, lies behind 20001 failed starts, which is work enough for the check to be asked
    // 100 times.
    const TString text = TString(20000, u'a') + u"cb";
    try {
        strings.FromRegEx(text, u"a*b", u"");
        FAIL() << "the search was not stopped";
    } catch (const TScriptLimit& limit) {
        EXPECT_EQ(limit.Stop, TScriptStop::stTime);
    }
    EXPECT_EQ(asked, 100);
}

TEST(ScriptStrings, AttributeText) {
    TScriptStrings strings;
    strings.FromAttributeString(u"[Color].[Red],[Size].[XL],[Only],a.b.c");
    EXPECT_EQ(strings.Lines(), (TStringList{u"Color=Red", u"Size=XL", u"Only="}));
}

TEST(ScriptStrings, LinesCountAgainstTheBudget) {
    auto budget = std::make_shared<TScriptBudget>(std::chrono::steady_clock::now() + std::chrono::hours(1), 4096);
    {
        TScriptStrings strings(budget);
        strings.Add(TString(100, u'x'));
        // 100 UTF-16 units take 200 bytes, and the strict comparison demands that the list charges
        // something beyond them. The 100 lines added next would need over 20000 bytes, far above
        // the limit of 4096.
        EXPECT_GT(budget->UsedBytes(), 200u);
        EXPECT_THROW(for (int i = 0; i < 100; ++i) strings.Add(TString(100, u'y')), TScriptLimit);
        strings.Clear();
        EXPECT_EQ(budget->UsedBytes(), 0u);
        // This line stays in the list on purpose: the destructor has to return its bytes to the
        // budget, not just Clear.
        strings.Add(u"kept");
    }
    EXPECT_EQ(budget->UsedBytes(), 0u);
}

class ScriptStringsFiles : public ::testing::Test {
protected:
    std::filesystem::path Directory = test::MakeTempDir("strings");
    TString Path(const char* name) const { return Utf8ToStr((Directory / name).string()); }
    void Write(const char* name, std::string_view bytes) const {
        std::ofstream(Directory / name, std::ios::binary) << bytes;
    }
    std::string Read(const char* name) const {
        std::ifstream in(Directory / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs also when an ASSERT ends a test early, so a file system that injects faults does not
    // stay installed for later tests.
    ~ScriptStringsFiles() override {
        SetFileSystem(nullptr);
        std::error_code error;
        std::filesystem::remove_all(Directory, error);
    }
};

TEST_F(ScriptStringsFiles, SaveWritesTheMarkAndLoadReadsItBack) {
    TScriptStrings strings;
    strings.Add(u"Grüße");
    strings.Add(u"b");
    ASSERT_TRUE(strings.SaveToFile(Path("a.txt"), std::nullopt));
    // With no coding given, the file gets the UTF-8 mark, and CR LF follows each line, the last
    // one included. The literal is split because the e after \x9F would be read as another hex
    // digit of that escape.
    EXPECT_EQ(Read("a.txt"),
              "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
              "e\r\nb\r\n");

    ASSERT_TRUE(strings.SaveToFile(Path("w.txt"), EncodingByName(u"unicode")));
    EXPECT_EQ(Read("w.txt").substr(0, 4), std::string("\xFF\xFEG\0", 4));

    TScriptStrings loaded;
    loaded.Add(u"old");
    loaded.LoadFromFile(Path("w.txt"), std::nullopt);
    EXPECT_EQ(loaded.Lines(), (TStringList{u"Grüße", u"b"}));
    loaded.AddFromFile(Path("a.txt"), std::nullopt);
    EXPECT_EQ(loaded.Count(), 4);

    // Without a mark the file is read as ANSI unless a coding is given.
    Write("ansi.txt", "caf\xE9");
    loaded.LoadFromFile(Path("ansi.txt"), std::nullopt);
    EXPECT_EQ(loaded.Lines(), TStringList{u"café"});

    // For a missing file the two calls differ: adding leaves the lines as they are, loading leaves
    // the list empty.
    loaded.AddFromFile(Path("missing.txt"), std::nullopt);
    EXPECT_EQ(loaded.Count(), 1);
    loaded.LoadFromFile(Path("missing.txt"), std::nullopt);
    EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(ScriptStringsFiles, SaveFailingMidwayKeepsTheOldFile) {
    Write("keep.txt", "old content");
    auto faults = std::make_shared<test::TFaultFileSystem>();
    SetFileSystem(faults);
    TScriptStrings strings;
    strings.Add(u"new");
    // The faults hit two different steps, writing the new content and renaming it into place.
    // Either one must make SaveToFile return false and leave the old file intact.
    faults->FailAppend(1);
    EXPECT_FALSE(strings.SaveToFile(Path("keep.txt"), std::nullopt));
    faults->SetFailRename(true);
    EXPECT_FALSE(strings.SaveToFile(Path("keep.txt"), std::nullopt));
    SetFileSystem(nullptr);
    EXPECT_EQ(Read("keep.txt"), "old content");
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Directory)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(ScriptEncoding, ByName) {
    EXPECT_EQ(EncodingByName(u"Utf-8"), TTextEncoding::teUtf8);
    EXPECT_EQ(EncodingByName(u""), TTextEncoding::teUtf8);
    EXPECT_EQ(EncodingByName(u"Klingon"), TTextEncoding::teUtf8);
    EXPECT_EQ(EncodingByName(u" uNICODE "), TTextEncoding::teUtf16LE);
    EXPECT_EQ(EncodingByName(u"BigEndianUnicode"), TTextEncoding::teUtf16BE);
    EXPECT_EQ(EncodingByName(u"ansi"), TTextEncoding::teAnsi);
    EXPECT_EQ(EncodingByName(u"Utf-7"), TTextEncoding::teUtf7);
}

}  // namespace
}  // namespace molvex
