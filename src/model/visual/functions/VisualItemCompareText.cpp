/*
 * Turns both inputs into texts within their own slots, compares them there and writes the order as
 * a number over the first slot.
 */
#include "model/visual/functions/VisualItemCompareText.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemCompareText::TVisualItemCompareText()
    : TVisualItemOf(
          u"Compare Text",
          u"Compares two texts. If the first text is less than the second, a value less than zero is returned. "
          u"If the first text is greater than the second, a value greater than zero is returned. If both texts "
          u"are equal, null is returned.",
          {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First text to be checked.", u"Second text to be checked."});
}

void TVisualItemCompareText::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemCompareText::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // The two conversions touch different slots, so the order in which the arguments are evaluated
    // does not matter.
    const int order = StrCompareText(VisualInputText(values[0]), VisualInputText(values[1]));
    // Only the sign of the comparison reaches the script, so "abc" against "ABD" gives exactly -1.
    // Slot 0 may be overwritten now because its text is no longer needed.
    values[0].SetDouble(order < 0 ? -1.0 : order > 0 ? 1.0 : 0.0);
    return true;
}

}  // namespace molvex
