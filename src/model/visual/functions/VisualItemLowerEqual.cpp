/*
 * Less-or-equal is compiled to its two inputs in order and the built-in LowerEqual operation,
 * without a Call.
 */
#include "model/visual/functions/VisualItemLowerEqual.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemLowerEqual::TVisualItemLowerEqual()
    : TVisualItemOf(u"<=", u"Checks if one number is lower or equal than the other.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to be checked."});
}

void TVisualItemLowerEqual::Compile(TVisualCompiler& compiler) const {
    // With the inputs swapped, 2 <= 3 would be tested as 3 <= 2.
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.Emit(TVisualOp::LowerEqual);
}

}  // namespace molvex
