#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace molvex {

class TFormulaItem;

// The item rows of a formula by item number: sorted ascending, at most one row per number (the
// first one entered). It does not own the rows.
class TFormulaItemList {
public:
    size_t Count() const { return FList.size(); }
    TFormulaItem& operator[](size_t index) const { return *FList[index]; }

    TFormulaItem* FindFormulaItem(int32_t number) const;
    // The row, with index its position; when absent nullptr, with index where it would go.
    TFormulaItem* FindFormulaItem(int32_t number, size_t& index) const;
    int32_t FindIndex(int32_t number) const;
    // Nothing when a row of that number is held already.
    void InsertFormulaItem(TFormulaItem& row);
    void DeleteIndex(size_t index);
    // The entry of the row's item number, whichever row it holds; false when there is none.
    bool DeleteFormulaItem(const TFormulaItem& row);
    int32_t DeleteFormulaItems(const std::vector<TFormulaItem*>& rows);
    void Assign(const TFormulaItemList& source) { FList = source.FList; }
    void Clear() { FList.clear(); }

private:
    std::vector<TFormulaItem*> FList;
};

}  // namespace molvex
