/*
 * Drives tree KPI expressions against an in-memory host that stands in for the tree consolidation.
 * A load evaluates the text for one field, and its Item, Sum and range calls reach the host in two
 * steps: a bind passes the names and returns a handle, then loads read by that handle. The double
 * logs both steps, so the tests can compare values as well as the order and number of host calls.
 * The text checks are tested beside it; they take no host and answer only with a result and a
 * message.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "model/trees/TreeKpiExpression.h"
#include "model/trees/UtilTreeKpi.h"
#include "support/InternalCommand.h"

namespace molvex {
namespace {

// Holds one value per (name, field index) and sums them as the tree consolidation does. Binding
// keeps the names under the next handle; each load records what it read, by the names bound.
class TTreeDouble : public TTreeKpiHost {
public:
    // Far from the numbers of the calls, so that a call's number passed for its handle shows.
    static constexpr int32_t kFirstHandle = 100;

    std::map<std::string, std::vector<double>> Items, Sums;
    std::vector<std::string> Calls;
    // Every name set bound, in binding order, and the handle every load was given.
    std::vector<std::string> Binds;
    std::vector<int32_t> Loads;

    int32_t BindItems(std::span<const TString> items) override { return Bind("Items", &Items, items); }
    int32_t BindItemRange(TStringView start, TStringView end) override { return BindRange("ItemRange", start, end); }
    int32_t BindSums(std::span<const TString> sums) override { return Bind("Sums", &Sums, sums); }
    int32_t BindSumRange(TStringView start, TStringView end) override { return BindRange("SumRange", start, end); }
    // Turns the handle back into an index, so handle 100 is the first binding and 101 the second.
    // FBound.at() throws on a handle that was not given out here, and it has to run before the
    // unchecked Binds[index]; both vectors grow together in Add, so one test covers both.
    double Load(int32_t handle, TSelectKind kind, int32_t kindIndex) override {
        Loads.push_back(handle);
        const auto index = static_cast<size_t>(handle - kFirstHandle);
        const TBound& bound = FBound.at(index);
        Calls.push_back(Binds[index]);
        double total = 0;
        // Range bindings have no Values and load as 0. For names, operator[] adds an unknown one
        // as an empty vector and at() then throws, so a test must fill in every name and field
        // index its expression reads.
        if (bound.Values && kind == TSelectKind::skDouble)
            for (const std::string& name : bound.Names) total += (*bound.Values)[name].at(kindIndex);
        return total;
    }

private:
    // Values points at the Items or Sums map of the double itself, so numbers set after the
    // binding are still seen by later loads. It is null for ranges, which are only logged.
    struct TBound {
        std::map<std::string, std::vector<double>>* Values;
        std::vector<std::string> Names;
    };
    // Logs the names joined by blanks, for example "Sums Turnover", and keeps them as UTF-8
    // copies, because the spans passed in need not outlive the call.
    int32_t Bind(const char* what, std::map<std::string, std::vector<double>>* values, std::span<const TString> names) {
        std::string call = what;
        TBound bound{values, {}};
        for (const TString& n : names) {
            call += " " + StrToUtf8(n);
            bound.Names.push_back(StrToUtf8(n));
        }
        return Add(call, std::move(bound));
    }
    int32_t BindRange(const char* what, TStringView start, TStringView end) {
        return Add(std::string(what) + " [" + StrToUtf8(start) + "," + StrToUtf8(end) + "]", {nullptr, {}});
    }
    // Pushes before it counts, hence the minus 1: the first binding leaves size 1 and gets 100 + 1
    // - 1 = 100.
    int32_t Add(std::string call, TBound bound) {
        Binds.push_back(std::move(call));
        FBound.push_back(std::move(bound));
        return kFirstHandle + static_cast<int32_t>(FBound.size() - 1);
    }
    std::vector<TBound> FBound;
};

test::TInternalCommand Command() { return test::TInternalCommand({u"Test"}); }

TEST(TreeKpiExpressionTest, SumOfTwoSumsPerField) {
    TTreeDouble tree;
    tree.Sums["Turnover"] = {100, 10};
    tree.Sums["Costs"] = {-40, -4};
    // The blanks in ' Costs ' are trimmed and the empty name beside it is dropped, so the host
    // sees exactly "Sums Costs".
    TTreeKpiExpression kpi(&tree, u"Margin", u"Sum('Turnover') + Sum(' Costs ', '')");
    auto command = Command();
    double value = 0;
    // Field index 0 gives 100 + -40 = 60, and index 1 below gives 10 + -4 = 6. The same expression
    // object serves both fields.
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
    // Starting at -1 shows that the 0 expected for Amount was really written by the load.
    double price = 0, other = -1;
    ASSERT_TRUE(kpi.Load(command, u"Price", u"", TSelectKind::skDouble, 1, price));
    ASSERT_TRUE(kpi.Load(command, u"Amount", u"", TSelectKind::skDouble, 0, other));
    EXPECT_EQ(price, 7);
    EXPECT_EQ(other, 0);
    // Under a check Field() is the empty text.
    TString message;
    // The text divides by zero unless Field() = '' holds, so a valid result proves what Field()
    // returned.
    EXPECT_TRUE(IsValidTreeKpiText(u"1 / If(Field() = '', 1, 0)", message)) << StrToUtf8(message);
}

TEST(TreeKpiExpressionTest, RangesAndNamesReachTheHostAsGiven) {
    TTreeDouble tree;
    // Only the two ranges reach the host: Item(), Item('') and Sum() have no name left and count
    // as 0 without a binding. An empty range bound is kept, ' b ' is trimmed, and the number 1
    // arrives as the text "1".
    TTreeKpiExpression kpi(&tree, u"K", u"ItemRange('', ' b ') + SumRange(1, 'z') + Item() + Item('') + Sum()");
    auto command = Command();
    double value = -1;
    ASSERT_TRUE(kpi.Load(command, u"F", u"", TSelectKind::skDouble, 0, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tree.Calls, (std::vector<std::string>{"ItemRange [,b]", "SumRange [1,z]"}));
}

// A call hands its names to the host once, at the first load, and every load after that passes
// the handle it got back; a call whose names vary with the field is bound again when they change.
TEST(TreeKpiExpressionTest, NamesAreBoundOnceAndEveryLoadReadsByHandle) {
    TTreeDouble tree;
    tree.Items["A"] = {1, 2, 3};
    tree.Items["F1"] = {0, 100, 0};
    tree.Items["F2"] = {0, 0, 200};
    tree.Sums["S"] = {10, 20, 30};
    // The terms at index 1 for F1 are 2, 20, 0 for the range, 2 and 100, together 124. At index 2
    // for F2 they are 3, 30, 0, 3 and 200, together 236.
    TTreeKpiExpression kpi(&tree, u"K", u"Item('A') + Sum('S') + ItemRange('a', 'z') + Item('A') + Item(Field())");
    auto command = Command();
    const struct {
        const char16_t* Field;
        double Value;
    } loads[] = {{u"F1", 2 + 20 + 2 + 100}, {u"F1", 2 + 20 + 2 + 100}, {u"F2", 3 + 30 + 3 + 200}};
    const int32_t index[] = {1, 1, 2};
    for (size_t i = 0; i < std::size(loads); ++i) {
        double value = -1;
        ASSERT_TRUE(kpi.Load(command, loads[i].Field, u"", TSelectKind::skDouble, index[i], value)) << command.Answer();
        EXPECT_EQ(value, loads[i].Value) << i;
    }
    // One binding per call, the same names twice as two calls; the varying call once per change.
    EXPECT_EQ(tree.Binds,
              (std::vector<std::string>{"Items A", "Sums S", "ItemRange [a,z]", "Items A", "Items F1", "Items F2"}));
    const int32_t h = TTreeDouble::kFirstHandle;
    // The first two loads read handles 100 to 104. The third has a new Field(), so only the last
    // call is bound again and reads 105, while the other four keep their handles.
    EXPECT_EQ(tree.Loads, (std::vector<int32_t>{h, h + 1, h + 2, h + 3, h + 4, h, h + 1, h + 2, h + 3, h + 4, h, h + 1,
                                                h + 2, h + 3, h + 5}));
}

// The check evaluates the text and does not merely parse it, which is why dividing one sum by
// another reports a division by zero while Percent of the same sums passes. Text made only of
// blanks is valid.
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
        // The old text must be gone afterwards, on success too, where the message is expected to
        // be empty.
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
    // The Input part shows the text without its outer blanks, and the Kpi part names the
    // expression because it was given a name.
    EXPECT_EQ(command.Answer(),
              "Error: Invalid kpi.|Kpi=Margin|Input=ItemRange('A')|Info=Expected 2 arguments, but received 1");
    auto later = Command();
    // The failure is remembered: a later load, even for another field and with a new command,
    // returns false again but writes nothing, so one bad KPI gives one error and not one per
    // field.
    EXPECT_FALSE(kpi.Load(later, u"G", u"", TSelectKind::skDouble, 1, value));
    EXPECT_EQ(later.Output().Count(), 0u);

    auto check = Command();
    TString checked = u"old";
    // No name is known here, so the answer has no Kpi part. A failed check also empties the
    // result, replacing the "old" text.
    EXPECT_FALSE(CheckTreeKpiText(check.Output(), u"ItemRange('A')", checked));
    EXPECT_EQ(check.Answer(), "Error: Invalid kpi.|Input=ItemRange('A')|Info=Expected 2 arguments, but received 1");
    EXPECT_EQ(StrToUtf8(checked), "");
    auto ok = Command();
    // Valid text comes back unchanged, outer blanks included, whereas text of blanks alone comes
    // back empty.
    EXPECT_TRUE(CheckTreeKpiText(ok.Output(), u" Sum('A') ", checked));
    EXPECT_EQ(StrToUtf8(checked), " Sum('A') ");
    EXPECT_TRUE(CheckTreeKpiText(ok.Output(), u"   ", checked));
    EXPECT_EQ(StrToUtf8(checked), "");
    EXPECT_EQ(ok.Output().Count(), 0u);
}

}  // namespace
}  // namespace molvex
