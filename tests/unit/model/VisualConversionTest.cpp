/*
 * Runs one-line visual scripts through parsing and execution and compares the outcome as text,
 * covering number formatting, regular expressions and conversions to date, float and string. A
 * script is set as the formula of the group Var1, the visual runs over a small in-memory record,
 * and Var1 is then read back. Expected values carry their kind in front: T: for a text, D: for a
 * number, N: for a Null. Host number separators are process-wide state, so the test that swaps
 * them puts them back before it checks anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/FormatSettings.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "unit/model/VisualTextFields.h"

namespace molvex {
namespace {

// The values the script leaves in Var1 on records with the Notes given (Amount 1.5, Code "").
std::vector<std::string> EvalEach(const std::string& text, const std::vector<std::string>& notes) {
    // Declared before the visual, which is given its address, so it is also destroyed after it.
    TTextFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    const std::string parsed = Parse(visual, {"GROUP=Var1", "GROUPTEXT=" + text});
    // A script that does not parse yields its message as the sole element, whatever the number of
    // notes, so a comparison shows the message instead of a value.
    if (parsed != "OK") return {parsed};
    std::vector<std::string> values;
    for (const std::string& note : notes) {
        std::vector<int32_t> items;
        std::vector<double> doubles = {1.5};
        std::vector<TString> strings = {Str(note), u""};
        // One visual serves all notes, so Var1 is cleared before each run. A run that ends early
        // stores nothing, and without this the value of the preceding record would show in place
        // of N:.
        visual.SetVariable(0, TVisualVar());
        visual.Run(TVisualRecord{items, doubles, strings}, false);
        values.push_back(Shown(visual.GetVariable(0)));
    }
    return values;
}

// Taking the front is valid on both paths: one note gives one value, and a parse failure gives one
// message.
std::string Eval(const std::string& text) { return EvalEach(text, {"Hello"}).front(); }

TEST(VisualConversionTest, Results) {
    // Holds 223 characters, so adding "0" makes a pattern of 224, which still formats, and adding
    // "00" makes 225, which ends the run.
    const std::string pattern224(223, '#');
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"FormatFloat(\"#,##0.00\", 1234.5)", "T:1,234.50"},
        {"FormatFloat(\"#,##0.00\", -1234.5)", "T:-1,234.50"},
        {"FormatFloat(\"#,##0\", 1234567)", "T:1,234,567"},
        {"FormatFloat(\"0.0\", 3)", "T:3.0"},
        {"FormatFloat(\"0.0\", -0.01)", "T:0.0"},
        {"FormatFloat(Field(Code), 2.5)", "T:2.5"},
        {"FormatFloat(\"#.##\", 0.5)", "T:.5"},
        {"FormatFloat(\"000\", 7)", "T:007"},
        {"FormatFloat(\"0.00E+00\", 1234.5)", "T:1.23E+03"},
        {"FormatFloat(\"0.0E-0\", 0.00012)", "T:1.2E-4"},
        {"FormatFloat(\"0.0;(0.0);zero\", -2)", "T:(2.0)"},
        {"FormatFloat(\"0.0;(0.0);zero\", 0)", "T:zero"},
        {"FormatFloat(\"'$' #,##0\", 1234)", "T:$ 1,234"},
        {"FormatFloat(\"" + pattern224 + "0\", 5)", "T:5"},
        {"FormatFloat(\"" + pattern224 + "00\", 5)", "N:"},
        // The run ends there, rather than the pattern giving a Null that Concat would pass on.
        {"Concat(FormatFloat(\"" + pattern224 + "00\", 5), x)", "N:"},
        {"Concat(FormatFloat(\"" + pattern224 + "0\", 5), x)", "T:5x"},
        // 301 integer digits and 200 decimals.
        {"Length(FormatFloat(\"0." + std::string(200, '0') + "\", 1E300))", "D:502"},
        {"NumberChars(\"A-12.5x\")", "T:125"},
        {"NumberChars()", "T:"},
        {"RegEx(abc123def, \"[0-9]+\", 0)", "T:123"},
        {"RegEx(abc123def, \"([a-z]+)([0-9]+)\", 2)", "T:123"},
        {"RegEx(abc123def, \"([a-z]+)([0-9]+)\", 5)", "T:"},
        {"RegEx(abc123def, \"([a-z]+)([0-9]+)\", -1)", "T:"},
        {"RegEx(xyz, \"[0-9]+\", 0)", "T:"},
        {"RegEx(abc, \"(B)\", \"1;CaseLess\")", "T:b"},
        {"RegEx(abc, \"(B)\", \"1,,CaseLess\")", "T:b"},
        {"RegEx(abc, \"(B)\", 1)", "T:"},
        // Without options the defaults hold: blanks in the pattern do not count.
        {"RegEx(abc, \"b c\", )", "T:bc"},
        {"RegEx(abc, \"b c\", CaseLess)", "T:bc"},
        {"RegEx(abc, \"(unclosed\", 0)", "N:"},
        {"VarToDate(\"07.03.2024\", \"DD.MM.YYYY\")", "T:2024-03-07"},
        {"VarToDate(\"2024-03-07\", )", "T:2024-03-07"},
        {"VarToDate(\"3/7/2024\", \"M/D/YYYY\")", "T:2024-03-07"},
        {"VarToDate(\"20240307\", \"YYYYMMDD\")", "T:2024-03-07"},
        {"VarToDate(\"07.03.24\", \"DD.MM.YY\")", "T:2024-03-07"},
        {"VarToDate(\" \", , \"2024-01-01\")", "T:2024-01-01"},
        {"VarToDate(hello)", "T:"},
        {"VarToDate(\"2024-02-30\")", "T:"},
        {"VarToDate(\"2024-03-07 10:00\")", "T:"},
        {"VarToFloat(\"1.5e3\")", "D:1500"},
        {"VarToFloat(\"1,5\")", "D:0"},
        {"VarToFloat(Contains(a, a))", "D:1"},
        {"VarToStr(0.1)", "T:0.1"},
        {"VarToStr()", "T:"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.Text), c.Expected) << c.Text;
}

TEST(VisualConversionTest, FormatFloatWritesTheHostSeparators) {
    TFormatSettings german = HostFormatSettings();
    german.DecimalSeparator = u',';
    german.ThousandSeparator = u'.';
    // Must be a copy taken before the switch, since it is what restores the settings for later
    // tests.
    const TFormatSettings saved = HostFormatSettings();
    SetHostFormatSettings(german);
    // Comma and point keep their roles inside the pattern and in the script's 1234.5; just the
    // output changes, to 1.234,50.
    const std::string grouped = Eval("FormatFloat(\"#,##0.00\", 1234.5)");
    // Code is empty, so this covers the general format used without a pattern.
    const std::string general = Eval("FormatFloat(Field(Code), 2.5)");
    SetHostFormatSettings(saved);
    EXPECT_EQ(grouped, "T:1.234,50");
    EXPECT_EQ(general, "T:2,5");
}

// The compiled expression is kept while the same pattern comes, and made anew when another does.
TEST(VisualConversionTest, RegExFollowsThePatternFromRecordToRecord) {
    // The second record repeats the first pattern and the third changes it. The unclosed "(" ends
    // its own run, giving N:, and the last record shows that a valid pattern works again
    // afterwards.
    EXPECT_EQ(EvalEach("RegEx(\"ab12\", Field(Note), 0)", {"[0-9]+", "[0-9]+", "[a-z]+", "(", "b"}),
              (std::vector<std::string>{"T:12", "T:12", "T:ab", "N:", "T:b"}));
}

}  // namespace
}  // namespace molvex
