/*
 * Division with a fallback is compiled as two branches, of which one runs per evaluation: the call
 * that divides, or input 3.
 */
#include "model/visual/functions/VisualItemNullDiv.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemNullDiv::TVisualItemNullDiv()
    : TVisualItemOf(u"Null Div", u"Divides two numbers. If a division by null occurs, the third input is used.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number.", u"Number to divide by.", u"Result when 'Input 2' is null."});
}

void TVisualItemNullDiv::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[1]);
    // The divisor stays on the stack on both paths: the call takes it as its first value, and the
    // zero branch has to pop it.
    const size_t zero = compiler.EmitJump(TVisualOp::JumpIfZero);
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, 2);
    const size_t end = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(zero);
    compiler.Emit(TVisualOp::Pop);
    compiler.Input(ItemInputs()[2]);
    compiler.Emit(TVisualOp::ToDouble);
    compiler.Bind(end);
}

// The divisor and then the number, in the order they were run.
bool TVisualItemNullDiv::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // For 10 / 4, values[0] is 4 and values[1] is 10, giving 2.5.
    values[0].SetDouble(VisualVarToDouble(values[1]) / VisualVarToDouble(values[0]));
    return true;
}

}  // namespace molvex
