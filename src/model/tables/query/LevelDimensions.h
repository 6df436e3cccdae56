#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/tables/query/TypeAttributeFilter.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TDimension;
class TDimensionList;
class THttpCommandStrings;
class TStorage;

// The planner's view of a storage's levels: the engine keeps only each level's dimension number
// and date and time kind, and this finds the model's dimensions behind them, resolves the
// dimensions a command names to levels (a date or time dimension other than the storage's own
// resolves to the storage's date or time level, whose items are then converted), and writes the
// errors of that resolution.
class TLevelDimensions {
public:
    TLevelDimensions(TStorage& storage, const TDimensionList& dimensions)
        : FStorage(storage), FDimensions(dimensions) {}

    TStorage& Storage() const { return FStorage; }
    // What the engine keeps of a dimension.
    static TStorageDimension Describe(const TDimension& dimension);
    // The dimension as the storage's new last level; -1 while the storage holds records.
    int32_t AddDimension(const TDimension& dimension);
    // The model's dimension of a level.
    TDimension* Dimension(int32_t level) const;

    // The level of the dimension, or of the first level of that name (ignoring case and the blanks
    // around); -1 when none.
    int32_t FindDimension(const TDimension& dimension) const;
    int32_t FindDimension(TStringView name) const;
    // The level a dimension's items are found on: the first date (time) level for a date (time)
    // dimension, else its own level.
    int32_t FindDimensionAndDateTime(const TDimension& dimension) const;
    // The database's dimension of that name and its level as above; false when there is no such
    // dimension or it has no level.
    bool FindDimensionAndDateTime(TStringView name, int32_t& level, TDimension*& dimension) const;

    // The level of a dimension a command names: its own level, else for a date (time) dimension
    // the storage's date (time) level that is no date-number (time-number) one, with conversion.
    // "Dimension not in table." with Dimension otherwise.
    bool ParseDimension(const TDimension& dimension, int32_t& level, bool& conversion,
                        THttpCommandStrings& output) const;
    int32_t ParseDimension(const TDimension& dimension, THttpCommandStrings& output) const;
    // FILTERATTRIBUTE: entries [Dimension].[Attribute].[Value]. An entry of other than three parts
    // is "Invalid attribute."; a dimension that the database lacks or that has no level here is
    // "Dimension not found." with Dimension. Entries before a failing one stay appended.
    bool ParseAttribute(TStringView text, TAttributeFilterArray& attributes, THttpCommandStrings& output) const;

private:
    TStorage& FStorage;
    const TDimensionList& FDimensions;
};

}  // namespace molvex
