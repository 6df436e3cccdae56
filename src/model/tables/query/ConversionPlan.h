#pragma once

#include <memory>
#include <vector>

#include "storage/TypeItemConversion.h"

namespace molvex {

class TDimension;

// The conversion of a date or time dimension's items to another fixed date or time dimension as an
// array by item number (TItemConversion): the number of the item each converts to, -1 where an item
// does not convert (a date to a time, no link). The engine's filters and selects read these arrays
// instead of the items' links.
TItemConversion BuildConversion(const TDimension& source, const TDimension& target);

// The same, shared with the requests before: a conversion is kept while neither dimension's items,
// the calendar nor the database's first month of the year changed since it was built.
std::shared_ptr<const TItemConversion> SharedConversion(const TDimension& source, const TDimension& target);

// The conversions one request needs, each built once however many filters and selects use it.
class TConversionPlan {
public:
    // The conversion of BuildConversion for the pair; it lives as long as the plan.
    const TItemConversion& Conversion(const TDimension& source, const TDimension& target);

private:
    struct TEntry {
        const TDimension* Source = nullptr;
        const TDimension* Target = nullptr;
        std::shared_ptr<const TItemConversion> Conversion;
    };
    std::vector<TEntry> FEntries;
};

}  // namespace molvex
