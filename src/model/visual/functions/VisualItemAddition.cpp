/*
 * Adds without a Call of its own: the two inputs go on the stack in order, and the Add instruction
 * works on them directly.
 */
#include "model/visual/functions/VisualItemAddition.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemAddition::TVisualItemAddition() : TVisualItemOf(u"+", u"Adds two numbers.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First number to be added.", u"Second number to be added."});
}

void TVisualItemAddition::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.Input(ItemInputs()[1]);
    compiler.Emit(TVisualOp::Add);
}

}  // namespace molvex
