/*
 * Supplies the week step for the date-shifting base as seven days each.
 */
#include "model/visual/functions/VisualItemIncWeek.h"

namespace molvex {

TVisualItemIncWeek::TVisualItemIncWeek()
    : TVisualItemOf(u"Inc Week", u"Adds weeks to a date. The date must be specified as 'YYYY-MM-DD' or 'YYYYMMDD'.",
                    u"") {}

bool TVisualItemIncWeek::Shift(double date, int32_t n, double& result) const {
    // Multiplied in 64 bits: 400000000 weeks are 2800000000 days, too many for 32.
    return ShiftDays(date, int64_t{7} * n, result);
}

}  // namespace molvex
