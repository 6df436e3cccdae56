/*
 * Checks how a calculation kind combines values in two settings: a write into a stored value,
 * where the caller passes the old value and a flag for a new record, and a consolidation, where
 * many contributions are folded into one cell that starts empty. Both settings have a number and a
 * text form, and the same kind may act differently between them. The tests are mostly tables of
 * cases run through one loop, each case starting from its own cell because the functions change
 * the cell in place. The remaining tests cover kind names, plain additions, distinct item counting
 * and rounding to zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "storage/UtilValueCalc.h"

namespace molvex {
namespace {

// An ordinary NaN, kept apart from NoDoubleValue: a consolidated Sum skips the missing value but
// is turned into NaN by this one, while Max and Min skip both.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Matching is by the whole text and by case, so a stray space or a lower-case letter gives vcSet
// rather than an error.
TEST(ValueCalcTest, TextsAreExactAndUnknownTextsReadAsSet) {
    const struct {
        const char16_t* Text;
        TValueCalc Kind;
    } cases[] = {
        {u"Sum", TValueCalc::vcSum},        {u"sum", TValueCalc::vcSet},
        {u" Sum", TValueCalc::vcSet},       {u"Sum ", TValueCalc::vcSet},
        {u"", TValueCalc::vcSet},           {u"Factor", TValueCalc::vcSet},
        {u"Target", TValueCalc::vcSet},     {u"Average", TValueCalc::vcAverage},
        {u"Count", TValueCalc::vcCount},    {u"CountItems", TValueCalc::vcCountItems},
        {u"Max", TValueCalc::vcMax},        {u"Min", TValueCalc::vcMin},
        {u"Script", TValueCalc::vcScript},  {u"Set", TValueCalc::vcSet},
        {u"COUNTITEMS", TValueCalc::vcSet},
    };
    // The failure message shows the text's length, since a narrow stream has no output for UTF-16
    // text.
    for (const auto& entry : cases)
        EXPECT_EQ(TextToValueCalc(entry.Text), entry.Kind) << std::u16string(entry.Text).size();

    // The way back is not one to one: vcFactor and vcTarget are written as "Set", so a kind that
    // goes through its text and back comes out as vcSet.
    const struct {
        TValueCalc Kind;
        const char16_t* Text;
    } texts[] = {
        {TValueCalc::vcAverage, u"Average"}, {TValueCalc::vcCount, u"Count"}, {TValueCalc::vcCountItems, u"CountItems"},
        {TValueCalc::vcFactor, u"Set"},      {TValueCalc::vcMax, u"Max"},     {TValueCalc::vcMin, u"Min"},
        {TValueCalc::vcScript, u"Script"},   {TValueCalc::vcSet, u"Set"},     {TValueCalc::vcSum, u"Sum"},
        {TValueCalc::vcTarget, u"Set"},
    };
    for (const auto& entry : texts) EXPECT_EQ(ValueCalcToText(entry.Kind), entry.Text);
}

// The table rules: one write into a stored value, given the old value and whether the record is new.
TEST(ValueCalcTest, TableDoubleRules) {
    // IsNew matters for Max and Min, where the old value of a new record must not compete: 3
    // against an old 4 gives 3 when new, otherwise 4. A NaN is no first value either, so the cell
    // keeps its 0. Average and CountItems can't be built from one old value and store 0, whereas
    // Factor, Target and Script leave the cell alone.
    const struct {
        TValueCalc Kind;
        double Old;
        double Value;
        bool IsNew;
        double Expected;
    } cases[] = {
        {TValueCalc::vcCount, 4, NoDoubleValue, false, 4},  // a missing value is no contribution
        {TValueCalc::vcCount, 4, 0, false, 5},              // but a 0 is one
        {TValueCalc::vcSum, 4, 2.5, false, 6.5},
        {TValueCalc::vcSum, 4, NoDoubleValue, false, 4},
        {TValueCalc::vcSet, 4, -1, false, -1},
        {TValueCalc::vcSet, 4, NoDoubleValue, false, 4},
        {TValueCalc::vcMax, 4, 3, false, 4},  // smaller: kept
        {TValueCalc::vcMax, 4, 3, true, 3},   // a new record takes its first value, even a smaller one
        {TValueCalc::vcMax, 4, 9, false, 9},
        {TValueCalc::vcMax, 4, kNaN, false, 4},
        {TValueCalc::vcMax, 0, kNaN, true, 0},
        {TValueCalc::vcMin, 4, 9, false, 4},
        {TValueCalc::vcMin, 4, 9, true, 9},
        {TValueCalc::vcMin, 4, -2, false, -2},
        {TValueCalc::vcAverage, 4, 7, false, 0},
        {TValueCalc::vcCountItems, 4, 7, false, 0},
        {TValueCalc::vcFactor, 4, 7, false, 4},
        {TValueCalc::vcTarget, 4, 7, false, 4},
        {TValueCalc::vcScript, 4, 7, false, 4},
    };
    for (const auto& entry : cases) {
        double cell = entry.Old;
        WriteDouble(entry.Kind, entry.Value, entry.IsNew, cell);
        EXPECT_EQ(cell, entry.Expected) << ValueCalcToText(entry.Kind).size() << " old " << entry.Old << " value "
                                        << entry.Value << " new " << entry.IsNew;
    }
}

// Count keeps its number as text, so each write parses the old text, adds one and formats it
// again: "41" becomes "42". An empty text replaces the old one under Set but is ignored by Sum and
// Max.
TEST(ValueCalcTest, TableStringRules) {
    const struct {
        TValueCalc Kind;
        const char16_t* Old;
        const char16_t* Value;
        bool IsNew;
        const char16_t* Expected;
    } cases[] = {
        {TValueCalc::vcSet, u"a", u"b", false, u"b"},
        {TValueCalc::vcSet, u"a", NoStringValue, false, u"a"},
        {TValueCalc::vcSet, u"a", u"", false, u""},
        {TValueCalc::vcSum, u"", u"x", true, u"x"},
        {TValueCalc::vcSum, u"x", u"y", false, u"x..."},
        {TValueCalc::vcSum, u"x...", u"z", false, u"x..."},
        {TValueCalc::vcSum, u"x", u"", false, u"x"},  // an empty contribution changes nothing
        {TValueCalc::vcCount, u"", u"a", true, u"1"},
        {TValueCalc::vcCount, u"41", u"a", false, u"42"},
        {TValueCalc::vcCount, u"many", u"a", false, u"1"},  // a text that is no number reads as 0
        {TValueCalc::vcCount, u"41", NoStringValue, false, u"41"},
        {TValueCalc::vcMax, u"", u"b", false, u"b"},
        {TValueCalc::vcMax, u"b", u"", false, u"b"},
        {TValueCalc::vcMax, u"b", u"C", false, u"C"},  // ignoring case
        {TValueCalc::vcMax, u"c", u"B", false, u"c"},
        {TValueCalc::vcMin, u"c", u"B", false, u"B"},
        {TValueCalc::vcMin, u"b", u"C", false, u"b"},
        {TValueCalc::vcAverage, u"a", u"b", false, u"Invalid"},
        {TValueCalc::vcCountItems, u"a", u"b", false, u"Invalid"},
        {TValueCalc::vcTarget, u"a", u"b", false, u"a"},
    };
    for (const auto& entry : cases) {
        TString cell = entry.Old;
        WriteString(entry.Kind, entry.Value, entry.IsNew, cell);
        EXPECT_EQ(cell, entry.Expected);
    }
    // String Sum over x, y and z: the first text, marked as one of several.
    TString sum;
    // The flag is worked out anew on each pass and is true only for "x"; "y" then adds the
    // ellipsis and "z" finds it already there.
    for (const char16_t* value : {u"x", u"y", u"z"}) WriteString(TValueCalc::vcSum, value, sum.empty(), sum);
    EXPECT_EQ(sum, u"x...");
}

// Plain addition takes no kind. Texts are joined in full, "ab" and "c" to "abc", unlike Sum, which
// keeps the first text and an ellipsis.
TEST(ValueCalcTest, AdditiveWriteSkipsMissingValues) {
    double cell = 1;
    AddToDouble(2, cell);
    AddToDouble(NoDoubleValue, cell);
    EXPECT_EQ(cell, 3);
    TString text = u"ab";
    AddToString(u"c", text);
    AddToString(NoStringValue, text);
    EXPECT_EQ(text, u"abc");
}

// Folds the values in order into one cell and does no closing step, so Value must be right after
// every contribution. Average therefore divides as it goes: 1, 2 and a missing value give 1.5,
// over two contributions and not three.
TAggregateDouble Aggregate(TValueCalc kind, const std::vector<double>& values) {
    TAggregateDouble cell;
    for (const double value : values) AggregateDouble(kind, value, cell);
    return cell;
}

// The consolidation rules: contributions of source records to one aggregated record.
TEST(ValueCalcTest, ConsolidationDoubleRules) {
    // Factor and Target add up here, although a table write with them changes nothing. Count takes
    // zeros and negative numbers as contributions, so 0, missing, 0, -3 gives 3.
    const struct {
        TValueCalc Kind;
        std::vector<double> Values;
        double Expected;
    } cases[] = {
        {TValueCalc::vcAverage, {1, 2, NoDoubleValue}, 1.5},
        {TValueCalc::vcAverage, {NoDoubleValue, 4}, 4},
        {TValueCalc::vcCount, {0, NoDoubleValue, 0, -3}, 3},
        {TValueCalc::vcSum, {1, NoDoubleValue, 2.5}, 3.5},
        {TValueCalc::vcFactor, {1, 2}, 3},
        {TValueCalc::vcTarget, {1, 2}, 3},
        {TValueCalc::vcSet, {1, 2, NoDoubleValue}, 2},
        // Max and Min start from the first real contribution, not from 0.
        {TValueCalc::vcMax, {NoDoubleValue, -5, -3, -4}, -3},
        {TValueCalc::vcMin, {NoDoubleValue, 5, 3, 4}, 3},
        {TValueCalc::vcMax, {-7}, -7},
        {TValueCalc::vcMax, {kNaN, -2, kNaN}, -2},
        {TValueCalc::vcMin, {kNaN, 2, kNaN, 8}, 2},
        {TValueCalc::vcScript, {1, 2}, 0},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Aggregate(entry.Kind, entry.Values).Value, entry.Expected) << ValueCalcToText(entry.Kind).size();
    // Without any real contribution the record has no value to show.
    EXPECT_EQ(Aggregate(TValueCalc::vcMax, {NoDoubleValue, kNaN}).Count, 0);
    // NaN equals nothing, itself included, so this result can't be a row of the table above, which
    // compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Aggregate(TValueCalc::vcSum, {1, kNaN}).Value));
}

// The counter holds the distinct items in ascending order, and a new item is inserted at its
// place. From 7, 7, 3, -1 the second 7 is a duplicate and -1 is not counted, which leaves 3 and 7
// and a value of 2.
TEST(ValueCalcTest, CountItemsCountsDistinctItems) {
    TAggregateDouble cell;
    std::vector<int32_t> counter;
    for (const int32_t item : {7, 7, 3, -1}) AggregateCountItems(item, counter, cell);
    EXPECT_EQ(cell.Value, 2);
    EXPECT_EQ(counter, (std::vector<int32_t>{3, 7}));
    // CheckCounter returns what to add to the count: 1 when it inserts the item, 0 when the item
    // is present or is -1. The calls depend on their order, as the second finds the 5 that the
    // first put in.
    EXPECT_EQ(CheckCounter(counter, 5), 1);
    EXPECT_EQ(CheckCounter(counter, 5), 0);
    EXPECT_EQ(CheckCounter(counter, -1), 0);
    EXPECT_EQ(counter, (std::vector<int32_t>{3, 5, 7}));
}

// No flag marks the first contribution here, so Min must not let the empty starting cell win: b,
// A, c gives "A". Count includes an empty text but not a missing one, hence 3 from four values.
TEST(ValueCalcTest, ConsolidationStringRules) {
    const struct {
        TValueCalc Kind;
        std::vector<const char16_t*> Values;
        const char16_t* Expected;
    } cases[] = {
        {TValueCalc::vcCount, {u"a", NoStringValue, u"", u"b"}, u"3"},
        {TValueCalc::vcSum, {u"x", u"y", u"z"}, u"x..."},
        {TValueCalc::vcSum, {NoStringValue, u"", u"y"}, u"y"},
        {TValueCalc::vcTarget, {u"x", u"y"}, u"x..."},
        {TValueCalc::vcMax, {u"b", u"A", u"c"}, u"c"},
        {TValueCalc::vcMin, {u"b", u"A", u"c"}, u"A"},
        {TValueCalc::vcSet, {u"b", NoStringValue}, u"b"},
        {TValueCalc::vcAverage, {u"b"}, u"Invalid"},
        {TValueCalc::vcScript, {u"b"}, u""},
    };
    for (const auto& entry : cases) {
        TString cell;
        for (const char16_t* value : entry.Values) AggregateString(entry.Kind, value, cell);
        EXPECT_EQ(cell, entry.Expected);
    }
}

// At eight decimals -0.000000004 is 0.4 of the last place and rounds to zero, while 0.00000002 is
// two whole places and does not. NaN must not pass for zero, nor 1e300, which lies far beyond the
// range of any built-in integer.
TEST(ValueCalcTest, RoundedZeroAtEightDecimals) {
    EXPECT_TRUE(IsRoundedZero(0));
    EXPECT_TRUE(IsRoundedZero(0.000000001));
    EXPECT_TRUE(IsRoundedZero(-0.000000004));
    EXPECT_FALSE(IsRoundedZero(0.00000002));
    EXPECT_FALSE(IsRoundedZero(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsRoundedZero(1e300));
}

}  // namespace
}  // namespace molvex
