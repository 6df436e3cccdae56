/*
 * Rounds a number to a whole one, with halves going to the even neighbour: 2.5 gives 2 and 3.5
 * gives 4.
 */
#include "model/visual/functions/VisualItemRound.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualRounding.h"

namespace molvex {

TVisualItemRound::TVisualItemRound()
    : TVisualItemOf(u"Round", u"Rounds a number to an integer value.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be rounded."});
}

void TVisualItemRound::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemRound::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    const double whole = VisualRoundEven(a);
    // The range is tested on the rounded value, not on the input; 1e300 does not fit and comes
    // back unchanged.
    values[0].SetDouble(VisualFitsInt64(whole) ? whole : a);
    return true;
}

}  // namespace molvex
