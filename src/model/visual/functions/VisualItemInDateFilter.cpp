#include "model/visual/functions/VisualItemInDateFilter.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemInDateFilter::TVisualItemInDateFilter()
    : TVisualItemOf(u"In Date Filter", u"Checks if the query contains a date filter.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {u"Name of the date filter to be checked."});
}

void TVisualItemInDateFilter::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, 1);
}

bool TVisualItemInDateFilter::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    // The slot's own text buffer takes the name, so a run allocates only for a longer one; a text
    // is there already, and the other kinds do not read the buffer they write.
    TVisualVar& value = values[0];
    if (value.Kind != TVisualVarKind::Text) VisualVarToText(value, value.Text);
    value.SetBoolean(visual.InFilterDates(value.Text));
    return true;
}

}  // namespace molvex
