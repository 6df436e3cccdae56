#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// The sum name a restriction stores for a tree's top: every item of the tree. As in every reference
// that allows the top, the name finds the top before any sum of that name.
inline constexpr char16_t kSourceTopSum[] = u"<Top>";

// A tree sum a restriction on items is built from: the tree by its number in the dimension, the
// sum by its name as the tree stores it (kSourceTopSum for the top).
struct TSourceTreeSum {
    int32_t Tree = 0;
    TString Sum;
};
using TSourceTreeSumArray = std::vector<TSourceTreeSum>;

// The items of one dimension a user may see, in the plain form a filter over item numbers reads:
// All for a user without restriction, otherwise the permitted item numbers, sorted ascending and
// each once (possibly none: a restriction that admits nothing).
struct TPermittedItems {
    bool All = true;
    std::vector<int32_t> Numbers;

    bool Contains(int32_t number) const { return All || std::binary_search(Numbers.begin(), Numbers.end(), number); }
};
// Shared and never changed once made, so a caller may keep it past the lock it was taken under.
using TPermittedItemsPtr = std::shared_ptr<const TPermittedItems>;

}  // namespace molvex
