/*
 * Checks what the total, formula and tree axis values of a row hold before anything is assigned,
 * and which text an axis node yields. By default levels are 0, flags are off and object references
 * hold kNoRowObject. Formatting builds on that default: a node left untouched reads All in each
 * format tried, while one with an object takes its text from the dimension passed in.
 */
#include <gtest/gtest.h>

#include "model/tables/query/UtilRowState.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

TEST(RowStateTest, AnUntouchedRowHoldsZeroValues) {
    const TTotalValue total;
    EXPECT_EQ(total.Level, 0);
    EXPECT_FALSE(total.IsSum);
    const TFormulaValue formula;
    EXPECT_EQ(formula.FormulaObject, kNoRowObject);
    EXPECT_EQ(formula.Expression, kNoRowObject);
    EXPECT_TRUE(formula.Kind.empty() && formula.Doubles.empty() && formula.Strings.empty());
    EXPECT_FALSE(formula.IsSum || formula.Invisible || formula.Empty);
    const TTreeAxisValue axis;
    EXPECT_EQ(axis.AxisObject, kNoRowObject);
    EXPECT_EQ(axis.Level, 0);
    EXPECT_FALSE(axis.IsSum || axis.IsKpi || axis.Empty || axis.Invisible);
}

TEST(RowStateTest, TheAxisNodeWithoutAnObjectIsAll) {
    test::TModelDatabase database("row_state");
    TDimension& region = database.AddDimension(u"Region");
    TTreeAxisValue node;
    // The dimension may be null here because the node refers to no object.
    for (const char16_t* format : {u"", u"NAME", u"CAPTION1", u"ATTRIBUTE=Color"})
        EXPECT_EQ(FormatTreeAxisValue(node, nullptr, format, true, true), u"All");
    // With an object, the object's own text for the format.
    node.AxisObject = 0;
    EXPECT_EQ(FormatTreeAxisValue(node, &region, u"NAME", true, true), u"Region");
    EXPECT_EQ(FormatTreeAxisValue(node, &region, u"<NAME>", true, true), u"Region=<Region>");
}

}  // namespace
}  // namespace molvex
