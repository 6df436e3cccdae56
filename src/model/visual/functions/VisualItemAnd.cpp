/*
 * Runs both inputs, then calls the item to combine them. No jump is emitted between them, so an
 * input that ends the run does so even when the other is false.
 */
#include "model/visual/functions/VisualItemAnd.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemAnd::TVisualItemAnd()
    : TVisualItemOf(u"And", u"Returns 'True' if both of the tow inputs are 'True'. Otherwise 'False' is returned.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First boolean to be checked.", u"Second boolean to be checked."});
}

void TVisualItemAnd::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemAnd::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const bool a = VisualVarToBoolean(values[0]);
    const bool b = VisualVarToBoolean(values[1]);
    // Slot 0 is both the first input and the result, so it is written only after both values have
    // been read.
    values[0].SetBoolean(a && b);
    return true;
}

}  // namespace molvex
