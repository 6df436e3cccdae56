/*
 * The larger of two numbers is found in Call, which the compiled program reaches after running
 * both inputs.
 */
#include "model/visual/functions/VisualItemMax.h"

#include <cmath>
#include <limits>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemMax::TVisualItemMax() : TVisualItemOf(u"Max", u"Maximum of two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First number to be checked.", u"Second number to be checked."});
}

void TVisualItemMax::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemMax::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    // NaN is tested first because a > b is false when either is NaN: the choice alone would turn
    // (NaN, 3) into 3.
    values[0].SetDouble(std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : (a > b ? a : b));
    return true;
}

}  // namespace molvex
