/*
 * Reports whether the current tree row is a sum with a KPI, taking the answer from the state of
 * the visual and not from the record.
 */
#include "model/visual/functions/VisualItemIsKpi.h"

#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualItemTreeRow.h"

namespace molvex {

TVisualItemIsKpi::TVisualItemIsKpi()
    : TVisualItemOf(u"Is KPI", u"The command is used in trees. It indicates that the calculated row is a sum with kpi.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {});
}

// No inputs are compiled, so the call's only slot is the one for its result.
void TVisualItemIsKpi::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemIsKpi::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetBoolean(VisualRowIsKpi(visual));
    return true;
}

}  // namespace molvex
