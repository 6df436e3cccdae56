#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "model/formulas/FormulaExpression.h"
#include "model/formulas/UtilFormula.h"
#include "support/InternalCommand.h"

namespace molvex {
namespace {

std::string Joined(std::span<const TString> names) {
    std::string out;
    for (const TString& n : names) out += (out.empty() ? "" : ",") + StrToUtf8(n);
    return out;
}

std::string Visible(TStringView key) {
    std::string out = StrToUtf8(key);
    for (char& c : out)
        if (c == '\t') c = '|';
    return out;
}

// Records every announcement as one line (tabs shown as "|") and answers loads from a table by key,
// sum, rubric or range text, so a test sees exactly what the expression handed over. A handle is
// the index of the text it was bound to; each load records that text.
class TRecordingFormulaHost : public TFormulaExpressionHost {
public:
    // Far from the numbers of the calls, so that a call's number passed for its handle shows.
    static constexpr int32_t kFirstHandle = 100;

    std::vector<std::string> Calls;
    std::map<std::string, double> Values;
    // The keys looked up and the sums and rubrics bound in the load phase, and the handle every
    // load was given.
    std::vector<std::string> Finds;
    std::vector<std::string> Binds;
    std::vector<int32_t> Loads;

    int32_t InsertNames(TStringView key, std::span<const TString> names) override {
        Calls.push_back("InsertNames " + Visible(key) + " [" + Joined(names) + "]");
        return Handle("LoadKey " + Visible(key));
    }
    int32_t InsertRange(TStringView key, TStringView from, TStringView to) override {
        Calls.push_back("InsertRange " + Visible(key) + " [" + StrToUtf8(from) + "," + StrToUtf8(to) + "]");
        return Handle("LoadKey " + Visible(key));
    }
    int32_t InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) override {
        Calls.push_back("InsertTreeNames " + Visible(key) + " " + StrToUtf8(tree) + " [" + Joined(sums) + "]");
        return Handle("LoadKey " + Visible(key));
    }
    int32_t FindKey(TStringView key) override {
        Finds.push_back(Visible(key));
        return Handle("LoadKey " + Visible(key));
    }
    int32_t BindSums(std::span<const TString> sums) override { return Bind("LoadSums [" + Joined(sums) + "]"); }
    int32_t BindSumRange(TStringView from, TStringView to) override {
        return Bind("LoadSumRange [" + StrToUtf8(from) + "," + StrToUtf8(to) + "]");
    }
    int32_t BindRubrics(std::span<const TString> rubrics) override {
        return Bind("LoadRubrics [" + Joined(rubrics) + "]");
    }
    int32_t BindRubricRange(TStringView from, TStringView to) override {
        return Bind("LoadRubricRange [" + StrToUtf8(from) + "," + StrToUtf8(to) + "]");
    }
    double Load(int32_t handle, TSelectKind kind, int32_t kindIndex) override {
        Loads.push_back(handle);
        const std::string& call = FBound.at(static_cast<size_t>(handle - kFirstHandle));
        Calls.push_back(call + " " + std::to_string(static_cast<int>(kind)) + ":" + std::to_string(kindIndex));
        auto it = Values.find(call);
        return it == Values.end() ? 0 : it->second;
    }

private:
    // One handle per text, as a consolidation registers a key once.
    int32_t Handle(const std::string& call) {
        for (size_t i = 0; i < FBound.size(); ++i)
            if (FBound[i] == call) return kFirstHandle + static_cast<int32_t>(i);
        FBound.push_back(call);
        return kFirstHandle + static_cast<int32_t>(FBound.size() - 1);
    }
    int32_t Bind(const std::string& call) {
        Binds.push_back(call);
        return Handle(call);
    }
    std::vector<std::string> FBound;
};

test::TInternalCommand Command() { return test::TInternalCommand({u"Test"}); }

std::vector<std::string> FillCalls(const char* input) {
    TRecordingFormulaHost host;
    TFormulaExpression expression(&host, u"S", Str(input));
    auto command = Command();
    EXPECT_TRUE(expression.Fill(command)) << input << ": " << command.Answer();
    return host.Calls;
}

TEST(FormulaExpressionTest, FillPhaseAnnouncesItemSetsByKey) {
    using V = std::vector<std::string>;
    struct TCase {
        const char* Input;
        V Calls;
    } cases[] = {
        {"Item(' A ', '', 'B')", {"InsertNames Item=A|B [A,B]"}},
        {"Item()", {}},
        {"Item('', '  ')", {}},
        {"Item(1, 2.5, True, nil)", {"InsertNames Item=1|2.5|True [1,2.5,True]"}},
        {"ItemRange('', '')", {"InsertRange ItemRange=| [,]"}},
        {"ItemRange(' 10 ', 20)", {"InsertRange ItemRange=10|20 [10,20]"}},
        {"TreeSum('', 'S1')", {"InsertTreeNames TreeSum=S1  [S1]"}},
        {"TreeSum('T', 'S1', '', ' S2')", {"InsertTreeNames TreeSum=T|S1|S2 T [S1,S2]"}},
        {"TreeSum('T', '')", {}},
        // Every branch of an If is evaluated, so both item sets are announced.
        {"If(Field() = 'Price', Item('A'), Item('B'))", {"InsertNames Item=A [A]", "InsertNames Item=B [B]"}},
        // Sums and rubrics read rows computed earlier: nothing to announce.
        {"Sum('X') + SumRange('a', 'b') + Rubric('R') + RubricRange('a', 'b')", {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(FillCalls(c.Input), c.Calls) << c.Input;
}

TEST(FormulaExpressionTest, LoadPhaseComputesEachFieldFromTheHost) {
    TRecordingFormulaHost host;
    host.Values["LoadKey Item=A"] = 10;
    host.Values["LoadKey Item=B"] = 4;
    TFormulaExpression expression(&host, u"Margin", u"If(Field() = 'Price', Item('A'), Item('B')) * 2");
    auto command = Command();
    ASSERT_TRUE(expression.Fill(command));
    host.Calls.clear();
    double value = -1;
    ASSERT_TRUE(expression.Load(command, u"Price", u"Unit price", TSelectKind::skDouble, 3, value));
    EXPECT_EQ(value, 20);
    ASSERT_TRUE(expression.Load(command, u"Cost", u"", TSelectKind::skDouble, 4, value));
    EXPECT_EQ(value, 8);
    // The key of the load phase is the key the fill phase announced; kind 1 is the number field.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"LoadKey Item=A 1:3", "LoadKey Item=B 1:3", "LoadKey Item=A 1:4",
                                                    "LoadKey Item=B 1:4"}));
    EXPECT_EQ(expression.State(), TFormulaExpressionState::feLoad);
}

// The fill phase announces each call's item set once and the load phase passes the handle it got
// back; sums are bound at their first load. A set not announced at its call (the names vary with
// the field) is looked up by its key, again only when the names change.
TEST(FormulaExpressionTest, ItemSetsAreBoundOnceAndEveryLoadReadsByHandle) {
    TRecordingFormulaHost host;
    host.Values["LoadKey Item=A"] = 1;
    host.Values["LoadKey TreeSum=T|X"] = 10;
    host.Values["LoadSums [S]"] = 100;
    host.Values["LoadKey Item=P"] = 1000;
    TFormulaExpression expression(&host, u"F", u"Item('A') + TreeSum('T', 'X') + Sum('S') + Item(Field())");
    auto command = Command();
    ASSERT_TRUE(expression.Fill(command));
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"InsertNames Item=A [A]", "InsertTreeNames TreeSum=T|X T [X]"}));
    const struct {
        const char16_t* Field;
        double Value;
    } loads[] = {{u"P", 1111}, {u"Q", 111}, {u"Q", 111}, {u"P", 1111}};
    for (const auto& load : loads) {
        double value = -1;
        ASSERT_TRUE(expression.Load(command, load.Field, u"", TSelectKind::skDouble, 0, value)) << command.Answer();
        EXPECT_EQ(value, load.Value) << StrToUtf8(load.Field);
    }
    EXPECT_EQ(host.Binds, std::vector<std::string>{"LoadSums [S]"});
    EXPECT_EQ(host.Finds, (std::vector<std::string>{"Item=P", "Item=Q", "Item=P"}));
    // Handles by first use: Item=A, TreeSum, the sums, Item=P, Item=Q.
    const int32_t h = TRecordingFormulaHost::kFirstHandle;
    EXPECT_EQ(host.Loads, (std::vector<int32_t>{h, h + 1, h + 2, h + 3, h, h + 1, h + 2, h + 4, h, h + 1, h + 2, h + 4,
                                                h, h + 1, h + 2, h + 3}));
}

TEST(FormulaExpressionTest, LoadPhaseReadsSumsRubricsAndRanges) {
    TRecordingFormulaHost host;
    host.Values["LoadSums [S1,S2]"] = 5;
    host.Values["LoadSumRange [,z]"] = 7;
    host.Values["LoadRubrics [Costs]"] = 100;
    host.Values["LoadRubricRange [a,b]"] = 1000;
    host.Values["LoadKey ItemRange=10|20"] = 10000;
    host.Values["LoadKey TreeSum=T|S"] = 100000;
    TFormulaExpression expression(
        &host, u"S",
        u"Sum(' S1', '', 'S2') + SumRange('', 'z') + Rubric('Costs') + RubricRange('a', 'b') + "
        u"ItemRange(10, 20) + TreeSum('T', 'S')");
    auto command = Command();
    double value = 0;
    ASSERT_TRUE(expression.Load(command, u"F", u"", TSelectKind::skDouble, 0, value)) << command.Answer();
    EXPECT_EQ(value, 111112);
    // A text result reads as 0, without an error.
    TFormulaExpression text(&host, u"S", u"FieldCaption()");
    ASSERT_TRUE(text.Load(command, u"F", u"Caption", TSelectKind::skDouble, 0, value));
    EXPECT_EQ(value, 0);
}

TEST(FormulaExpressionTest, ChecksAndPlaceholderValues) {
    struct TCase {
        const char* Input;
        const char* Error;  // empty when valid
    } cases[] = {
        {"Item('A') + Item('B')", ""},
        {"Item('A') / Item('B')", "Floating point division by zero"},
        {"NullDiv(Item('A'), Item('B'))", ""},
        {"ItemRange('A')", "Expected 2 arguments, but received 1"},
        {"ItemRange('A', 'B', 'C')", "Expected 2 arguments, but received 3"},
        {"Item()", ""},
        {"Item('X')", ""},
        {"TreeSum('Tree')", "Expected 2 arguments, but received 1"},
        {"TreeSum('Tree', 'A', 'B')", ""},
        {"SumRange()", "Expected 2 arguments, but received 0"},
        {"RubricRange('a')", "Expected 2 arguments, but received 1"},
        {"Rubric(\"A\"", "Expected \")\" but got <eof>"},
        {"Field() = ''", ""},
        {"Name()", "Couldn't find Name"},
        {"   ", ""},
    };
    for (const TCase& c : cases) {
        TString message = u"stale";
        EXPECT_EQ(IsValidFormulaText(Str(c.Input), message), *c.Error == 0) << c.Input;
        EXPECT_EQ(StrToUtf8(message), c.Error) << c.Input;
    }
}

TEST(FormulaExpressionTest, FailureReportsOnceThenRunsFailSilently) {
    TRecordingFormulaHost host;
    TFormulaExpression expression(&host, u"Share", u"  Item('A') / Item('B')  ");
    auto command = Command();
    EXPECT_FALSE(expression.Fill(command));
    EXPECT_EQ(command.Answer(),
              "Error: Invalid formula.|Formula=Share|Input=Item('A') / Item('B')|Info=Floating point division by zero");
    auto later = Command();
    double value = 5;
    EXPECT_FALSE(expression.Load(later, u"F", u"", TSelectKind::skDouble, 0, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(later.Output().Count(), 0u);
    // Nothing was announced or loaded: the fill failed before its end, the load never ran.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"InsertNames Item=A [A]", "InsertNames Item=B [B]"}));
}

TEST(FormulaExpressionTest, CheckFormulaTextReportsWithoutFormulaLine) {
    auto command = Command();
    TString accepted = u"old";
    EXPECT_FALSE(CheckFormulaText(command.Output(), u" Rubric(\"A\" ", accepted));
    EXPECT_EQ(command.Answer(), "Error: Invalid formula.|Input=Rubric(\"A\"|Info=Expected \")\" but got <eof>");
    EXPECT_EQ(StrToUtf8(accepted), "");
    auto ok = Command();
    EXPECT_TRUE(CheckFormulaText(ok.Output(), u" Item('X') ", accepted));
    EXPECT_EQ(StrToUtf8(accepted), " Item('X') ");
    EXPECT_TRUE(CheckFormulaText(ok.Output(), u"  ", accepted));
    EXPECT_EQ(StrToUtf8(accepted), "");
    EXPECT_EQ(ok.Output().Count(), 0u);
}

TEST(FormulaExpressionTest, WithoutHostDataFunctionsGiveZeroInEveryPhase) {
    TFormulaExpression expression(nullptr, u"", u"Item('A') + Sum('S') + 1");
    auto command = Command();
    double value = -1;
    ASSERT_TRUE(expression.Fill(command));
    ASSERT_TRUE(expression.Load(command, u"F", u"", TSelectKind::skDouble, 0, value));
    EXPECT_EQ(value, 1);
}

}  // namespace
}  // namespace molvex
