#include "model/visual/functions/VisualItemSubtraction.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemSubtraction::TVisualItemSubtraction()
    : TVisualItem(u"-", u"Subtracts two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be subtracted."});
}

void TVisualItemSubtraction::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemSubtraction::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double b = VisualVarToDouble(values[1]);
    values[0].SetDouble(a - b);
    return true;
}

}  // namespace molvex
