/*
 * Changes the sign of a number at run time: the program evaluates the input, and the call
 * overwrites it with the product.
 */
#include "model/visual/functions/VisualItemInvert.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemInvert::TVisualItemInvert()
    : TVisualItemOf(u"* -1", u"Multiplies a number by '-1'.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemInvert::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemInvert::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    // The input is read as a number first, so the result is a number whatever kind the slot held.
    // Zero becomes negative zero, which still compares equal to zero.
    values[0].SetDouble(a * -1);
    return true;
}

}  // namespace molvex
