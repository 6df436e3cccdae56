#pragma once

#include <vector>

namespace molvex {

class TDimension;
using TDimensionArray = std::vector<TDimension*>;

enum class TDimensionGroup { dgNone, dgDefault, dgDate, dgTime, dgCustom };

enum class TDimensionKind {
    dkDefault,
    dkDay,
    dkWeek,
    dkMonth,
    dkQuarter,
    dkHalfYear,
    dkYear,
    dkOffsetYear,
    dkDayOfWeek,
    dkDayOfMonth,
    dkDayOfYear,
    dkWeekOfYear,
    dkMonthOfYear,
    dkQuarterOfYear,
    dkHalfYearOfYear,
    dkSecond,
    dkMinute,
    dkHour,
    dkHalfDay,
    dkSecondOfMinute,
    dkSecondOfHour,
    dkMinuteOfHour
};
inline constexpr int kDimensionKindCount = 22;

// The dimensions a listing keeps, by group.
enum class TDimensionGroupFilter { gfAll, gfDate, gfTime, gfDateTime, gfCustom };

}  // namespace molvex
