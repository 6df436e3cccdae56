#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeAttribute.h"

namespace molvex {

class TDimension;

// One attribute filter entry (FILTERATTRIBUTE): the storage level of the dimension named, that
// dimension of the database, and the attribute's name and value.
struct TAttributeFilter {
    int32_t Level = -1;
    TDimension* AttributeDimension = nullptr;
    TAttribute Attribute;
};
using TAttributeFilterArray = std::vector<TAttributeFilter>;

}  // namespace molvex
