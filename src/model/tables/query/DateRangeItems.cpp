/*
 * Expands items of the date dimensions into the items of the periods a date rule yields for them.
 * Each item's dimension kind is mapped to a range kind, DateRangeNumbers turns the item number
 * into the numbers of the period, and these are looked up again in the same dimension. Items of
 * other kinds pass through unchanged, and one set shared by both paths keeps the result free of
 * duplicates.
 */
#include "model/tables/query/DateRangeItems.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "storage/UtilDateRange.h"

namespace molvex {

namespace {

std::optional<TDateRangeKind> RangeKind(TDimensionKind kind) {
    switch (kind) {
        case TDimensionKind::dkDay:
            return TDateRangeKind::drDay;
        case TDimensionKind::dkWeek:
            return TDateRangeKind::drWeek;
        case TDimensionKind::dkMonth:
            return TDateRangeKind::drMonth;
        case TDimensionKind::dkQuarter:
            return TDateRangeKind::drQuarter;
        case TDimensionKind::dkHalfYear:
            return TDateRangeKind::drHalfYear;
        case TDimensionKind::dkYear:
            return TDateRangeKind::drYear;
        case TDimensionKind::dkOffsetYear:
            return TDateRangeKind::drOffsetYear;
        default:
            return std::nullopt;
    }
}

}  // namespace

void DateCalcItems(const TItemArray& items, int32_t dateOffset, TDateCalc dateCalc, int32_t offsetMonth,
                   TItemArray& result) {
    // The result is emptied before items is read, so the two must not be the same array.
    result.clear();
    std::unordered_set<const TItem*> taken;
    // The vector keeps the order of first appearance; the set only answers whether an item is
    // already in it.
    const auto add = [&](TItem* item) {
        if (taken.insert(item).second) result.push_back(item);
    };
    std::vector<int32_t> numbers;
    for (TItem* item : items) {
        const TDimension* dimension = item->Dimension();
        const std::optional<TDateRangeKind> kind = dimension ? RangeKind(dimension->Kind()) : std::nullopt;
        if (!kind) {
            add(item);
            continue;
        }
        numbers.clear();
        if (!DateRangeNumbers(*kind, item->Number(), dateOffset, dateCalc, offsetMonth, numbers)) continue;
        for (const int32_t number : numbers)
            if (TItem* found = dimension->Items().FindItem(number)) add(found);
    }
}

}  // namespace molvex
