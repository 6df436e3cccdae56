#include "model/visual/functions/VisualItemMultiplication.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemMultiplication::TVisualItemMultiplication()
    : TVisualItem(u"*", u"Multiplies two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to multiply  by."});
}

void TVisualItemMultiplication::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemMultiplication::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    values[0].SetDouble(a * b);
    return true;
}

}  // namespace molvex
