#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TDimension;
class TItem;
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

// What a command on one dimension needs of it: the read right; the write right; the write right on
// a dimension whose items may change (not a fixed one); the read right on a main date or time
// dimension, from whose items conversions start.
enum class TDimensionAccess { daRead, daWrite, daChange, daConversion };

// How the listings of the tables that use dimensions or items name them: the Table values (none
// for all tables), in brackets or not, and whether the objects no table uses are listed.
struct TTablesOptions {
    TStringList Tables{};
    bool Brackets = false;
    bool Nulls = true;
};

// A change of records from one item of a dimension to another (Old nullptr: from every item of the
// dimension). Index is left 0 by the parser; the table that changes records keeps the dimension's
// level in its storage there.
struct TChange {
    TDimension* Dimension = nullptr;
    TItem* Old = nullptr;
    TItem* New = nullptr;
    int32_t Index = 0;
};
using TChangeArray = std::vector<TChange>;

}  // namespace molvex
