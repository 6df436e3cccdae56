/*
 * The visual's own New state is given as a boolean, asked for again at each call rather than fixed
 * when the program is compiled.
 */
#include "model/visual/functions/VisualItemNew.h"

#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemNew::TVisualItemNew()
    : TVisualItemOf(u"New", u"The command is used in tables. It indicates that the calculated record is a new one.",
                    {TVisualTarget::vtTable}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemNew::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemNew::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    // No input was run, so values[0] serves only as the place for the result.
    values[0].SetBoolean(visual.New());
    return true;
}

}  // namespace molvex
