/*
 * Finds a composite date or time item from separate parts by arithmetic on item numbers.
 * AddDatePartItem collects the parts; ComposeDateTimeItem sorts their numbers by dimension kind,
 * combines them with decimal weights and looks the result up in the target dimension. Dates are
 * not checked against a calendar: a combination counts only if the target holds an item with that
 * number.
 */
#include "model/tables/query/UtilDatePart.h"

#include <array>
#include <optional>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TypeDimension.h"

namespace molvex {

namespace {

using K = TDimensionKind;

// The item number of each fixed dimension among the parts; empty where none is given.
using TPartNumbers = std::array<std::optional<int64_t>, kDimensionKindCount>;

std::optional<int64_t> Part(const TPartNumbers& numbers, K kind) { return numbers[static_cast<size_t>(kind)]; }

// The number of a composition rule: each part times its weight, summed; empty when a part is
// missing.
std::optional<int64_t> Rule(const TPartNumbers& numbers, std::initializer_list<std::pair<K, int64_t>> parts) {
    // Year 2024, month 3 and day 15 give 2024 * 10000 + 3 * 100 + 15 = 20240315.
    int64_t number = 0;
    for (const auto& [kind, weight] : parts) {
        const std::optional<int64_t> part = Part(numbers, kind);
        // Absence is kept apart from zero because 0 is a real part: hour 0, minute 5, second 9
        // compose 509.
        if (!part) return std::nullopt;
        number += *part * weight;
    }
    return number;
}

TItem* Find(const TDimension& target, std::optional<int64_t> number) {
    // The range test has to precede the cast, which could otherwise turn a too large sum into the
    // number of another item.
    if (!number || *number < INT32_MIN || *number > INT32_MAX) return nullptr;
    return target.Items().FindItem(static_cast<int32_t>(*number));
}

bool IsDateOrTime(const TDimension& dimension) { return dimension.IsDate() || dimension.IsTime(); }

}  // namespace

void AddDatePartItem(TItemArray& parts, TItem* item) {
    // Refusing items without a dimension here lets ComposeDateTimeItem dereference each part's
    // Dimension().
    if (!item || !item->Dimension() || !IsDateOrTime(*item->Dimension())) return;
    for (const TItem* part : parts)
        if (part->Dimension() == item->Dimension()) return;
    parts.push_back(item);
}

TItem* ComposeDateTimeItem(const TItemArray& parts, const TDimension& target) {
    if (parts.empty()) return nullptr;
    TPartNumbers numbers;
    for (const TItem* part : parts) {
        const TDimension& dimension = *part->Dimension();
        if (dimension.Kind() == K::dkDefault) continue;
        std::optional<int64_t>& slot = numbers[static_cast<size_t>(dimension.Kind())];
        // Two dimensions of the same kind share a slot, and the earlier part in the list wins.
        if (!slot) slot = part->Number();
    }
    // The first rule, then the second when the first misses a part or finds no item.
    const auto compose = [&](std::optional<int64_t> first, std::optional<int64_t> second) -> TItem* {
        // The second rule also runs when the first gave a number that the target lacks. For a day
        // it uses the month's own number: 202403 * 100 + 15 is again 20240315.
        if (TItem* item = Find(target, first)) return item;
        return Find(target, second);
    };
    switch (target.Kind()) {
        case K::dkDay:
            return compose(Rule(numbers, {{K::dkYear, 10000}, {K::dkMonthOfYear, 100}, {K::dkDayOfMonth, 1}}),
                           Rule(numbers, {{K::dkMonth, 100}, {K::dkDayOfMonth, 1}}));
        case K::dkWeek:
            return compose(Rule(numbers, {{K::dkYear, 100}, {K::dkWeekOfYear, 1}}), std::nullopt);
        case K::dkMonth:
            return compose(Rule(numbers, {{K::dkYear, 100}, {K::dkMonthOfYear, 1}}), std::nullopt);
        // Quarters and half-years need one digit, so the year's weight is 10: the third quarter of
        // 2024 is 20243.
        case K::dkQuarter:
            return compose(Rule(numbers, {{K::dkYear, 10}, {K::dkQuarterOfYear, 1}}), std::nullopt);
        case K::dkHalfYear:
            return compose(Rule(numbers, {{K::dkYear, 10}, {K::dkHalfYearOfYear, 1}}), std::nullopt);
        case K::dkSecond:
            return compose(Rule(numbers, {{K::dkHour, 10000}, {K::dkMinuteOfHour, 100}, {K::dkSecondOfMinute, 1}}),
                           Rule(numbers, {{K::dkMinute, 100}, {K::dkSecondOfMinute, 1}}));
        case K::dkMinute:
            return compose(Rule(numbers, {{K::dkHour, 100}, {K::dkMinuteOfHour, 1}}), std::nullopt);
        default:
            return nullptr;
    }
}

}  // namespace molvex
