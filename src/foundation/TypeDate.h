#pragma once

namespace molvex {

// The date calculation kinds of the fixed date dimensions and of consolidation's date ranges.
enum class TDateCalc {
    dcNone,
    dcYear,
    dcYearToDate,
    dcEndOfYear,
    dcRolling,
    dcOffsetYear,
    dcOffsetYearToDate,
    dcEndOfOffsetYear,
};

}  // namespace molvex
