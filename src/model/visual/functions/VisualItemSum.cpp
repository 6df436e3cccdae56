/*
 * Adds three inputs as Doubles and leaves the sum in slot 0.
 */
#include "model/visual/functions/VisualItemSum.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemSum::TVisualItemSum() : TVisualItemOf(u"Sum", u"Adds up to three numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount,
              {u"First number to be added.", u"Second number to be added.", u"Third number to be added."});
}

void TVisualItemSum::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemSum::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    const double c = VisualVarToDouble(values[2]);
    // The order affects rounding: 1e16, -1e16 and 1 give 1, while 1e16, 1 and -1e16 give 0, as
    // 1e16 + 1 rounds back to 1e16.
    values[0].SetDouble(a + b + c);
    return true;
}

}  // namespace molvex
