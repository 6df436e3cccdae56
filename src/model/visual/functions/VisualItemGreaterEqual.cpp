/*
 * Compiles a greater-or-equal test into its two inputs followed by one comparison instruction,
 * with no call back into the item at run time.
 */
#include "model/visual/functions/VisualItemGreaterEqual.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemGreaterEqual::TVisualItemGreaterEqual()
    : TVisualItemOf(u">=", u"Checks if one number is greater or equal than the other.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be checked."});
}

void TVisualItemGreaterEqual::Compile(TVisualCompiler& compiler) const {
    // The left operand must come first; equal numbers pass in either order, unequal ones do not.
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.Emit(TVisualOp::GreaterEqual);
}

}  // namespace molvex
