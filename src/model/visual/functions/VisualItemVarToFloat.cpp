/*
 * Compiles its input and then a call of itself, so at run time Call finds the input in values[0]
 * and puts its numeric reading back there.
 */
#include "model/visual/functions/VisualItemVarToFloat.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemVarToFloat::TVisualItemVarToFloat()
    : TVisualItemOf(u"Var To Float", u"Converts a text to number.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be converted. The decimal separator is '.'."});
}

void TVisualItemVarToFloat::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemVarToFloat::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // The old value is read before SetDouble overwrites the slot they share.
    values[0].SetDouble(VisualVarToDouble(values[0]));
    return true;
}

}  // namespace molvex
