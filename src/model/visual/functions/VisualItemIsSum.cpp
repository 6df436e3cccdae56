/*
 * Reports whether the current row is a sum row, by asking the visual about the computation in
 * progress; the record passed to the call is not used.
 */
#include "model/visual/functions/VisualItemIsSum.h"

#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualItemTreeRow.h"

namespace molvex {

TVisualItemIsSum::TVisualItemIsSum()
    : TVisualItemOf(
          u"Is Sum",
          u"The command is used in formulas, totals and trees. It indicates that the calculated row is a sum.",
          {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {});
}

// Nothing is evaluated beforehand; the call itself fills the result slot.
void TVisualItemIsSum::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemIsSum::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetBoolean(VisualRowIsSum(visual, true));
    return true;
}

}  // namespace molvex
