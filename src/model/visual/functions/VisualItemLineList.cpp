/*
 * Adds, shows, loads and saves a list of lines behind a function's item inputs, leaving it to
 * derived classes how a line enters the list.
 */
#include "model/visual/functions/VisualItemLineList.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"

namespace molvex {

bool TVisualItemLineList::AddInput(THttpCommandStrings& output, TStringView value) {
    if (LastItemInput() < ItemInputCount()) return AddItemInput(output, value);
    // An empty line adds nothing but still moves the input position on.
    if (!value.empty()) AddLine(value);
    NextInput();
    return true;
}

int32_t TVisualItemLineList::ShowItemVisual(TVisualPairs& pairs) const {
    const int32_t count = ShowItemInputs(pairs);
    for (const TString& line : FList) pairs.emplace_back(u"ItemInput", line);
    return count + static_cast<int32_t>(FList.size());
}

bool TVisualItemLineList::LoadFile(TFileReader& reader, int32_t) {
    TString text;
    // The reading order mirrors SaveFile: item inputs first, then the one joined text.
    if (!LoadItemInputs(reader) || !reader.ReadString(text)) return false;
    TStringList lines;
    StrSplitLines(text, lines);
    LoadLines(std::move(lines));
    return true;
}

void TVisualItemLineList::SaveFile(TFileWriter& writer) const {
    SaveItemInputs(writer);
    writer.WriteString(VisualLinesToText(FList));
}

}  // namespace molvex
