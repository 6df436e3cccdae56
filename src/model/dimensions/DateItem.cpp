/*
 * Finds an item's linked calendar item by handing itself to FixedLink.
 */
#include "model/dimensions/DateItem.h"

#include "model/dimensions/UtilFixedDimension.h"

namespace molvex {

TItem* TDateItem::Link(TDimensionKind kind) const { return FixedLink(*this, kind); }

}  // namespace molvex
