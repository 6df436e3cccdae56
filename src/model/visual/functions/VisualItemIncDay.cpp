/*
 * Supplies the day step for the shared date-shifting base, which calls Shift with the date and the
 * count; success or failure passes through unchanged.
 */
#include "model/visual/functions/VisualItemIncDay.h"

namespace molvex {

TVisualItemIncDay::TVisualItemIncDay()
    : TVisualItemOf(u"Inc Day", u"Adds days to a date. The date must be specified as 'YYYY-MM-DD' or 'YYYYMMDD'.",
                    u"Number of days to be added.") {}

bool TVisualItemIncDay::Shift(double date, int32_t n, double& result) const { return ShiftDays(date, n, result); }

}  // namespace molvex
