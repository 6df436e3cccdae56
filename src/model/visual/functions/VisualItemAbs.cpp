/*
 * Puts the one input on the stack, then calls the item, which writes the absolute value over the
 * slot its input came in.
 */
#include "model/visual/functions/VisualItemAbs.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemAbs::TVisualItemAbs()
    : TVisualItemOf(u"Abs", u"Returns the absolute value. The decimal places are deleted.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemAbs::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemAbs::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    // Only the sign goes: -2.5 becomes 2.5, and NaN stays NaN.
    values[0].SetDouble(std::fabs(a));
    return true;
}

}  // namespace molvex
