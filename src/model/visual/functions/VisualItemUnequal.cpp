/*
 * Compares two values and gives the negated result as a boolean. The comparison is
 * VisualVarsEqual, so a change to its rules changes this item too.
 */
#include "model/visual/functions/VisualItemUnequal.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualItemEqual.h"

namespace molvex {

TVisualItemUnequal::TVisualItemUnequal()
    : TVisualItemOf(u"<>", u"Checks if two values are unequal.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First value to be checked.", u"Second value to be checked."});
}

void TVisualItemUnequal::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemUnequal::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // Both slots are read before the result overwrites slot 0.
    values[0].SetBoolean(!VisualVarsEqual(values[0], values[1]));
    return true;
}

}  // namespace molvex
