/*
 * Tests a text against a list held in the item itself; only the text is compiled as an input, and
 * the call reads the list directly.
 */
#include "model/visual/functions/VisualItemIn.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemIn::TVisualItemIn() : TVisualItemOf(u"In", u"Checks a text is included in a list.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be checked.", u"Input 2 to N: Text list."});
}

void TVisualItemIn::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemIn::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const TStringView text = VisualInputText(values[0]);
    bool found = false;
    // Stops at the first match; an empty list leaves the answer false. The slot is overwritten
    // only after the search, which still reads the text taken from it.
    for (const TString& entry : FList)
        if ((found = StrSameNoTrim(text, entry))) break;
    values[0].SetBoolean(found);
    return true;
}

}  // namespace molvex
