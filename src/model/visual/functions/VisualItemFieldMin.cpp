/*
 * Picks the bound field's element from the minima in the visual's totals, without looking at the
 * record. A result of 0 can also mean that there are no totals or that the field is not a Double.
 */
#include "model/visual/functions/VisualItemFieldMin.h"

#include "model/visual/Visual.h"

namespace molvex {

TVisualItemFieldMin::TVisualItemFieldMin()
    : TVisualItemOf(u"Field Min", u"Minimum value of a field from the query.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {u"Name of the field."});
}

bool TVisualItemFieldMin::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    const TVisualTotals* totals = visual.Totals();
    values[0].SetDouble(totals ? DoubleAt(totals->Min) : 0);
    return true;
}

}  // namespace molvex
