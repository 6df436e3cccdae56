/*
 * Produces a fresh identifier each time the program reaches the call, so nothing is computed at
 * compile time.
 */
#include "model/visual/functions/VisualItemGuid.h"

#include "foundation/UtilString.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemGuid::TVisualItemGuid()
    : TVisualItemOf(u"GUid", u"Generates a unique ID. E.g. '{1988C7BF-55AD-4764-8CB4-47F0BF797094}'.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemGuid::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

// Called with no inputs, yet values[0] must be there to write, as it takes the result.
bool TVisualItemGuid::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetText(NewGuidText());
    return true;
}

}  // namespace molvex
