/*
 * Supplies the year step for the date-shifting base as twelve months each.
 */
#include "model/visual/functions/VisualItemIncYear.h"

namespace molvex {

TVisualItemIncYear::TVisualItemIncYear()
    : TVisualItemOf(u"Inc Year", u"Adds years to a date. The date must be specified as 'YYYY-MM-DD' or 'YYYYMMDD'.",
                    u"Number of years to be added.") {}

bool TVisualItemIncYear::Shift(double date, int32_t n, double& result) const {
    // Multiplied in 64 bits: 200000000 years are 2400000000 months, too many for 32.
    return ShiftMonths(date, int64_t{12} * n, result);
}

}  // namespace molvex
