/*
 * A product is compiled to its two inputs and the built-in Multiply operation, so nothing of this
 * class is called back to compute it.
 */
#include "model/visual/functions/VisualItemMultiplication.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemMultiplication::TVisualItemMultiplication()
    : TVisualItemOf(u"*", u"Multiplies two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to multiply  by."});
}

void TVisualItemMultiplication::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.Emit(TVisualOp::Multiply);
}

}  // namespace molvex
