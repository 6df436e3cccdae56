#include "model/visual/functions/VisualItemMod.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualRounding.h"

namespace molvex {

TVisualItemMod::TVisualItemMod()
    : TVisualItemOf(u"Mod",
                    u"Returns the remainder of a division, after the first number is divided by the second number.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to divide by."});
}

void TVisualItemMod::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemMod::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    if (b == 0) {
        values[0].SetDouble(a);
        return true;
    }
    // The quotient as the integer it would be formed as; beyond 64 bits the floating remainder, which
    // is what that form gives where it exists.
    const double quotient = std::trunc(a / b);
    values[0].SetDouble(VisualFitsInt64(quotient) ? a - quotient * b : std::fmod(a, b));
    return true;
}

}  // namespace molvex
