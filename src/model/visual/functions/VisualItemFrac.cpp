/*
 * Keeps what follows the decimal point of a number: the program evaluates the input, and the call
 * replaces it in the same slot.
 */
#include "model/visual/functions/VisualItemFrac.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemFrac::TVisualItemFrac()
    : TVisualItemOf(u"Frac", u" Returns the fractional part of a real number.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemFrac::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemFrac::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    // -2.75 less -2 gives -0.75. An infinity less itself gives NaN.
    values[0].SetDouble(a - std::trunc(a));
    return true;
}

}  // namespace molvex
