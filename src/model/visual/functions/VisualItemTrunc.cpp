/*
 * Cuts the fraction off a number, toward zero: 2.7 gives 2 and -2.7 gives -2.
 */
#include "model/visual/functions/VisualItemTrunc.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualRounding.h"

namespace molvex {

TVisualItemTrunc::TVisualItemTrunc()
    : TVisualItemOf(u"Trunc", u"Truncates a number to an integer.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemTrunc::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemTrunc::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double whole = std::trunc(a);
    // The result remains a Double; the 64-bit test only decides whether the cut value or the input
    // is given, so 1e300 comes back as it was.
    values[0].SetDouble(VisualFitsInt64(whole) ? whole : a);
    return true;
}

}  // namespace molvex
