/*
 * Supplies the month step for the shared date-shifting base.
 */
#include "model/visual/functions/VisualItemIncMonth.h"

namespace molvex {

TVisualItemIncMonth::TVisualItemIncMonth()
    : TVisualItemOf(u"Inc Month", u"Adds months to a date. The date must be specified as 'YYYY-MM-DD' or 'YYYYMMDD'.",
                    u"Number of months to be added.") {}

// With n = 1, 31 January becomes the last day of February, the 28th or 29th.
bool TVisualItemIncMonth::Shift(double date, int32_t n, double& result) const { return ShiftMonths(date, n, result); }

}  // namespace molvex
