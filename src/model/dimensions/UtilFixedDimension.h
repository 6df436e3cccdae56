#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeDimension.h"

namespace molvex {

class TDimension;
class THttpCommandStrings;
class TItem;

// The process-wide placeholder objects: a dimension with the one item "<Default>", the item
// "<Top>" and the item "ConversionError". Built once at start-up (and on first use).
void CreateDefaultObjects();
void FreeDefaultObjects();
TDimension* DefaultDimension();
TItem* DefaultItem();
TItem* TopItem();
TItem* ConversionErrorItem();

// The item of the database's fixed dimension of that kind that a calendar item links to;
// ConversionErrorItem() when there is none.
TItem* FixedLink(const TItem& item, TDimensionKind kind);
// The item of the target dimension that a calendar item converts to; the item itself for its own
// dimension; ConversionErrorItem() when it does not convert.
TItem* ConvertItem(TItem& item, const TDimension& target);
// Its number, -1 for ConversionErrorItem().
int32_t ConvertItemNumber(TItem& item, const TDimension& target);
// The item shifted by offset units of its calendar dimension; the item itself for an offset of 0,
// a kind without a shift, or a result the dimension does not hold.
TItem* OffsetItem(TItem& item, int32_t offset, int32_t offsetMonth);

// "Too many items in dimension." with Dimension= and MaxItems= when the dimension is full.
bool CheckMaxItems(THttpCommandStrings& output, const TDimension& dimension);
// "ALL"/"A", "DATE"/"D", "TIME"/"T", "DATETIME"/"DT", "CUSTOM"/"C", compared exactly; otherwise
// "Invalid group." with Group=.
bool ParseDimensionGroup(THttpCommandStrings& output, TStringView text, TDimensionGroupFilter& filter);
bool DimensionGroupAccepts(TDimensionGroupFilter filter, TDimensionGroup group);

}  // namespace molvex
