#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "model/trees/TreeKpiExpression.h"
#include "model/trees/UtilTreeKpi.h"
#include "support/InternalCommand.h"

namespace molvex {
namespace {

// Holds one value per (name, field index) and sums them as the tree consolidation does; records
// what it was asked.
class TTreeDouble : public TTreeKpiHost {
public:
    std::map<std::string, std::vector<double>> Items, Sums;
    std::vector<std::string> Calls;

    double LoadKpiItems(std::span<const TString> items, TSelectKind kind, int32_t kindIndex) override {
        return Add("Items", Items, items, kind, kindIndex);
    }
    double LoadKpiItemRange(TStringView start, TStringView end, TSelectKind, int32_t) override {
        Calls.push_back("ItemRange [" + StrToUtf8(start) + "," + StrToUtf8(end) + "]");
        return 0;
    }
    double LoadKpiSums(std::span<const TString> sums, TSelectKind kind, int32_t kindIndex) override {
        return Add("Sums", Sums, sums, kind, kindIndex);
    }
    double LoadKpiSumRange(TStringView start, TStringView end, TSelectKind, int32_t) override {
        Calls.push_back("SumRange [" + StrToUtf8(start) + "," + StrToUtf8(end) + "]");
        return 0;
    }

private:
    double Add(const char* what, std::map<std::string, std::vector<double>>& values, std::span<const TString> names,
               TSelectKind kind, int32_t kindIndex) {
        std::string call = what;
        double total = 0;
        for (const TString& n : names) {
            call += " " + StrToUtf8(n);
            if (kind == TSelectKind::skDouble) total += values[StrToUtf8(n)].at(kindIndex);
        }
        Calls.push_back(call);
        return total;
    }
};

test::TInternalCommand Command() { return test::TInternalCommand({u"Test"}); }

TEST(TreeKpiExpressionTest, SumOfTwoSumsPerField) {
    TTreeDouble tree;
    tree.Sums["Turnover"] = {100, 10};
    tree.Sums["Costs"] = {-40, -4};
    TTreeKpiExpression kpi(&tree, u"Margin", u"Sum('Turnover') + Sum(' Costs ', '')");
    auto command = Command();
    double value = 0;
    ASSERT_TRUE(kpi.Load(command, u"Amount", u"", TSelectKind::skDouble, 0, value)) << command.Answer();
    EXPECT_EQ(value, 60);
    ASSERT_TRUE(kpi.Load(command, u"Quantity", u"", TSelectKind::skDouble, 1, value));
    EXPECT_EQ(value, 6);
    EXPECT_EQ(tree.Calls, (std::vector<std::string>{"Sums Turnover", "Sums Costs", "Sums Turnover", "Sums Costs"}));
    // The check of the same text passes, and reads nothing.
    TString message;
    EXPECT_TRUE(IsValidTreeKpiText(u"Sum('Turnover') + Sum(' Costs ', '')", message));
    EXPECT_EQ(tree.Calls.size(), 4u);
}

TEST(TreeKpiExpressionTest, FieldChoosesWhichFieldIsComputed) {
    TTreeDouble tree;
    tree.Items["A"] = {5, 7};
    TTreeKpiExpression kpi(&tree, u"K", u"If(Field() = 'Price', Item('A'), 0)");
    auto command = Command();
    double price = 0, other = -1;
    ASSERT_TRUE(kpi.Load(command, u"Price", u"", TSelectKind::skDouble, 1, price));
    ASSERT_TRUE(kpi.Load(command, u"Amount", u"", TSelectKind::skDouble, 0, other));
    EXPECT_EQ(price, 7);
    EXPECT_EQ(other, 0);
    // Under a check Field() is the empty text.
    TString message;
    EXPECT_TRUE(IsValidTreeKpiText(u"1 / If(Field() = '', 1, 0)", message)) << StrToUtf8(message);
}

TEST(TreeKpiExpressionTest, RangesAndNamesReachTheHostAsGiven) {
    TTreeDouble tree;
    TTreeKpiExpression kpi(&tree, u"K", u"ItemRange('', ' b ') + SumRange(1, 'z') + Item() + Item('') + Sum()");
    auto command = Command();
    double value = -1;
    ASSERT_TRUE(kpi.Load(command, u"F", u"", TSelectKind::skDouble, 0, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tree.Calls, (std::vector<std::string>{"ItemRange [,b]", "SumRange [1,z]"}));
}

TEST(TreeKpiExpressionTest, Checks) {
    struct TCase {
        const char* Text;
        const char* Error;  // empty when valid
    } cases[] = {
        {"Sum('A') + Sum('B')", ""},
        {"ItemRange('A')", "Expected 2 arguments, but received 1"},
        {"SumRange('A', 'B', 'C')", "Expected 2 arguments, but received 3"},
        {"Item()", ""},
        {"Item('')", ""},
        {"Sum('A') / Sum('B')", "Floating point division by zero"},
        {"Percent(Sum('A'), Sum('B'))", ""},
        {"Rubric('A')", "Couldn't find Rubric"},
        {"TreeSum('T', 'S')", "Couldn't find TreeSum"},
        {"FieldCaption() + 'x'", ""},
        {"  \t ", ""},
    };
    for (const TCase& c : cases) {
        TString message = u"stale";
        EXPECT_EQ(IsValidTreeKpiText(Str(c.Text), message), *c.Error == 0) << c.Text;
        EXPECT_EQ(StrToUtf8(message), c.Error) << c.Text;
    }
}

TEST(TreeKpiExpressionTest, ReportsNameOnlyWhenNamedAndFailsOnce) {
    TTreeDouble tree;
    TTreeKpiExpression kpi(&tree, u"Margin", u" ItemRange('A') ");
    auto command = Command();
    double value = 3;
    EXPECT_FALSE(kpi.Load(command, u"F", u"", TSelectKind::skDouble, 0, value));
    EXPECT_EQ(command.Answer(),
              "Error: Invalid kpi.|Kpi=Margin|Input=ItemRange('A')|Info=Expected 2 arguments, but received 1");
    auto later = Command();
    EXPECT_FALSE(kpi.Load(later, u"G", u"", TSelectKind::skDouble, 1, value));
    EXPECT_EQ(later.Output().Count(), 0u);

    auto check = Command();
    TString checked = u"old";
    EXPECT_FALSE(CheckTreeKpiText(check, u"ItemRange('A')", checked));
    EXPECT_EQ(check.Answer(), "Error: Invalid kpi.|Input=ItemRange('A')|Info=Expected 2 arguments, but received 1");
    EXPECT_EQ(StrToUtf8(checked), "");
    auto ok = Command();
    EXPECT_TRUE(CheckTreeKpiText(ok, u" Sum('A') ", checked));
    EXPECT_EQ(StrToUtf8(checked), " Sum('A') ");
    EXPECT_TRUE(CheckTreeKpiText(ok, u"   ", checked));
    EXPECT_EQ(StrToUtf8(checked), "");
    EXPECT_EQ(ok.Output().Count(), 0u);
}

}  // namespace
}  // namespace molvex
