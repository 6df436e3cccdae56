#include "model/visual/functions/VisualItemIn.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemIn::TVisualItemIn() : TVisualItem(u"In", u"Checks a text is included in a list.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be checked.", u"Input 2 to N: Text list."});
}

bool TVisualItemIn::AddInput(THttpCommandStrings& output, TStringView value) {
    if (LastItemInput() < kItemInputCount) return AddItemInput(output, value);
    if (!value.empty()) FList.emplace_back(value);
    NextInput();
    return true;
}

void TVisualItemIn::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemIn::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const TStringView text = VisualInputText(values[0]);
    bool found = false;
    for (const TString& entry : FList)
        if ((found = StrSameNoTrim(text, entry))) break;
    values[0].SetBoolean(found);
    return true;
}

int32_t TVisualItemIn::ShowItemVisual(TVisualPairs& pairs) const {
    const int32_t count = ShowItemInputs(pairs);
    for (const TString& entry : FList) pairs.emplace_back(u"ItemInput", entry);
    return count + static_cast<int32_t>(FList.size());
}

bool TVisualItemIn::LoadFile(TFileReader& reader, int32_t) {
    TString text;
    if (!LoadItemInputs(reader) || !reader.ReadString(text)) return false;
    StrSplitLines(text, FList);
    return true;
}

void TVisualItemIn::SaveFile(TFileWriter& writer) const {
    SaveItemInputs(writer);
    writer.WriteString(VisualLinesToText(FList));
}

}  // namespace molvex
