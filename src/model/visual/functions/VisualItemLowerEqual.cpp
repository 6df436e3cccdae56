#include "model/visual/functions/VisualItemLowerEqual.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemLowerEqual::TVisualItemLowerEqual()
    : TVisualItem(u"<=", u"Checks if one number is lower or equal than the other.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be checked."});
}

void TVisualItemLowerEqual::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemLowerEqual::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    values[0].SetBoolean(a <= b);
    return true;
}

}  // namespace molvex
