#include "storage/ConsolidationSort.h"

#include <algorithm>
#include <cmath>

#include "foundation/UtilString.h"
#include "storage/ConsolidationStorage.h"
#include "storage/ConsolidationVisual.h"
#include "storage/StorageSelect.h"
#include "storage/UtilQuickSort.h"

namespace molvex {

namespace {

// One key prepared for a sort: its select, its direction, and for a dimension key the rank of each
// record's item.
struct TPreparedKey {
    const TSelect* Select = nullptr;
    bool Descending = false;
    std::vector<int32_t> Ranks;
};

class TRowCompare {
public:
    TRowCompare(const TConsolidationStorage& result, const std::vector<TPreparedKey>& keys,
                const TConsolidationVisual* visual)
        : FResult(result), FKeys(keys), FVisual(visual) {}

    double Double(uint32_t record, const TSelect& select) const {
        return FVisual != nullptr ? FVisual->Double(record, select) : FResult.SelectDouble(record, select);
    }
    const TString& String(uint32_t record, const TSelect& select) const {
        return FVisual != nullptr ? FVisual->String(record, select) : FResult.SelectString(record, select);
    }

    // Below 0, 0 or above 0; a difference that is not a number decides too, as a difference of
    // infinities does, and then counts as neither below nor above.
    double operator()(uint32_t a, uint32_t b) const {
        for (const TPreparedKey& key : FKeys) {
            const TSelect& select = *key.Select;
            double difference = 0;
            switch (select.Kind) {
                case TSelectKind::skDimension:
                    difference = key.Ranks.empty() ? static_cast<double>(FResult.SelectItem(a, select)) -
                                                         FResult.SelectItem(b, select)
                                                   : static_cast<double>(key.Ranks[a]) - key.Ranks[b];
                    break;
                case TSelectKind::skDouble:
                    difference = Double(a, select) - Double(b, select);
                    break;
                case TSelectKind::skString:
                    difference = StrCompareText(String(a, select), String(b, select));
                    break;
            }
            if (difference != 0) return key.Descending ? -difference : difference;
        }
        return 0;
    }

private:
    const TConsolidationStorage& FResult;
    const std::vector<TPreparedKey>& FKeys;
    const TConsolidationVisual* FVisual;
};

// The first limit rows by compare, sorted, in place of rows' first limit positions, the other rows
// after them in their previous order; false, leaving rows as they are, where the keys alone do not
// decide those positions: a NaN in a number key (its differences compare as neither below nor above,
// so the order is not one the rows can be selected by), two of the first rows comparing equal, or a
// row beyond them comparing equal to the last of them.
bool SelectFirst(const TConsolidationStorage& result, const std::vector<TPreparedKey>& keys, const TRowCompare& compare,
                 std::vector<uint32_t>& rows, size_t limit) {
    for (const TPreparedKey& key : keys) {
        if (key.Select->Kind != TSelectKind::skDouble) continue;
        for (const uint32_t row : rows)
            if (std::isnan(compare.Double(row, *key.Select))) return false;
    }
    const auto before = [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; };
    // A heap of the best rows seen, the worst of them on top.
    std::vector<uint32_t> first;
    first.reserve(limit);
    for (const uint32_t row : rows) {
        if (first.size() < limit) {
            first.push_back(row);
            std::push_heap(first.begin(), first.end(), before);
        } else if (before(row, first.front())) {
            std::pop_heap(first.begin(), first.end(), before);
            first.back() = row;
            std::push_heap(first.begin(), first.end(), before);
        }
    }
    const uint32_t last = first.front();
    size_t notAfter = 0;
    for (const uint32_t row : rows)
        if (!before(last, row)) ++notAfter;
    if (notAfter != limit) return false;
    std::sort_heap(first.begin(), first.end(), before);
    for (size_t index = 1; index < first.size(); ++index)
        if (!before(first[index - 1], first[index])) return false;
    std::vector<bool> chosen(static_cast<size_t>(result.Count()), false);
    for (const uint32_t row : first) chosen[row] = true;
    std::vector<uint32_t> ordered = std::move(first);
    ordered.reserve(rows.size());
    for (const uint32_t row : rows)
        if (!chosen[row]) ordered.push_back(row);
    rows = std::move(ordered);
    return true;
}

}  // namespace

bool TConsolidationSort::Add(TStringView caption, TOrder order) {
    for (const TSort& sort : FList)
        if (StrSame(sort.Caption, caption)) return false;
    FList.push_back({TString(caption), order, -1, {}});
    return true;
}

bool TConsolidationSort::Bind(const TStorageSelect& selects, TString& missing) {
    FSelects = &selects;
    FHasField = false;
    FHasCalc = false;
    for (TSort& sort : FList) {
        const TSelect* select = selects.FindCaption(sort.Caption);
        if (select == nullptr) {
            missing = sort.Caption;
            return false;
        }
        sort.Select = select->Index;
        if (select->IsCalculated()) {
            FHasCalc = true;
        } else {
            FHasField = true;
        }
    }
    return true;
}

void TConsolidationSort::SetRanks(int32_t key, std::vector<std::pair<int32_t, int32_t>> ranks) {
    FList[static_cast<size_t>(key)].Ranks = std::move(ranks);
}

void TConsolidationSort::Sort(const TConsolidationStorage& result, std::vector<uint32_t>& rows, size_t limit,
                              const TConsolidationVisual* visual) const {
    if (rows.size() < 2 || FList.empty() || FSelects == nullptr) return;
    std::vector<TPreparedKey> keys;
    for (const TSort& sort : FList) {
        TPreparedKey& key = keys.emplace_back();
        key.Select = &(*FSelects)[sort.Select];
        key.Descending = sort.Order == TOrder::orDescending;
        if (key.Select->Kind != TSelectKind::skDimension || sort.Ranks.empty()) continue;
        // Items without a rank of their own (none, when the planner ranked the whole level) sort
        // after the ranked ones.
        key.Ranks.resize(static_cast<size_t>(result.Count()));
        for (uint32_t record = 0; record < key.Ranks.size(); ++record) {
            const int32_t item = result.SelectItem(record, *key.Select);
            const auto place = std::lower_bound(
                sort.Ranks.begin(), sort.Ranks.end(), item,
                [](const std::pair<int32_t, int32_t>& entry, int32_t number) { return entry.first < number; });
            key.Ranks[record] = place != sort.Ranks.end() && place->first == item ? place->second : INT32_MAX;
        }
    }
    const TRowCompare compare(result, keys, visual);
    if (limit > 0 && limit < rows.size() && SelectFirst(result, keys, compare, rows, limit)) return;
    QuickSort(std::span<uint32_t>(rows), 0, static_cast<int64_t>(rows.size()) - 1, compare);
}

}  // namespace molvex
