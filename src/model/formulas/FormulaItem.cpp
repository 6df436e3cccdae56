/*
 * Copies one item row's contents to another; both then point to the same item.
 */
#include "model/formulas/FormulaItem.h"

namespace molvex {

void TFormulaItem::Assign(const TFormulaItem& source) {
    FItem = source.FItem;
    FRubric = source.FRubric;
    FFactor = source.FFactor;
    FInvisible = source.FInvisible;
}

}  // namespace molvex
