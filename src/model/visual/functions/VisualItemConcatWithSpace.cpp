#include "model/visual/functions/VisualItemConcatWithSpace.h"

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemConcatWithSpace::TVisualItemConcatWithSpace()
    : TVisualItemOf(u"Concat With Space", u"Concatenates up to three texts. The texts are separated by spaces.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First text to be concatenated.", u"Second text to be concatenated.",
                                u"Third text to be concatenated."});
}

void TVisualItemConcatWithSpace::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemConcatWithSpace::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    TString& text = values[0].Text;
    VisualInputText(values[0]);
    text += u' ';
    text.append(VisualInputText(values[1]));
    text += u' ';
    text.append(VisualInputText(values[2]));
    size_t end = text.size();
    while (end > 0 && text[end - 1] <= u' ') --end;
    text.resize(end);
    size_t start = 0;
    while (start < text.size() && text[start] <= u' ') ++start;
    text.erase(0, start);
    return true;
}

}  // namespace molvex
