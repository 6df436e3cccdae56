/*
 * Subtracts the second input from the first. The inputs must be emitted in declared order, since
 * the Subtract operation takes them as minuend and subtrahend.
 */
#include "model/visual/functions/VisualItemSubtraction.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemSubtraction::TVisualItemSubtraction()
    : TVisualItemOf(u"-", u"Subtracts two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be subtracted."});
}

void TVisualItemSubtraction::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.Emit(TVisualOp::Subtract);
}

}  // namespace molvex
