/*
 * Everything but the digits 0 to 9 is removed from a text, in place, by a call that follows the
 * one input.
 */
#include "model/visual/functions/VisualItemNumberChars.h"

#include <algorithm>

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemNumberChars::TVisualItemNumberChars()
    : TVisualItemOf(u"Number Chars", u"Deletes all characters that are not a number ('0' to '9').",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be converted."});
}

void TVisualItemNumberChars::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemNumberChars::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    TString& text = values[0].Text;
    // Called for its effect on values[0]: the result is dropped, and the erase works on the slot's
    // own text.
    VisualInputText(values[0]);
    // Signs and separators go too, so "-1.5" becomes "15".
    text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c < u'0' || c > u'9'; }), text.end());
    return true;
}

}  // namespace molvex
