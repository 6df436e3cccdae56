/*
 * Puts the level of the current row into the result slot. It takes no inputs, so the call is
 * emitted with a count of 0 and the level comes from the running visual, not from the record.
 */
#include "model/visual/functions/VisualItemLevel.h"

#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualItemTreeRow.h"

namespace molvex {

TVisualItemLevel::TVisualItemLevel()
    : TVisualItemOf(u"Level",
                    u"The command is used in trees. It returns the level of the calculated row. Starting with one.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemLevel::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemLevel::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetDouble(VisualRowLevel(visual));
    return true;
}

}  // namespace molvex
