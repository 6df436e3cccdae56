/*
 * Compiles its input and then a call of itself; at run time Call has the value in values[0] turned
 * into a text.
 */
#include "model/visual/functions/VisualItemVarToStr.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemVarToStr::TVisualItemVarToStr()
    : TVisualItemOf(u"Var To Str", u"Converts a value to text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Value to be converted."});
}

void TVisualItemVarToStr::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemVarToStr::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // Works on values[0] itself, since the input's slot is also the result's.
    VisualInputText(values[0]);
    return true;
}

}  // namespace molvex
