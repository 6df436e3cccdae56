/*
 * Puts the running row index kept by the visual into the result slot. The function has no inputs,
 * so values[0] is only written, not read, and the record is ignored; without cumulated state the
 * result is 0.
 */
#include "model/visual/functions/VisualItemCumulatedIndex.h"

#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemCumulatedIndex::TVisualItemCumulatedIndex()
    : TVisualItemOf(u"Cumulated Index", u"Index of the record, starting with one.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemCumulatedIndex::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemCumulatedIndex::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    const TVisualCumulated* cumulated = visual.Cumulated();
    values[0].SetDouble(cumulated ? cumulated->Index : 0);
    return true;
}

}  // namespace molvex
