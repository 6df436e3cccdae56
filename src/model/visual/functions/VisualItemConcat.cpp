/*
 * Joins the texts in the buffer of the first slot, which is also the result. The total length is
 * put to the visual before anything is appended, and a text that does not fit makes the call fail
 * with nothing joined.
 */
#include "model/visual/functions/VisualItemConcat.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemConcat::TVisualItemConcat()
    : TVisualItemOf(u"Concat", u"Concatenates up to three texts.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First text to be concatenated.", u"Second text to be concatenated.",
                                u"Third text to be concatenated."});
}

void TVisualItemConcat::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemConcat::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    // These calls also turn all three slots into texts, which the direct use of values[0].Text
    // below depends on.
    if (!visual.TextFits(VisualInputText(values[0]).size() + VisualInputText(values[1]).size() +
                         VisualInputText(values[2]).size()))
        return false;
    values[0].Text.append(VisualInputText(values[1]));
    values[0].Text.append(VisualInputText(values[2]));
    return true;
}

}  // namespace molvex
