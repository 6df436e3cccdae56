#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeStorage.h"

namespace molvex {

// How a field condition compares a record's value with its constant.
enum class TCompare : uint8_t {
    cpContains,
    cpEnds,
    cpEqual,
    cpGreater,
    cpGreaterEqual,
    cpLess,
    cpLessEqual,
    cpNotContains,
    cpStarts,
    cpUnequal
};

// One condition of a fields filter: a level (its item's name), a Double or a String field compared
// with a constant. The engine knows no names, so a level's condition comes with the item numbers
// whose names meet it, found by the planner with the same text rules.
struct TFieldFilter {
    TStorageFieldKind Kind = TStorageFieldKind::fkDouble;
    int32_t Index = 0;
    TCompare Compare = TCompare::cpEqual;
    double DoubleValue = 0;
    TString StringValue;
    // Level conditions: the accepted item numbers, ascending.
    std::vector<int32_t> Items;
};
using TFieldFilterArray = std::vector<TFieldFilter>;

}  // namespace molvex
