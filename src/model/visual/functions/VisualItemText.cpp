/*
 * Holds lines of fixed text and puts them into the program as one constant. AddInput and LoadFile
 * fill FList; Value joins and trims it when Compile runs, so lines changed later need a new
 * Compile.
 */
#include "model/visual/functions/VisualItemText.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemText::TVisualItemText() : TVisualItemOf(u"Text", u"Fixed text.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

bool TVisualItemText::AddInput(THttpCommandStrings&, TStringView value) {
    FList.emplace_back(value);
    NextInput();
    return true;
}

// The lines "a" and "" join to "a", CR LF, CR LF and give "a"; leading blanks stay.
TString TVisualItemText::Value() const {
    TString text = VisualLinesToText(FList);
    while (!text.empty() && text.back() <= u' ') text.pop_back();
    return text;
}

void TVisualItemText::Compile(TVisualCompiler& compiler) const { compiler.EmitText(Value()); }

int32_t TVisualItemText::ShowItemVisual(TVisualPairs& pairs) const {
    for (const TString& line : FList) pairs.emplace_back(u"ItemInput", line);
    return static_cast<int32_t>(FList.size());
}

bool TVisualItemText::LoadFile(TFileReader& reader, int32_t) {
    TString text;
    if (!reader.ReadString(text)) return false;
    StrSplitLines(text, FList);
    return true;
}

// Saves the joined lines untrimmed, so trailing blanks that Value drops are kept in the file.
void TVisualItemText::SaveFile(TFileWriter& writer) const { writer.WriteString(VisualLinesToText(FList)); }

}  // namespace molvex
