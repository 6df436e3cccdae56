/*
 * Rounds a number down at run time: the compiled program evaluates the input, then calls back into
 * the item, which overwrites that value in its slot.
 */
#include "model/visual/functions/VisualItemFloor.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualRounding.h"

namespace molvex {

TVisualItemFloor::TVisualItemFloor()
    : TVisualItemOf(u"Floor", u"Rounds variables toward negative infinity.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be converted."});
}

void TVisualItemFloor::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemFloor::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    // -2.5 gives -3, while 3000000000.5 has a floor beyond 32 bits and so keeps its fraction.
    const double whole = std::floor(a);
    values[0].SetDouble(VisualFitsInt32(whole) ? whole : a);
    return true;
}

}  // namespace molvex
