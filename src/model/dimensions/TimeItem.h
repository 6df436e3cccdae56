#pragma once

#include "model/dimensions/Item.h"
#include "model/dimensions/TypeDimension.h"

namespace molvex {

// An item of the Second, Minute, Hour or HalfDay dimension, linked to the items of the other time
// dimensions that contain it (shared by every database, read through the item's position).
class TTimeItem : public TItem {
public:
    using TItem::TItem;

    // The linked item in the database's fixed dimension of that kind (dkSecond to dkMinuteOfHour);
    // ConversionErrorItem() when that item does not exist or the kind is no time kind.
    TItem* Link(TDimensionKind kind) const;
};

}  // namespace molvex
