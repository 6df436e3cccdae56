#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeConsolidation.h"

namespace molvex {

class TConsolidationStorage;
class TConsolidationVisual;
class TStorageSelect;

// The sort of a consolidation's answer rows (SORT): keys by column caption, each ascending or
// descending, tried in order. A dimension column orders by the text its items are written with,
// which the engine does not know: the planner hands each dimension key the rank of every result
// item in that text order (items of equal text share a rank). Number columns order by difference,
// text columns ignoring case as the locale orders. The sort is the classic quicksort with a middle
// pivot, so rows that compare equal on every key may leave their item order, the same way on
// every run.
class TConsolidationSort {
public:
    struct TSort {
        TString Caption;
        TOrder Order = TOrder::orAscending;
        // The select of the caption, by its index in the select list; -1 before Bind.
        int32_t Select = -1;
        // Dimension keys: (item, rank) ascending by item; without them items order by number.
        std::vector<std::pair<int32_t, int32_t>> Ranks;
    };

    const std::vector<TSort>& List() const { return FList; }
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    // Appends a key; false when a key of that caption (ignoring case and surrounding blanks) is
    // there already.
    bool Add(TStringView caption, TOrder order);
    // Binds every key to the first select of its caption; false with the caption of the first key
    // no select has.
    bool Bind(const TStorageSelect& selects, TString& missing);
    bool HasField() const { return FHasField; }
    bool HasCalc() const { return FHasCalc; }
    void SetRanks(int32_t key, std::vector<std::pair<int32_t, int32_t>> ranks);

    // Sorts rows (records of the result) by the keys. The result must be filled from the selects
    // the keys are bound to. With a limit below the rows' count only the first limit positions must
    // come out as the full sort puts them (MAXRECORDS answers read no further): where those rows are
    // decided by the keys alone, they are selected instead of sorting every row, and the others
    // follow in their previous order; where a tie or a NaN key leaves them to the quicksort's way
    // with equal rows, every row is sorted as without a limit. With a visual, the Double and String
    // columns are read as it left them.
    void Sort(const TConsolidationStorage& result, std::vector<uint32_t>& rows, size_t limit = 0,
              const TConsolidationVisual* visual = nullptr) const;

private:
    std::vector<TSort> FList;
    const TStorageSelect* FSelects = nullptr;
    bool FHasField = false;
    bool FHasCalc = false;
};

}  // namespace molvex
