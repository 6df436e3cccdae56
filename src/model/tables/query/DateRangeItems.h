#pragma once

#include <cstdint>

#include "foundation/TypeDate.h"
#include "model/dimensions/Item.h"

namespace molvex {

// The items of the periods a date rule makes of items of the fixed date dimensions (days, weeks,
// months, quarters, half years, years, offset years), each shifted first by dateOffset units of
// its dimension, in the order they are found and each once; an item of any other dimension stands
// for itself. A period's date that has no item in its dimension is left out, and so is an item
// whose number is no date. offsetMonth is the database's.
void DateCalcItems(const TItemArray& items, int32_t dateOffset, TDateCalc dateCalc, int32_t offsetMonth,
                   TItemArray& result);

}  // namespace molvex
