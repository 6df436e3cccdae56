/*
 * Checks the functions whose result depends on where a visual runs: the level and sum state of a
 * tree row, FillSum, new ids and database variables. Build parses a script into a visual, SetRow
 * optionally tells it which row it is on, and Run writes the results of the groups into the fields
 * of a TRow. SetRow has to come before the Run it is meant for, and the row it points to must live
 * until that run is over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"

namespace molvex {
namespace {

// A row of two Doubles and two Strings.
class TRowFields : public TVisualReference {
public:
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        for (int32_t i = 0; i < 2; ++i) {
            // The comma expression sets both outputs and then yields true; an unknown name leaves
            // them untouched.
            if (StrSame(name, kDoubles[i])) return kind = TVisualKind::vkDouble, index = i, true;
            if (StrSame(name, kStrings[i])) return kind = TVisualKind::vkString, index = i, true;
        }
        return false;
    }
    // The reverse of FindField. The range check comes first because both arrays are read at this
    // index.
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (index < 0 || index > 1) return TString();
        if (kind == TVisualKind::vkDouble) return TString(kDoubles[index]);
        if (kind == TVisualKind::vkString) return TString(kStrings[index]);
        return TString();
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }

private:
    // The order must match the vectors of TRow: Amount is 100 and Level is -1 there, Note is
    // "cumulated" and Sum is empty.
    static constexpr TStringView kDoubles[2] = {u"Amount", u"Level"};
    static constexpr TStringView kStrings[2] = {u"Note", u"Sum"};
};

// The start values are marks: no case expects a Level of -1, and "cumulated" left in Note means
// that its group wrote nothing.
struct TRow {
    std::vector<int32_t> Items;
    std::vector<double> Doubles = {100, -1};
    std::vector<TString> Strings = {u"cumulated", u""};
    // The record refers to the vectors of this row, so what Run writes can be read from the row
    // afterwards.
    TVisualRecord View() { return TVisualRecord{Items, Doubles, Strings}; }
};

// ASSERT_TRUE needs a function returning void and leaves just this one when it fails; the message
// then carries the parser's error lines.
void Build(TVisual& visual, std::vector<std::string> lines) {
    TStringList input = {u"Consolidate Records"};
    for (const std::string& line : lines) input.push_back(Str(line));
    THttpCommandStrings output;
    ASSERT_TRUE(visual.Parse(input, output, false)) << StrToUtf8(StrJoin(output.Lines(), u" | ", false, false, false));
}

TEST(VisualTreeTest, RowStateBySource) {
    struct TCase {
        TVisualSource Source;
        bool HasRow;
        TVisualRow Row;
        double Level;
        // The texts of IsSum and IsKpi, joined by a slash.
        std::string Sum;
    };
    // Tree and total rows count levels from 1, so a Row.Level of 2 gives 3. A formula row gives
    // level 0 whatever its Row.Level but still knows that it is a sum, a total row never reports a
    // KPI here, and a plain select ignores the row altogether.
    const std::vector<TCase> cases = {
        // On a record, whatever the source, there is no row.
        {TVisualSource::vsTable, false, {}, 0, "False/False"},
        {TVisualSource::vsTreeSelect, false, {}, 0, "False/False"},
        {TVisualSource::vsTreeSelect, true, {0, true, true}, 1, "True/True"},
        {TVisualSource::vsTreeSelect, true, {2, false, false}, 3, "False/False"},
        {TVisualSource::vsTotalSelect, true, {1, true, true}, 2, "True/False"},
        {TVisualSource::vsFormulaSelect, true, {3, true, true}, 0, "True/False"},
        {TVisualSource::vsSelect, true, {3, true, true}, 0, "False/False"},
    };
    for (const TCase& c : cases) {
        TRowFields fields;
        TVisual visual(c.Source, &fields);
        Build(visual, {"GROUP=Level", "GROUPTEXT=Level()", "GROUP=Note", "GROUPTEXT=IsSum()", "GROUP=Sum",
                       "GROUPTEXT=IsKpi()"});
        if (c.HasRow) visual.SetRow(&c.Row);
        TRow row;
        visual.Run(row.View(), false);
        // The source is cast because a scoped enum does not print by itself.
        EXPECT_EQ(row.Doubles[1], c.Level) << static_cast<int>(c.Source) << " " << c.Row.Level;
        EXPECT_EQ(StrToUtf8(row.Strings[0] + u"/" + row.Strings[1]), c.Sum)
            << static_cast<int>(c.Source) << " " << c.Row.Level;
    }
}

TEST(VisualTreeTest, FillSumKeepsSumRowsAndComputesItemRows) {
    TRowFields fields;
    TVisual visual(TVisualSource::vsTotalSelect, &fields);
    // Month 13 makes the second date invalid, which is what ends the run when input 1 is
    // evaluated. The last group writes "ran", so Sum tells whether the run got that far.
    Build(visual, {"GROUP=Amount", "GROUPTEXT=FillSum(DaysBetween(\"2024-01-01\", \"2024-13-01\"))", "GROUP=Note",
                   "GROUPTEXT=FillSum(Number(7))", "GROUP=Sum", "GROUPTEXT=Text(ran)"});
    // A sum row keeps the cumulated values, and input 1 (which would end the run) is not run.
    const TVisualRow sum{0, true, false};
    visual.SetRow(&sum);
    TRow total;
    visual.Run(total.View(), false);
    EXPECT_EQ(total.Doubles[0], 100);
    EXPECT_EQ(total.Strings, (std::vector<TString>{u"cumulated", u"ran"}));

    // On a record row input 1 runs: here it ends the run at the first group.
    visual.SetRow(nullptr);
    TRow record;
    visual.Run(record.View(), false);
    // Note is untouched and "ran" is missing, so the groups after the failing one were skipped.
    EXPECT_EQ(record.Strings, (std::vector<TString>{u"cumulated", u""}));

    // A formula's sum row is no sum row to FillSum.
    TVisual formula(TVisualSource::vsFormulaSelect, &fields);
    Build(formula, {"GROUP=Note", "GROUPTEXT=FillSum(Number(7))"});
    formula.SetRow(&sum);
    TRow formulaRow;
    formula.Run(formulaRow.View(), false);
    // The same row keeps its value under vsTotalSelect; here 7 replaces "cumulated", although
    // IsSum is true on a formula's sum row.
    EXPECT_EQ(formulaRow.Strings[0], u"7");
}

TEST(VisualTreeTest, GuidAndDatabaseVariableWithoutDatabase) {
    TRowFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    Build(visual, {"GROUP=Note", "GROUPTEXT=Guid()", "GROUP=Sum", "GROUPTEXT=Guid()"});
    TRow row;
    visual.Run(row.View(), false);
    const TString& a = row.Strings[0];
    const TString& b = row.Strings[1];
    EXPECT_NE(a, b);
    for (const TString& id : {a, b}) {
        // Stops the test on a wrong length, since the checks below index into the text. The 38
        // characters are 36 for the id and two braces, which shift the dashes by one to 9, 14, 19
        // and 24.
        ASSERT_EQ(id.size(), 38u) << StrToUtf8(id);
        EXPECT_EQ(id.front(), u'{');
        EXPECT_EQ(id.back(), u'}');
        for (size_t dash : {9u, 14u, 19u, 24u}) EXPECT_EQ(id[dash], u'-') << StrToUtf8(id);
    }

    // Without a database every name is missing.
    TVisual variable(TVisualSource::vsTable, &fields);
    Build(variable, {"GROUP=Note", "GROUPTEXT=DatabaseVariable(\"Missing\")"});
    TRow other;
    variable.Run(other.View(), false);
    // Note started as "cumulated", so an empty text shows that the group did write its result.
    EXPECT_EQ(other.Strings[0], u"");
}

// These functions take no inputs, so a single ITEMINPUT line is already one too many. Parse is
// called directly because Build would fail the test on the expected refusal.
TEST(VisualTreeTest, InputLinesBeyondTheInputs) {
    for (const char* name : {"Level", "IsSum", "IsKpi", "Guid"}) {
        TRowFields fields;
        TVisual visual(TVisualSource::vsSelect, &fields);
        TStringList input = {u"Consolidate Records", u"GROUP=Note", u"ITEM=" + Str(name), u"ITEMID=a", u"ITEMINPUT=b"};
        THttpCommandStrings output;
        EXPECT_FALSE(visual.Parse(input, output, false)) << name;
        EXPECT_EQ(StrToUtf8(output.Lines().at(0)), "Error: Too many item inputs.") << name;
    }
}

}  // namespace
}  // namespace molvex
