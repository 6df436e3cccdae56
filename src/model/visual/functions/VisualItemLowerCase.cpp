/*
 * Lower-casing is compiled as its one input followed by a call back into the item, which replaces
 * the text in the input's own slot with the lower-case form.
 */
#include "model/visual/functions/VisualItemLowerCase.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemLowerCase::TVisualItemLowerCase()
    : TVisualItemOf(u"Lower Case", u"Converts the chars of a text to lower case.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be converted."});
}

void TVisualItemLowerCase::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemLowerCase::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // The slot of the input is also the slot of the result.
    values[0].Text = StrLower(VisualInputText(values[0]));
    return true;
}

}  // namespace molvex
