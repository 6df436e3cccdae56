/*
 * Picks one element of the running sums the visual keeps. Compile and the binding come from
 * TVisualItemFieldBound, whose DoubleAt gives 0 for a field that is not a Double or lies outside
 * the sums.
 */
#include "model/visual/functions/VisualItemCumulatedSum.h"

#include "model/visual/Visual.h"

namespace molvex {

TVisualItemCumulatedSum::TVisualItemCumulatedSum()
    : TVisualItemOf(u"Cumulated Sum", u"The values from the first to the current record are added.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {});
}

bool TVisualItemCumulatedSum::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    const TVisualCumulated* cumulated = visual.Cumulated();
    values[0].SetDouble(cumulated ? DoubleAt(cumulated->Sum) : 0);
    return true;
}

}  // namespace molvex
