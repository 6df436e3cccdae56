/*
 * Divides the number in values[0] by the one in values[1] and writes the quotient over the first.
 */
#include "model/visual/functions/VisualItemDivision.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemDivision::TVisualItemDivision() : TVisualItemOf(u"/", u"Divides two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to divide by."});
}

void TVisualItemDivision::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemDivision::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    // Both operands were read before this slot is overwritten. 6 and 4 give 1.5; 6 and 0 give 0
    // instead of infinity.
    values[0].SetDouble(b == 0 ? 0.0 : a / b);
    return true;
}

}  // namespace molvex
