#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeAttribute.h"

namespace molvex {

class TDimension;

// One attribute filter entry (FILTERATTRIBUTE): the storage level of the dimension named, that
// dimension of the database, and the attribute's name and value.
struct TStorageAttribute {
    int32_t StorageIndex = -1;
    TDimension* AttributeDimension = nullptr;
    TAttribute Attribute;
};
using TStorageAttributeArray = std::vector<TStorageAttribute>;

}  // namespace molvex
