/*
 * Cuts the fraction off a number at run time, with the call reading and overwriting the same slot.
 */
#include "model/visual/functions/VisualItemInt.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemInt::TVisualItemInt()
    : TVisualItemOf(u"Int", u"Returns the integer part of a number.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemInt::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemInt::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    // -2.7 gives -2, where Floor gives -3. There is no 32-bit limit here either, so 3000000000.5
    // gives 3000000000.
    values[0].SetDouble(std::trunc(a));
    return true;
}

}  // namespace molvex
