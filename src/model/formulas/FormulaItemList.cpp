/*
 * Keeps pointers to item rows in a vector sorted by item number. Lookup, insertion and deletion
 * share one binary search, so they agree on the order; it holds only while the numbers of the held
 * items stay unchanged.
 */
#include "model/formulas/FormulaItemList.h"

#include <algorithm>

#include "model/dimensions/Item.h"
#include "model/formulas/FormulaItem.h"

namespace molvex {

TFormulaItem* TFormulaItemList::FindFormulaItem(int32_t number) const {
    size_t index;
    return FindFormulaItem(number, index);
}

TFormulaItem* TFormulaItemList::FindFormulaItem(int32_t number, size_t& index) const {
    // With the numbers 2, 5 and 9 held, 5 gives index 1 and its row, while 6 gives index 2 and
    // nullptr; 10 gives index 3, the end.
    const auto at = std::lower_bound(FList.begin(), FList.end(), number,
                                     [](const TFormulaItem* row, int32_t n) { return row->Item().Number() < n; });
    index = static_cast<size_t>(at - FList.begin());
    return at != FList.end() && (*at)->Item().Number() == number ? *at : nullptr;
}

int32_t TFormulaItemList::FindIndex(int32_t number) const {
    size_t index;
    return FindFormulaItem(number, index) ? static_cast<int32_t>(index) : -1;
}

void TFormulaItemList::InsertFormulaItem(TFormulaItem& row) {
    size_t index;
    if (!FindFormulaItem(row.Item().Number(), index)) FList.insert(FList.begin() + static_cast<ptrdiff_t>(index), &row);
}

void TFormulaItemList::DeleteIndex(size_t index) { FList.erase(FList.begin() + static_cast<ptrdiff_t>(index)); }

bool TFormulaItemList::DeleteFormulaItem(const TFormulaItem& row) {
    size_t index;
    if (!FindFormulaItem(row.Item().Number(), index)) return false;
    DeleteIndex(index);
    return true;
}

int32_t TFormulaItemList::DeleteFormulaItems(const std::vector<TFormulaItem*>& rows) {
    int32_t found = 0;
    // A number listed twice counts once, as its entry is gone by the second pass.
    for (const TFormulaItem* row : rows)
        if (DeleteFormulaItem(*row)) ++found;
    return found;
}

}  // namespace molvex
