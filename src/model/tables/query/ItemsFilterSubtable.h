#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace molvex {

class TDimension;

// The item lists of a subtable: per dimension the items (ascending item numbers, each once) that a
// command naming the subtable is confined to. The tables' subtables implement it; an items filter
// narrows the levels of those dimensions by it.
class TItemsFilterSubtable {
public:
    virtual ~TItemsFilterSubtable() = default;
    virtual size_t FilterCount() const = 0;
    virtual const TDimension& FilterDimension(size_t index) const = 0;
    virtual const std::vector<int32_t>& FilterItems(size_t index) const = 0;
};

}  // namespace molvex
