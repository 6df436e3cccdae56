/*
 * Picks the bound field's element from the sums in the visual's totals, whatever the record. These
 * are whole sums, unlike the running ones CumulatedSum reads; a field that is not a Double gives
 * 0.
 */
#include "model/visual/functions/VisualItemFieldSum.h"

#include "model/visual/Visual.h"

namespace molvex {

TVisualItemFieldSum::TVisualItemFieldSum()
    : TVisualItemOf(u"Field Sum", u"Summary value of a field from the query.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {u"Name of the field."});
}

bool TVisualItemFieldSum::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    const TVisualTotals* totals = visual.Totals();
    values[0].SetDouble(totals ? DoubleAt(totals->Sum) : 0);
    return true;
}

}  // namespace molvex
