/*
 * Replaces a subtext throughout a text, with the result's length capped at kVisualMaxTextLength.
 * Call builds the result in a separate string; if the cap would be passed, slot 0 keeps its text
 * and the outcome is left to RefuseText.
 */
#include "model/visual/functions/VisualItemReplace.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemReplace::TVisualItemReplace()
    : TVisualItemOf(u"Replace", u"Replaces all occurrences of a subtext in a text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text.", u"Old text.", u"New text."});
}

void TVisualItemReplace::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemReplace::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    // Each match may grow the text by the new text's length: the result is measured first.
    TString result;
    if (!StrReplaceAllTextWithin(VisualInputText(values[0]), VisualInputText(values[1]), VisualInputText(values[2]),
                                 static_cast<size_t>(kVisualMaxTextLength), result))
        return visual.RefuseText();
    // Swapped in only after the replacing is done, because the text being read may lie in this
    // slot.
    values[0].Text.swap(result);
    return true;
}

}  // namespace molvex
