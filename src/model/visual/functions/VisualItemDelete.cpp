/*
 * Removes a stretch of a text in place: values[0] holds the text and becomes the result, values[1]
 * is the start and values[2] the count.
 */
#include "model/visual/functions/VisualItemDelete.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemDelete::TVisualItemDelete()
    : TVisualItemOf(u"Delete", u"Removes a subtext from a text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text from which a part is to be deleted.", u"Start position.", u"Number of chars."});
}

void TVisualItemDelete::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemDelete::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    TString& text = values[0].Text;
    VisualInputText(values[0]);
    const int64_t start = VisualInputWhole(values[1]);
    const int64_t count = VisualInputWhole(values[2]);
    // Unlike in Copy, a start below 1 is not raised to 1. Past this check the index given to erase
    // lies within the text.
    if (start < 1 || start > static_cast<int64_t>(text.size()) || count <= 0) return true;
    // Positions count from 1: "abcdef", 2, 3 erases three units from index 1 and leaves "aef".
    text.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
    return true;
}

}  // namespace molvex
