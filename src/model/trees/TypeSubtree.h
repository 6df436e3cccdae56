#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeSelection.h"

namespace molvex {

// A subtree's entries are those of an item selection.
using TSubtreeKind = TSelectionKind;

// One entry of a subtree: a sum by its name or a dimension item by its number, never by object, so
// that entries outlive the tree's nodes, which an import or a copy of the tree makes anew.
struct TSubtreeItem {
    TSubtreeKind Kind = TSubtreeKind::skItem;
    int32_t Item = 0;
    TString Sum{};
};
using TSubtreeItemArray = std::vector<TSubtreeItem>;

}  // namespace molvex
