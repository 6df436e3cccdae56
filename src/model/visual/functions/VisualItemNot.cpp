/*
 * Negation is compiled as the one input followed by a call, which reads that input as a boolean
 * and writes the opposite over it.
 */
#include "model/visual/functions/VisualItemNot.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemNot::TVisualItemNot() : TVisualItemOf(u"Not", u"Negates an expression.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Boolean to be inverted."});
}

void TVisualItemNot::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemNot::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // The conversion comes first, so inputs of other kinds are negated by their truth value.
    const bool a = VisualVarToBoolean(values[0]);
    values[0].SetBoolean(!a);
    return true;
}

}  // namespace molvex
