/*
 * A logical or is compiled as both inputs followed by a call that combines their truth values,
 * with no jump between the inputs.
 */
#include "model/visual/functions/VisualItemOr.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemOr::TVisualItemOr()
    : TVisualItemOf(u"Or", u"Returns 'True' if one of the two inputs is 'True'. Otherwise 'False' is returned.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First boolean to be checked.", u"Second boolean to be checked."});
}

void TVisualItemOr::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemOr::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const bool a = VisualVarToBoolean(values[0]);
    const bool b = VisualVarToBoolean(values[1]);
    // Both inputs have already been run and converted here, so the short circuit of || spares no
    // work of theirs.
    values[0].SetBoolean(a || b);
    return true;
}

}  // namespace molvex
