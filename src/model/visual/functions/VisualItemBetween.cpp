/*
 * Puts the three inputs on the stack in order and compares them as doubles in one call, leaving a
 * Boolean in the first slot.
 */
#include "model/visual/functions/VisualItemBetween.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemBetween::TVisualItemBetween()
    : TVisualItemOf(u"Between", u"Checks if a value is within a range.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be checked.", u"Lower bound.", u"Upper bound."});
}

void TVisualItemBetween::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemBetween::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    const double c = VisualVarToDouble(values[2]);
    // The bounds are not swapped when reversed: 5 lies between 1 and 10, but 5 with bounds 10 and
    // 1 gives false.
    values[0].SetBoolean(a >= b && a <= c);
    return true;
}

}  // namespace molvex
