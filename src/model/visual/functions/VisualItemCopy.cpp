/*
 * Cuts a piece out of a text in place. The inputs are compiled in order, so Call finds text, start
 * and count in values[0] to values[2] and leaves the piece in values[0].
 */
#include "model/visual/functions/VisualItemCopy.h"

#include <algorithm>

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemCopy::TVisualItemCopy() : TVisualItemOf(u"Copy", u"Returns a subtext of a text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text from which a part is to be copied.", u"Start position.", u"Number of chars."});
}

void TVisualItemCopy::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemCopy::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    TString& text = values[0].Text;
    VisualInputText(values[0]);
    const int64_t start = std::max<int64_t>(VisualInputWhole(values[1]), 1);
    const int64_t count = VisualInputWhole(values[2]);
    if (start > static_cast<int64_t>(text.size()) || count <= 0) {
        text.clear();
        return true;
    }
    const auto from = static_cast<size_t>(start - 1);
    // The tail goes before the head, so from still counts from the old start. The count is capped
    // by what is left, so a huge one cannot overflow the sum. "abcdef", 3, 2: from is 2, resized
    // to "abcd", then "cd".
    text.resize(from + std::min(static_cast<size_t>(count), text.size() - from));
    text.erase(0, from);
    return true;
}

}  // namespace molvex
