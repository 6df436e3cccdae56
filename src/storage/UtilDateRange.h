#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeDate.h"

namespace molvex {

// The calendar dimensions whose item numbers are dates: a day is year * 10000 + month * 100 + day,
// a week week-year * 100 + ISO week, a month year * 100 + month, a quarter (half year) year * 10 +
// its digit, a year and an offset year the year.
enum class TDateRangeKind : uint8_t { drDay, drWeek, drMonth, drQuarter, drHalfYear, drYear, drOffsetYear };

// The item numbers of the period a date rule makes of one item of that kind, shifted first by
// offset units of its kind (a day's offset of a multiple of 365 counts years, else one not a
// multiple of 30 days, else months): the whole year, the year to the date, its end, the twelve
// months up to it, or the same of the offset year that starts on the first of offsetMonth. Every
// date is clamped to 1990-01-01 .. 2100-01-01 before its number is formed, so numbers repeat at
// the ends; they are appended in the order of the period. Years and offset years take only the
// shift. False, appending nothing, when number is no date of its kind.
bool DateRangeNumbers(TDateRangeKind kind, int32_t number, int32_t offset, TDateCalc calc, int32_t offsetMonth,
                      std::vector<int32_t>& numbers);

}  // namespace molvex
