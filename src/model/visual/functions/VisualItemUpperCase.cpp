/*
 * Converts a text to upper case. Compile passes the one input in slot 0, and Call reads it as text
 * and puts the converted text back in the same slot.
 */
#include "model/visual/functions/VisualItemUpperCase.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemUpperCase::TVisualItemUpperCase()
    : TVisualItemOf(u"Upper Case", u"Converts the chars of a text to upper case.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be converted."});
}

void TVisualItemUpperCase::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemUpperCase::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // StrUpper has finished reading the slot's text before the assignment replaces it.
    values[0].Text = StrUpper(VisualInputText(values[0]));
    return true;
}

}  // namespace molvex
