/*
 * Less-than needs no Call: the compiled program runs the two inputs in order and leaves the
 * comparison to the built-in Lower operation.
 */
#include "model/visual/functions/VisualItemLower.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemLower::TVisualItemLower()
    : TVisualItemOf(u"<", u"Checks if one number is lower than the other.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be checked."});
}

void TVisualItemLower::Compile(TVisualCompiler& compiler) const {
    // Input order matters: swapped, Lower would test b < a.
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.Emit(TVisualOp::Lower);
}

}  // namespace molvex
