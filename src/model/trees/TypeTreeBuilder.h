#pragma once

#include <cstdint>
#include <vector>

namespace molvex {

// One key of the order in which a builder places its matched items: the item's name or one of its
// captions. tbNone has no text and never stands in a stored sort.
enum class TTreeBuilderSort : uint8_t {
    tbNone,
    tbName,
    tbCaption1,
    tbCaption2,
    tbCaption3,
    tbCaption4,
    tbCaption5,
    tbCaption6,
    tbCaption7,
    tbCaption8,
    tbCaption9,
    tbCaption10
};
// The sort keys of a sum's built items, first key first.
using TTreeBuilderSortArray = std::vector<TTreeBuilderSort>;

}  // namespace molvex
