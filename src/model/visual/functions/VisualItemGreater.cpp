/*
 * Compiles a greater-than test into its two inputs followed by one comparison instruction, with no
 * call back into the item at run time.
 */
#include "model/visual/functions/VisualItemGreater.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemGreater::TVisualItemGreater()
    : TVisualItemOf(u">", u"Checks if one number is greater than the other.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be checked."});
}

void TVisualItemGreater::Compile(TVisualCompiler& compiler) const {
    // Input order is operand order, so swapping them would reverse the test.
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.Emit(TVisualOp::Greater);
}

}  // namespace molvex
