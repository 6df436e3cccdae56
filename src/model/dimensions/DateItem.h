#pragma once

#include "model/dimensions/Item.h"
#include "model/dimensions/TypeDimension.h"

namespace molvex {

// An item of the Day, Week, Month, Quarter, HalfYear, Year or OffsetYear dimension, linked to the
// items of the other calendar dimensions that contain it. The links are shared by every database
// and read through the item's position; only the OffsetYear link follows the database's offset
// month.
class TDateItem : public TItem {
public:
    using TItem::TItem;

    // The linked item in the database's fixed dimension of that kind (dkDay to dkHalfYearOfYear);
    // ConversionErrorItem() when that item does not exist or the kind is no date kind.
    TItem* Link(TDimensionKind kind) const;
};

}  // namespace molvex
