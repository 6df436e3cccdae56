/*
 * Puts the text to search and the text to find on the stack, then replaces the first with a
 * Boolean.
 */
#include "model/visual/functions/VisualItemContains.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemContains::TVisualItemContains()
    : TVisualItemOf(u"Contains", u"Checks the second text is included in the first text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to search in.", u"Text to be found."});
}

void TVisualItemContains::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemContains::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // StrFindText takes the sought text first, hence the reversed slots. The answer is held in a
    // local because slot 0, which it overwrites, holds the text being searched.
    const bool found = StrFindText(VisualInputText(values[1]), VisualInputText(values[0])) > 0;
    values[0].SetBoolean(found);
    return true;
}

}  // namespace molvex
