/*
 * Runs short scripts through a visual and compares the values they leave behind, pinning down the
 * arithmetic functions with their rounding, empty inputs, zero divisors and NaN. Evaluated passes
 * a script to ParseLines, RunVariable runs it on one record, and Described turns the stored
 * variable into a text for the comparison. The variable holds a marker before the run, so a run
 * that ended early can be told from one that stored a value. Later tests build the visual
 * themselves to look at the fields read, the input lines, the saved bytes and the catalogue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/VisualReference.h"
#include "model/visual/VisualRegistry.h"
#include "unit/model/VisualCatalogueCases.h"
#include "support/MemoryFile.h"

namespace molvex {
namespace {

// A table of two Doubles and one String; the record below holds only the first Double, so a Field
// of Missing ends the run of the record wherever it is run.
class TMathFields : public TVisualReference {
public:
    // An index counts within its own kind, so Amount and Note both get 0 and only the kind tells
    // them apart. Missing gets Double 1: it parses like a normal field but lies past the one
    // Double that RunVariable supplies. An unknown name leaves kind and index untouched.
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        const TStringList doubles = {u"Amount", u"Missing"};
        for (size_t i = 0; i < doubles.size(); ++i) {
            if (!StrSame(doubles[i], name)) continue;
            kind = TVisualKind::vkDouble;
            index = static_cast<int32_t>(i);
            return true;
        }
        if (!StrSame(name, u"Note")) return false;
        kind = TVisualKind::vkString;
        index = 0;
        return true;
    }
    // The reverse of FindField. The kind is tested first because index 0 is Note for a String and
    // Amount for a Double.
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (kind == TVisualKind::vkString) return u"Note";
        return index == 0 ? u"Amount" : u"Missing";
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
};

// A value with its kind: "Double 2.5", "Boolean True", "Text abc", "Integer 0", "Null"; "ended" when
// the run of the record ended before the value was stored.
std::string Described(const TVisualVar& value) {
    // The kind goes into the text so that Double 0 and Integer 0 compare as different, which the
    // Percent cases depend on.
    switch (value.Kind) {
        case TVisualVarKind::Double:
            return "Double " + StrToUtf8(FloatToStr(value.Double));
        case TVisualVarKind::Boolean:
            return value.Boolean ? "Boolean True" : "Boolean False";
        case TVisualVarKind::Text:
            return value.Text == u"\x1" ? "ended" : "Text " + StrToUtf8(value.Text);
        case TVisualVarKind::Integer:
            return "Integer " + std::to_string(value.Integer);
        case TVisualVarKind::Null:
            return "Null";
    }
    return "?";
}

// Success is the single entry "OK"; a failed parse gives the output lines instead, so one
// comparison checks both the outcome and the message. The command line goes in first, ahead of the
// script lines.
std::vector<std::string> ParseLines(TVisual& visual, const std::vector<std::string>& lines) {
    TStringList input = {u"Set Table Visual"};
    for (const std::string& line : lines) input.push_back(Str(line));
    THttpCommandStrings output;
    if (visual.Parse(input, output, false)) return {"OK"};
    std::vector<std::string> out;
    for (const TString& line : output.Lines()) out.push_back(StrToUtf8(line));
    return out;
}

// Variable 0 is Var1. It is set to the marker text first, and if the marker is still there after
// the run, the group never stored its value. The record has one Double, 8, so Field(Amount) is 8
// and Field(Missing) has nothing to read.
TVisualVar RunVariable(TVisual& visual) {
    TVisualVar ended;
    ended.SetText(u"\x1");
    visual.SetVariable(0, ended);
    std::vector<int32_t> items;
    std::vector<double> doubles = {8};
    std::vector<TString> strings = {u""};
    visual.Run(TVisualRecord{items, doubles, strings}, false);
    return visual.GetVariable(0);
}

// The value the script text stores into Var1.
std::string Evaluated(const std::string& text) {
    TMathFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    const std::vector<std::string> parsed = ParseLines(visual, {"GROUP=Var1", "GROUPTEXT=" + text});
    // A script that does not parse yields its first error line, which then shows up as the actual
    // value in the failed comparison.
    if (parsed != std::vector<std::string>{"OK"}) return parsed.front();
    return Described(RunVariable(visual));
}

// An empty input counts as 0, so Sum(1, , 3) is 4 and Max(-1, ) is 0; so does a text that is no
// number, such as "1,5" with its comma. Percent takes input 3 as reference when input 2 is empty:
// 50 of 200 is 25. When input 2 is given but is 0, input 3 is the result instead. PercentDeviation
// measures from input 1: (150 - 200) / 200 gives -25.
TEST(VisualMathTest, Values) {
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and RoundTo(1250, -2)
    // gives 1200. The digits of RoundTo are rounded the same way: 1.5 becomes 2, and 2.5 also
    // becomes 2, which leaves 1.25 whole. Mod keeps the sign of the dividend, -7 by 3 being -1 and
    // 7 by -3 being 1, and a divisor of 0 returns the dividend.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"Abs(-2.75)", "Double 2.75"},
        {"Abs(Text(abc))", "Double 0"},
        {"Add(Text(1.5), Text(2))", "Double 3.5"},
        {"Add(Text(\"1,5\"), Text(2))", "Double 2"},
        {"Sub(7, 2.5)", "Double 4.5"},
        {"Mul(Greater(1, 0), 3)", "Double 3"},
        {"Invert(2)", "Double -2"},
        {"Sum(1, 2, 3)", "Double 6"},
        {"Sum(1, , 3)", "Double 4"},
        {"Div(5, 0)", "Double 0"},
        {"Div(5, 2)", "Double 2.5"},
        {"Div(0, Div(0, 0))", "Double 0"},
        {"Div(5, 0.5)", "Double 10"},
        {"NullDiv(5, 0, 7)", "Double 7"},
        {"NullDiv(5, 0, )", "Double 0"},
        {"NullDiv(5, 0, Text(7))", "Double 7"},
        {"NullDiv(5, 2, 7)", "Double 2.5"},
        {"Mod(7, 0)", "Double 7"},
        {"Mod(-7, 3)", "Double -1"},
        {"Mod(7.5, 2)", "Double 1.5"},
        {"Mod(7, -3)", "Double 1"},
        {"Mod(1e300, 7)", "Double " + StrToUtf8(FloatToStr(std::fmod(1e300, 7)))},
        {"Round(2.5)", "Double 2"},
        {"Round(3.5)", "Double 4"},
        {"Round(-2.5)", "Double -2"},
        {"Round(-3.5)", "Double -4"},
        {"Round(2.4999)", "Double 2"},
        {"Round(1e300)", "Double 1E300"},
        {"Trunc(-1.5)", "Double -1"},
        {"Trunc(1.9)", "Double 1"},
        {"Int(-1.5)", "Double -1"},
        {"Int(1e300)", "Double 1E300"},
        {"Ceil(-1.5)", "Double -1"},
        {"Ceil(1.2)", "Double 2"},
        {"Floor(-1.5)", "Double -2"},
        {"Floor(1.8)", "Double 1"},
        // Beyond 32 bits Ceil and Floor leave the value as it is.
        {"Floor(5000000000.5)", "Double 5000000000.5"},
        {"Ceil(-5000000000.5)", "Double -5000000000.5"},
        {"Floor(2147483647.5)", "Double 2147483647"},
        {"Frac(-1.5)", "Double -0.5"},
        {"Frac(2.25)", "Double 0.25"},
        {"RoundTo(1.2345, 2)", "Double 1.23"},
        {"RoundTo(1250, -2)", "Double 1200"},
        {"RoundTo(1350, -2)", "Double 1400"},
        {"RoundTo(2.5, 0)", "Double 2"},
        {"RoundTo(1.25, 2.5)", "Double 1.25"},
        {"RoundTo(1.2345, 1.5)", "Double 1.23"},
        {"RoundTo(1, 25)", "Double 1"},
        // 25 digits act as 20: 1E-22 is below half of 1E-20.
        {"RoundTo(1e-22, 25)", "Double 0"},
        {"RoundTo(6e-21, 25)", "Double 1E-20"},
        {"RoundTo(123456, -25)", "Double 0"},
        {"Max(2, 3)", "Double 3"},
        {"Min(2, 3)", "Double 2"},
        {"Max(-1, )", "Double 0"},
        {"Between(5, 5, 10)", "Boolean True"},
        {"Between(10, 5, 10)", "Boolean True"},
        {"Between(10.5, 5, 10)", "Boolean False"},
        {"Between(4.9, 5, 10)", "Boolean False"},
        {"Percent(50, 200, 7)", "Double 25"},
        {"Percent(50, 0, 7)", "Double 7"},
        {"Percent(50, , 200)", "Double 25"},
        {"Percent(50, , )", "Integer 0"},
        // As a text that integer 0 is empty.
        {"Concat(Percent(50, , ), \"|\")", "Text |"},
        {"Percent(50, Text(abc), )", "Double 0"},
        {"PercentDeviation(100, 110, 7)", "Double 10"},
        {"PercentDeviation(0, 110, 7)", "Double 7"},
        {"PercentDeviation(200, , 150)", "Double -25"},
        {"PercentDeviation(0, , 150)", "Integer 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Evaluated(c.Text), c.Expected) << c.Text;
}

TEST(VisualMathTest, NaNAndInfinities) {
    // Div(0, 0) is 0, so NaN comes from a product of an infinity and 0.
    const std::string nan = "Mul(Div(1, 1e-320), 0)";
    // The product would be 1E600, beyond the largest Double of about 1.8E308, so it overflows to
    // infinity. The division above overflows in the same way, because 1E-320 is so small.
    const std::string inf = "Mul(1e300, 1e300)";
    // A NaN divisor is not treated as 0, so NullDiv and Percent return NaN rather than their 7.
    // Max is tried with NaN first and Min with NaN second, since a plain comparison would give
    // different answers by position. NaN as the digits of RoundTo acts as 0, so 1.5 becomes 2.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"Div(1, " + nan + ")", "Double NAN"},        {"NullDiv(1, " + nan + ", 7)", "Double NAN"},
        {"Percent(1, " + nan + ", 7)", "Double NAN"}, {"Max(" + nan + ", 1)", "Double NAN"},
        {"Min(1, " + nan + ")", "Double NAN"},        {"Between(" + nan + ", 0, 1)", "Boolean False"},
        {"Round(" + nan + ")", "Double NAN"},         {"Trunc(" + inf + ")", "Double INF"},
        {"Ceil(Invert(" + inf + "))", "Double -INF"}, {"Mod(" + inf + ", 2)", "Double NAN"},
        {"RoundTo(1.5, " + nan + ")", "Double 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Evaluated(c.Text), c.Expected) << c.Text;
}

// The divisor or reference is run first, and the input the result does not need is not run at all:
// Field(Missing) ends the record's run wherever it runs.
TEST(VisualMathTest, BranchesRunOnlyTheInputsTheyNeed) {
    // A result other than "ended" proves that the input with Field(Missing) was skipped. In
    // NullDiv(5, 2, Field(Missing)) the divisor is not 0, so the fallback stays unread; with a
    // divisor of 0 the same fallback is needed and the run ends. Sum has no such choice and runs
    // its third input too. Field(Amount) is 8, so 8 of 8 makes 100 percent.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"NullDiv(Field(Missing), 0, 7)", "Double 7"},
        {"NullDiv(5, 2, Field(Missing))", "Double 2.5"},
        {"NullDiv(5, Field(Missing), 7)", "ended"},
        {"NullDiv(5, 0, Field(Missing))", "ended"},
        {"Percent(Field(Missing), 0, 7)", "Double 7"},
        {"Percent(1, 4, Field(Missing))", "Double 25"},
        {"Percent(Field(Missing), , 0)", "Integer 0"},
        {"Percent(Field(Amount), Field(Amount), Field(Missing))", "Double 100"},
        {"PercentDeviation(0, Field(Missing), 7)", "Double 7"},
        {"PercentDeviation(4, 5, Field(Missing))", "Double 25"},
        {"PercentDeviation(0, , Field(Missing))", "Integer 0"},
        {"Sum(1, 2, Field(Missing))", "ended"},
    };
    for (const auto& c : cases) EXPECT_EQ(Evaluated(c.Text), c.Expected) << c.Text;
}

// The integer 0 of Percent reads as an empty text and as 0.
TEST(VisualMathTest, PercentsIntegerZeroIntoFields) {
    TMathFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(ParseLines(visual, {"GROUP=Note", "GROUPTEXT=Percent(50, , )", "GROUP=Amount",
                                  "GROUPTEXT=Add(Percent(50, , ), 1)"}),
              std::vector<std::string>{"OK"});
    std::vector<int32_t> items;
    // This record has both Doubles, unlike the one in RunVariable. The starting values 8 and "x"
    // differ from the expected 1 and empty text, so a group that wrote nothing would be noticed.
    std::vector<double> doubles = {8, 0};
    std::vector<TString> strings = {u"x"};
    visual.Run(TVisualRecord{items, doubles, strings}, false);
    EXPECT_EQ(strings[0], u"");
    EXPECT_EQ(doubles[0], 1);
}

// The functions run on the values of their inputs alone, so the program still lists exactly the
// fields it reads, and a table copies in only those per record.
TEST(VisualMathTest, ProgramListsTheFieldsItReads) {
    TMathFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(
        ParseLines(visual, {"GROUP=Var1", "GROUPTEXT=Percent(Round(Field(Missing)), Field(Amount), If(0, 1, 2))"}),
        std::vector<std::string>{"OK"});
    const TVisualProgram& program = visual.Group(0).Program();
    EXPECT_FALSE(program.ReadsAll());
    // Amount is 0 and Missing is 1; the script names Missing first, yet the expected list is in
    // ascending order. The constants inside If add no entry.
    EXPECT_EQ(program.ReadDoubles(), (std::vector<int32_t>{0, 1}));
}

TEST(VisualMathTest, InputLines) {
    TMathFields fields;
    {
        TVisual visual(TVisualSource::vsTable, &fields);
        // Sum has three inputs, and a fourth line is refused even when it is empty, so lines are
        // counted whether or not they name an item.
        EXPECT_EQ(ParseLines(visual, {"GROUP=Amount", "ITEM=Sum", "ITEMID=s",
                                      "ITEMINPUT=", "ITEMINPUT=", "ITEMINPUT=", "ITEMINPUT="}),
                  (std::vector<std::string>{"Error: Too many item inputs.", "Name=Sum", "Id=s"}));
    }
    {
        // Two lines for three inputs: the third shows empty.
        TVisual visual(TVisualSource::vsTable, &fields);
        // Input lines hold the ids of other items. Between names n and m before those two items
        // appear, so ids have to be resolved after the lines that use them.
        ASSERT_EQ(
            ParseLines(visual, {"GROUP=Var1", "ITEM=Between", "ITEMID=b", "ITEMINPUT=n", "ITEMINPUT=m", "ITEM=Number",
                                "ITEMID=n", "ITEMINPUT=5", "ITEM=Number", "ITEMID=m", "ITEMINPUT=5"}),
            std::vector<std::string>{"OK"});
        TVisualPairs pairs;
        visual.ShowVisual(pairs);
        const auto between = std::find(pairs.begin(), pairs.end(), std::pair<TString, TString>(u"Item", u"Between"));
        // Guards the range taken below: two pairs are skipped, the item's name and the one after
        // it, and the next three are its inputs. If Between is not found the distance is 0 and the
        // test stops here.
        ASSERT_GE(pairs.end() - between, 5);
        EXPECT_EQ(std::vector<TVisualPairs::value_type>(between + 2, between + 5),
                  (TVisualPairs{{u"ItemInput", u"n"}, {u"ItemInput", u"m"}, {u"ItemInput", u""}}));
        // Both bounds are the value; no upper bound reads as 0.
        EXPECT_EQ(Described(RunVariable(visual)), "Boolean False");
    }
}

std::string Saved(const TVisual& visual) {
    TMemoryWritableFile file;
    TFileWriter writer(file);
    visual.SaveFile(writer);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed Close is recorded
    // and the bytes are still returned. Closing comes before the bytes are read.
    EXPECT_TRUE(writer.Close());
    return file.Bytes;
}

// Percent keeps the item on its third input across saving and loading, next to the two ids older
// files hold, and those older files still load.
TEST(VisualMathTest, PercentsThirdInputSurvivesSaving) {
    TMathFields fields;
    for (const std::string keyword : {"Percent", "PercentDeviation"}) {
        TVisual visual(TVisualSource::vsTable, &fields);
        // Input 2 is left empty so that the result depends on input 3, the one whose storing is
        // tested. The second group follows the item in the file, so an item that read too many or
        // too few bytes would upset the loading of Var2.
        ASSERT_EQ(ParseLines(visual, {"GROUP=Var1", "ITEM=" + keyword, "ITEMID=p", "ITEMINPUT=a",
                                      "ITEMINPUT=", "ITEMINPUT=c", "ITEM=Number", "ITEMID=a", "ITEMINPUT=50",
                                      "ITEM=Number", "ITEMID=c", "ITEMINPUT=200", "GROUP=Var2", "GROUPTEXT=Number(1)"}),
                  std::vector<std::string>{"OK"});
        const std::string bytes = Saved(visual);
        TVisual loaded(TVisualSource::vsTable, &fields);
        TMemoryReadableFile file(bytes);
        TFileReader reader(file);
        ASSERT_TRUE(loaded.LoadFile(reader, 20)) << keyword;
        EXPECT_EQ(loaded.GroupCount(), 2);
        // With a = 50 and c = 200, Percent gives 50 / 200 = 25 percent and PercentDeviation gives
        // (200 - 50) / 50 = 300 percent. Losing input 3 would give Integer 0 for Percent.
        EXPECT_EQ(Described(RunVariable(loaded)), keyword == "Percent" ? "Double 25" : "Double 300");
        TVisualPairs shown, original;
        loaded.ShowVisual(shown);
        visual.ShowVisual(original);
        // Equal results could still hide a lost id or a changed order, so the shown lines are
        // compared as well.
        EXPECT_EQ(shown, original);
    }

    // Item data of two plain ids: input 3 is fed by nothing.
    TMemoryWritableFile old;
    {
        TFileWriter w(old);
        w.WriteInteger(1);
        w.WriteString(u"");
        w.WriteString(u"Variable");
        w.WriteInteger(0);
        w.WriteInteger(3);
        // The file is written by hand, so the order of these calls is the format under test. The 3
        // written just before matches the three entries here. A negative value only marks Percent,
        // whose data is two ids instead of a number.
        for (const auto& [keyword, id, value] : {std::tuple{u"Percent", u"p", -1.0}, std::tuple{u"Number", u"a", 50.0},
                                                 std::tuple{u"Number", u"b", 0.0}}) {
            w.WriteString(keyword);
            w.WriteString(id);
            w.WriteString(u"Default");
            w.WriteInteger(0);
            w.WriteInteger(0);
            if (value < 0) {
                w.WriteString(u"a");
                w.WriteString(u"b");
            } else {
                w.WriteDouble(value);
            }
        }
        ASSERT_TRUE(w.Close());
    }
    TVisual loaded(TVisualSource::vsTable, &fields);
    TMemoryReadableFile file(old.Bytes);
    TFileReader reader(file);
    ASSERT_TRUE(loaded.LoadFile(reader, 20));
    // Input 2 is the item b with value 0, so it is given and not empty. Percent therefore returns
    // its third input, which is missing and reads as Double 0, not the Integer 0 of an empty input
    // 2.
    EXPECT_EQ(Described(RunVariable(loaded)), "Double 0");
}

TEST(VisualMathTest, Catalogue) {
    const test::TVisualCatalogueCase cases[] = {
        {"Abs", "Abs", "Abs", 1},
        {"Between", "Between", "Between", 3},
        {"Ceil", "Ceil", "Ceil", 1},
        {"Div", "Division", "/", 2},
        {"Floor", "Floor", "Floor", 1},
        {"Frac", "Frac", "Frac", 1},
        {"Int", "Int", "Int", 1},
        {"Invert", "Invert", "* -1", 1},
        {"Max", "Max", "Max", 2},
        {"Min", "Min", "Min", 2},
        {"Mod", "Mod", "Mod", 2},
        {"Mul", "Multiplication", "*", 2},
        {"Null Div", "NullDiv", "Null Div", 3},
        {"Percent", "Percent", "Percent", 3},
        {"Percent Deviation", "PercentDeviation", "Percent Deviation", 3},
        {"Round", "Round", "Round", 1},
        {"RoundTo", "RoundTo", "Round To", 2},
        {"Sub", "Subtraction", "-", 2},
        {"Sum", "Sum", "Sum", 3},
        {"Trunc", "Trunc", "Trunc", 1},
    };
    test::ExpectCatalogue(cases, "Math");
    // These texts are compared character by character, including the leading blank here and the
    // double blank in the next one. Tidying them on one side only would fail the test.
    EXPECT_EQ(CreateVisualItem(u"Frac")->Description(), u" Returns the fractional part of a real number.");
    EXPECT_EQ(CreateVisualItem(u"Mul")->Descriptions()[1], u"Number to multiply  by.");
    // Descriptions are indexed from 0, while the text itself counts inputs from 1, so [2] is the
    // third input.
    EXPECT_EQ(CreateVisualItem(u"Percent")->Descriptions()[2], u"Result when 'Input 2' is null.");
    const auto& names = VisualNames();
    // The table lists these three as Division, Multiplication and Subtraction. The scripts above
    // write Div, Mul and Sub, so the short names must stay registered too.
    for (const char16_t* alias : {u"DIV", u"MUL", u"SUB"}) EXPECT_TRUE(names.count(alias)) << StrToUtf8(alias);
}

}  // namespace
}  // namespace molvex
