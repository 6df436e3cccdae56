/*
 * Works out how far one number lies from another in percent. Compile builds a small branching
 * program: the reference is tested first, and its result chooses between Call, which does the
 * arithmetic on two values, and the fallback branch. Both branches meet at the end label with one
 * value left. Loading and saving go through the percent helpers.
 */
#include "model/visual/functions/VisualItemPercentDeviation.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualItemPercent.h"

namespace molvex {

TVisualItemPercentDeviation::TVisualItemPercentDeviation()
    : TVisualItemOf(u"Percent Deviation",
                    u"Calculates the percentage deviation of the first number in relation to the second number. If the "
                    u"second number is '0', the third input is returned.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number for which the percentage variance should be calculated.",
                                u"Reference number (the total or base).", u"Result when 'Input 2' is null."});
}

void TVisualItemPercentDeviation::Compile(TVisualCompiler& compiler) const {
    // Input 1 is the reference; without an item on input 2, input 3 is the value compared with it and
    // a reference of 0 gives the integer 0.
    const bool secondLinked = ItemInputs()[1].Item != nullptr;
    compiler.Input(ItemInputs()[0]);
    const size_t zero = compiler.EmitJump(TVisualOp::JumpIfZero);
    compiler.Input(ItemInputs()[secondLinked ? 1 : 2]);
    compiler.EmitCall(*this, 2);
    const size_t end = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(zero);
    // The jump leaves the zero reference on the stack, as the other branch needs it as Call's
    // first value; here it is dropped so that the fallback takes its place.
    compiler.Emit(TVisualOp::Pop);
    if (secondLinked) {
        compiler.Input(ItemInputs()[2]);
        compiler.Emit(TVisualOp::ToDouble);
    } else {
        compiler.Emit(TVisualOp::PushIntegerZero);
    }
    compiler.Bind(end);
}

// The reference and then the value compared with it.
bool TVisualItemPercentDeviation::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double reference = VisualVarToDouble(values[0]);
    // With a reference of 80 and a value of 100 this is (100 - 80) * 100 / 80 = 25; a value of 60
    // gives -25.
    values[0].SetDouble((VisualVarToDouble(values[1]) - reference) * 100 / reference);
    return true;
}

bool TVisualItemPercentDeviation::LoadFile(TFileReader& reader, int32_t) {
    return LoadPercentInputs(reader, ItemInputs());
}

void TVisualItemPercentDeviation::SaveFile(TFileWriter& writer) const { SavePercentInputs(writer, ItemInputs()); }

}  // namespace molvex
