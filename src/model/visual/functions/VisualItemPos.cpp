/*
 * Finds a subtext in a text, ignoring case, and gives its position as a number. Compile lays down
 * the inputs in their declared order, and Call relies on it: slot 0 holds the subtext, slot 1 the
 * text, and the position then overwrites slot 0.
 */
#include "model/visual/functions/VisualItemPos.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemPos::TVisualItemPos()
    : TVisualItemOf(u"Pos", u"Locates a subtext in a text. If the subtext is not found, '0' is returned.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Subtext.", u"Text."});
}

void TVisualItemPos::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemPos::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const int at = StrFindText(VisualInputText(values[0]), VisualInputText(values[1]));
    values[0].SetDouble(at);
    return true;
}

}  // namespace molvex
