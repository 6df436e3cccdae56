#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "model/visual/VisualRegistry.h"
#include "unit/model/VisualCatalogueCases.h"

namespace molvex {
namespace {

// A table of the Doubles Amount and Missing; the record below holds only Amount, so a Field of
// Missing ends the run of the record wherever it is run.
class TLogicFields : public TVisualReference {
public:
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        kind = TVisualKind::vkDouble;
        index = StrSame(name, u"Amount") ? 0 : StrSame(name, u"Missing") ? 1 : -1;
        return index >= 0;
    }
    TString FieldName(TVisualKind, int32_t index) const override { return index == 0 ? u"Amount" : u"Missing"; }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
};

// The value the script text stores into Var1, with its kind; "ended" when the run of the record
// ended first.
std::string Evaluated(const std::string& text) {
    TLogicFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    TStringList lines = {u"Set Table Visual", u"GROUP=Var1", Str("GROUPTEXT=" + text)};
    THttpCommandStrings output;
    if (!visual.Parse(lines, output, false)) return StrToUtf8(output.Lines().front());
    TVisualVar ended;
    ended.SetText(u"\x1");
    visual.SetVariable(0, ended);
    std::vector<int32_t> items;
    std::vector<double> doubles = {12};
    std::vector<TString> strings;
    visual.Run(TVisualRecord{items, doubles, strings}, false);
    const TVisualVar& value = visual.GetVariable(0);
    switch (value.Kind) {
        case TVisualVarKind::Double:
            return "Double " + StrToUtf8(FloatToStr(value.Double));
        case TVisualVarKind::Boolean:
            return value.Boolean ? "True" : "False";
        case TVisualVarKind::Text:
            return value.Text == u"\x1" ? "ended" : "Text " + StrToUtf8(value.Text);
        case TVisualVarKind::Integer:
            return "Integer " + std::to_string(value.Integer);
        case TVisualVarKind::Null:
            return "Null";
    }
    return "?";
}

TEST(VisualLogicTest, Values) {
    const std::string yes = "Equal(1, 1)";
    const std::string no = "Equal(1, 2)";
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        // Texts compare as texts, exactly; a Double as its text.
        {"Equal(Text(12), 12)", "True"},
        {"Equal(Text(\"12.0\"), 12)", "False"},
        {"Equal(Text(abc), Text(ABC))", "False"},
        {"Equal(Text(abc), Text(abc))", "True"},
        {"Equal(Text(True), " + yes + ")", "True"},
        {"Equal(Text(), )", "True"},
        // Then as numbers, as truth values, and last as two Nulls.
        {"Equal(" + yes + ", 1)", "True"},
        {"Equal(" + yes + ", 2)", "False"},
        {"Equal(Add(0.1, 0.2), 0.3)", "False"},
        {"Equal(" + yes + ", )", "True"},
        {"Equal(" + no + ", )", "False"},
        {"Equal(, 0)", "True"},
        {"Equal(, )", "True"},
        {"Equal(Percent(1, , ), )", "False"},
        {"Equal(Percent(1, , ), Percent(1, , ))", "False"},
        {"Unequal(, )", "False"},
        {"Unequal(Text(abc), Text(ABC))", "True"},
        {"Unequal(Text(12), 12)", "False"},
        {"Unequal(" + no + ", )", "True"},
        // Order comparisons read numbers.
        {"Greater(Text(10), Text(9))", "True"},
        {"Greater(Text(abc), 0)", "False"},
        {"Greater(2, 1)", "True"},
        {"GreaterEqual(2, 2)", "True"},
        {"GreaterEqual(1, 2)", "False"},
        {"Lower(1, 2)", "True"},
        {"Lower(2, 2)", "False"},
        {"LowerEqual(2, 2)", "True"},
        {"LowerEqual(3, 2)", "False"},
        {"Greater(Mul(Div(1, 1e-320), 0), 0)", "False"},
        {"LowerEqual(Mul(Div(1, 1e-320), 0), 0)", "False"},
        // Truth values: Null reads as true, a Double only when it is 1.
        {"And(" + yes + ", )", "True"},
        {"And(" + yes + ", " + no + ")", "False"},
        {"And(Text(yes), 1)", "True"},
        {"Or(" + no + ", " + no + ")", "False"},
        {"Or(" + no + ", 1)", "True"},
        {"Not(2)", "True"},
        {"Not(1)", "False"},
        {"Not()", "False"},
        {"Not(Text(Yes))", "False"},
        // The chosen input keeps its kind; an unset variable is Null, as an input no item feeds.
        {"If(Text(yes), 2.5, Text(x))", "Double 2.5"},
        {"If(0, 2.5, Text(x))", "Text x"},
        {"If(Field(Var5), Text(a), Text(b))", "Text a"},
        {"If(" + no + ", 1, )", "Null"},
        {"IfThenElse(" + yes + ", " + no + ", 1)", "False"},
        {"If(1, Percent(1, , ), 0)", "Integer 0"},
        // Only the input chosen is run; And and Or run both.
        {"If(1, 5, Field(Missing))", "Double 5"},
        {"If(0, Field(Missing), 6)", "Double 6"},
        {"If(1, Field(Missing), 6)", "ended"},
        {"And(" + no + ", Field(Missing))", "ended"},
        {"Or(" + yes + ", Field(Missing))", "ended"},
        {"If(Greater(Field(Amount), 5), Text(high), Text(low))", "Text high"},
        // A comparison that decides a branch, NaN included, and a branch that ends right where the
        // test of the next branch begins.
        {"If(Lower(Field(Amount), 20), 1, 2)", "Double 1"},
        {"If(GreaterEqual(Field(Amount), 13), 1, 2)", "Double 2"},
        {"If(LowerEqual(Mul(Div(1, 1e-320), 0), 0), 1, 2)", "Double 2"},
        {"If(Greater(Mul(Div(1, 1e-320), 0), 0), 1, 2)", "Double 2"},
        {"If(If(" + yes + ", Greater(Field(Amount), 20), Lower(Field(Amount), 1)), 1, 2)", "Double 2"},
        {"If(If(" + no + ", Greater(Field(Amount), 20), Lower(Field(Amount), 20)), 1, 2)", "Double 1"},
        // A branch that is itself a branching result, an unlinked branch, and a branch inside an
        // input, which stores nothing of its own.
        {"If(" + no + ", 1, If(" + yes + ", Text(a), Text(b)))", "Text a"},
        {"If(" + no + ", 1, If(" + no + ", Text(a), ))", "Null"},
        {"Concat(If(" + no + ", Text(a), Text(b)), Text(c), )", "Text bc"},
        // Field - Field, also where a branch ends between the two.
        {"Sub(Field(Amount), Field(Amount))", "Double 0"},
        {"Sub(If(" + yes + ", 1, Field(Amount)), Field(Amount))", "Double -11"},
        {"Sub(If(" + no + ", 1, Field(Amount)), Field(Amount))", "Double 0"},
        {"Percent(Sub(Field(Amount), 3), Field(Amount), 0)", "Double 75"},
    };
    for (const auto& c : cases) EXPECT_EQ(Evaluated(c.Text), c.Expected) << c.Text;
}

TEST(VisualLogicTest, Catalogue) {
    const test::TVisualCatalogueCase cases[] = {
        {"And", "And", "And", 2},
        {"Equal", "Equal", "=", 2},
        {"Greater", "Greater", ">", 2},
        {"GreaterEqual", "GreaterEqual", ">=", 2},
        {"If", "IfThenElse", "If Then Else", 3},
        {"If Then Else", "IfThenElse", "If Then Else", 3},
        {"Lower", "Lower", "<", 2},
        {"LowerEqual", "LowerEqual", "<=", 2},
        {"Not", "Not", "Not", 1},
        {"Or", "Or", "Or", 2},
        {"Unequal", "Unequal", "<>", 2},
    };
    test::ExpectCatalogue(cases, "Logic");
    // The factory knows the alias IfThen, the dictionary of item lines and texts does not.
    ASSERT_TRUE(CreateVisualItem(u"IfThen"));
    EXPECT_EQ(CreateVisualItem(u"IfThen")->Name(), u"IfThenElse");
    EXPECT_FALSE(VisualNames().count(u"IFTHEN"));
    EXPECT_EQ(CreateVisualItem(u"And")->Description(),
              u"Returns 'True' if both of the tow inputs are 'True'. Otherwise 'False' is returned.");
    ASSERT_TRUE(VisualNames().count(u"IF"));
    EXPECT_EQ(VisualNames().at(u"IF").Name, u"If");
    EXPECT_EQ(VisualNames().at(u"IF").ItemInputs, 3);
}

}  // namespace
}  // namespace molvex
