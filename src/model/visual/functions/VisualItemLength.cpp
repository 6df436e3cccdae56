/*
 * Compiles the single text input and then a call that works in place: values[0] brings the text in
 * and takes its length out.
 */
#include "model/visual/functions/VisualItemLength.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemLength::TVisualItemLength()
    : TVisualItemOf(u"Length", u"Returns the number of chars of a text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text from which the length is to be calculated."});
}

void TVisualItemLength::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemLength::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    // The size is read before the slot is overwritten; a surrogate pair counts as 2.
    values[0].SetDouble(static_cast<double>(VisualInputText(values[0]).size()));
    return true;
}

}  // namespace molvex
