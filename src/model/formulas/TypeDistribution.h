#pragma once

#include <vector>

namespace molvex {

class TItem;

// One entry of a distribution: an item of the dimension and its weight. The item is the
// dimension's; an entry never outlives it, since deleted items leave every distribution first.
struct TDistributionItem {
    TItem* Item = nullptr;
    double Factor = 1.0;
};
using TDistributionItemArray = std::vector<TDistributionItem>;

}  // namespace molvex
