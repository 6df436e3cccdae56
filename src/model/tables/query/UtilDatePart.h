#pragma once

#include "model/dimensions/Item.h"

namespace molvex {

class TDimension;

// Items of fixed date or time dimensions that a table does not have, given to name a record of a
// table that holds a composite one: a year, a month of year and a day of month name a day.

// Appends the item unless it is nullptr, of no date or time dimension, or of a dimension the list
// already holds an item of (the first one stays).
void AddDatePartItem(TItemArray& parts, TItem* item);
// The item of the target dimension that the parts compose, by its number (a day's YYYYMMDD from a
// year, a month of year and a day of month, or from a month and a day of month); nullptr when the
// parts do not determine one or the target holds no such item. Only Day, Week, Month, Quarter,
// HalfYear, Second and Minute are composed.
TItem* ComposeDateTimeItem(const TItemArray& parts, const TDimension& target);

}  // namespace molvex
