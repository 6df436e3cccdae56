// The roll-up of tree item rows into the sums above them, by the engine's own arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "storage/TreeRollup.h"

namespace molvex {
namespace {

// Outer (level 0, factor 3) > Inner (level 1, factor 2) > Item (level 2, factor -1), and beside
// Inner a tree item Other (level 1, factor 1); one Double per row.
class TreeRollupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Axis.Add(-1, 0, 3.0, true);   // 0 Outer
        Axis.Add(0, 1, 2.0, true);    // 1 Inner
        Axis.Add(1, 2, -1.0, false);  // 2 Item
        Axis.Add(0, 1, 1.0, false);   // 3 Other
        Values.Init(Axis.Count(), 1, 1);
        Totals.assign(1, 0.0);
    }
    // The item rows as Values fills them: the value times the item's factor with ItemFactor.
    void Roll(bool itemFactor, double item, double other) {
        Values.Doubles(2)[0] = item * (itemFactor ? Axis.Factor[2] : 1.0);
        Values.Doubles(3)[0] = other;
        for (const int32_t node : {2, 3}) {
            Values.SetEmpty(node, false);
            Values.RollUp(Axis, node, itemFactor, Totals);
        }
    }
    std::vector<double> Column() const {
        std::vector<double> column;
        for (int32_t node = 0; node < Axis.Count(); ++node) column.push_back(Values.Doubles(node)[0]);
        return column;
    }

    TTreeRollupAxis Axis;
    TTreeRollup Values;
    std::vector<double> Totals;
};

TEST_F(TreeRollupTest, WithItemFactorEveryRowShowsItsValueTimesItsOwnAndLowerFactors) {
    Roll(true, 5, 7);
    // Item -5; Inner receives -5 x 2; Outer receives -5 x 2 x 3 and 7 x 1 x 3.
    EXPECT_EQ(Column(), (std::vector<double>{-30 + 21, -10, -5, 7}));
    EXPECT_EQ(Totals[0], -30 + 21);
}

TEST_F(TreeRollupTest, WithoutItemFactorARowsOwnFactorAppliesOnlyInItsParent) {
    Roll(false, 5, 7);
    // Item 5; Inner receives 5 x -1; Outer receives -5 x 2 and 7 x 1, and the total adds Outer's 3.
    EXPECT_EQ(Column(), (std::vector<double>{-10 + 7, -5, 5, 7}));
    EXPECT_EQ(Totals[0], (-10 + 7) * 3);
}

TEST_F(TreeRollupTest, TheTotalIsTheSameWhateverItemFactorSays) {
    Roll(true, 5, 7);
    const double withFactor = Totals[0];
    SetUp();
    Roll(false, 5, 7);
    EXPECT_EQ(Totals[0], withFactor);
}

TEST_F(TreeRollupTest, EveryAncestorBecomesNonEmptyEvenWhenNothingIsAdded) {
    // A tree item of factor 0 adds nothing but still marks the sums above it.
    Axis.Factor[2] = 0;
    Values.Doubles(2)[0] = 4;
    Values.RollUp(Axis, 2, false, Totals);
    EXPECT_FALSE(Values.Empty(0));
    EXPECT_FALSE(Values.Empty(1));
    EXPECT_EQ(Column(), (std::vector<double>{0, 0, 4, 0}));
    EXPECT_TRUE(Values.Empty(3));
}

TEST_F(TreeRollupTest, ATreeItemOnLevelZeroAddsNothingToTheTotal) {
    TTreeRollupAxis flat;
    flat.Add(-1, 0, 2.0, false);
    Values.Init(1, 1, 0);
    Values.Doubles(0)[0] = 9;
    Values.RollUp(flat, 0, true, Totals);
    EXPECT_EQ(Totals[0], 0);
    EXPECT_EQ(Values.Doubles(0)[0], 9);
}

TEST_F(TreeRollupTest, TextsRollUpAsTheFirstTextFollowedByOneEllipsis) {
    const auto text = [&](int32_t node, const char16_t* value) {
        Values.Strings(node)[0] = value;
        Values.RollUp(Axis, node, false, Totals);
    };
    text(2, u"first");
    EXPECT_EQ(Values.Strings(1)[0], u"first");
    EXPECT_EQ(Values.Strings(0)[0], u"first");
    text(3, u"second");
    EXPECT_EQ(Values.Strings(0)[0], u"first...");
    // A third text, and an empty one, leave it as it is.
    text(3, u"third");
    text(3, u"");
    EXPECT_EQ(Values.Strings(0)[0], u"first...");
    EXPECT_EQ(Values.Strings(1)[0], u"first");
}

TEST(TreeRollupValueTest, AValueCountsAsZeroWhenItRoundsToZeroAtEightDecimals) {
    struct TCase {
        double Value;
        bool NotZero;
    };
    const TCase cases[] = {
        {0.0, false},
        {0.000000004, false},
        {-0.000000004, false},
        // A half rounds to even.
        {0.000000005, false},
        {0.000000006, true},
        {0.00000002, true},
        {-0.00000002, true},
        {1e300, true},
        {std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const TCase& c : cases) EXPECT_EQ(TTreeRollup::IsNotZero(c.Value), c.NotZero) << c.Value;
}

TEST(TreeRollupValueTest, ARowHasAValueWhenADoubleIsNotZeroOrATextIsNotEmpty) {
    TTreeRollup values;
    values.Init(3, 2, 1);
    values.Doubles(0)[1] = 0.000000004;
    values.Doubles(1)[1] = 0.00000002;
    values.Strings(2)[0] = u"x";
    EXPECT_FALSE(values.HasValue(0));
    EXPECT_TRUE(values.HasValue(1));
    EXPECT_TRUE(values.HasValue(2));
    EXPECT_TRUE(values.Empty(0) && values.Empty(1) && values.Empty(2));
}

}  // namespace
}  // namespace molvex
