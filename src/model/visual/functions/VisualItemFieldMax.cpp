/*
 * Picks the bound field's element from the maxima in the visual's totals. The record is ignored,
 * so the result changes only with the totals or the binding; a field that is not a Double gives 0.
 */
#include "model/visual/functions/VisualItemFieldMax.h"

#include "model/visual/Visual.h"

namespace molvex {

TVisualItemFieldMax::TVisualItemFieldMax()
    : TVisualItemOf(u"Field Max", u"Maximum value of a field from the query.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {u"Name of the field."});
}

bool TVisualItemFieldMax::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    const TVisualTotals* totals = visual.Totals();
    values[0].SetDouble(totals ? DoubleAt(totals->Max) : 0);
    return true;
}

}  // namespace molvex
