/*
 * Compiles a condition into two jumps around two branches, so that just one branch runs, and needs
 * no call at run time.
 */
#include "model/visual/functions/VisualItemIfThenElse.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemIfThenElse::TVisualItemIfThenElse()
    : TVisualItemOf(
          u"If Then Else",
          u"Checks a condition. if the condition is 'True' the second input is returned. If 'False' the third "
          u"input is returned.",
          {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Condition. Must return 'True' or 'False'.", u"Result when condition is 'True'.",
                                u"Result when condition is 'False'."});
}

// As a group's result each branch ends with the group's store.
void TVisualItemIfThenElse::Compile(TVisualCompiler& compiler) const {
    // Taken before any input is compiled and handed to both branches, since either may be the one
    // that runs.
    const TVisualStore store = compiler.TakeStore();
    compiler.Input(ItemInputs()[0]);
    const size_t otherwise = compiler.EmitJump(TVisualOp::JumpIfFalse);
    const int32_t depth = compiler.Depth();
    compiler.Result(ItemInputs()[1], store);
    const size_t end = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(otherwise);
    // Both branches are compiled but one runs, so the second must start from the same depth: if it
    // was 3 after the condition, it is 3 again here.
    compiler.SetDepth(depth);
    compiler.Result(ItemInputs()[2], store);
    compiler.Bind(end);
}

}  // namespace molvex
