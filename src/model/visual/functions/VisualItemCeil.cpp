/*
 * Puts the input on the stack and rounds it up in place, falling back to the unrounded number when
 * the result is too large.
 */
#include "model/visual/functions/VisualItemCeil.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualRounding.h"

namespace molvex {

TVisualItemCeil::TVisualItemCeil()
    : TVisualItemOf(u"Ceil", u"Rounds a number up toward positive infinity.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemCeil::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemCeil::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double whole = std::ceil(a);
    // 2.1 gives 3, but 3000000000.5 comes back with its fraction, since 3000000001 is beyond 32
    // bits.
    values[0].SetDouble(VisualFitsInt32(whole) ? whole : a);
    return true;
}

}  // namespace molvex
