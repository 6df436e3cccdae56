/*
 * Hands a time item to FixedLink, which finds its counterpart.
 */
#include "model/dimensions/TimeItem.h"

#include "model/dimensions/UtilFixedDimension.h"

namespace molvex {

TItem* TTimeItem::Link(TDimensionKind kind) const { return FixedLink(*this, kind); }

}  // namespace molvex
