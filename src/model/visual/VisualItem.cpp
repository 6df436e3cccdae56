/*
 * Implements the default shape of an item's input lines, one item id per input. LoadInput fixes
 * the number of slots, AddItemInput fills them in order with FLastItemInput as the cursor, and
 * showing, saving and loading walk all slots, filled or not.
 */
#include "model/visual/VisualItem.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"

namespace molvex {

void TVisualItem::LoadInput(int32_t itemInputs, std::initializer_list<TStringView> descriptions) {
    FItemInputs.assign(static_cast<size_t>(itemInputs), TVisualInput());
    FDescriptions.assign(descriptions.begin(), descriptions.end());
}

bool TVisualItem::CheckInput(THttpCommandStrings& output, int32_t max) const {
    if (FLastItemInput < max) return true;
    output.Error(u"Too many item inputs.");
    output.Value(u"Name", Name());
    output.Value(u"Id", FId);
    return false;
}

bool TVisualItem::AddItemInput(THttpCommandStrings& output, TStringView value) {
    if (!CheckInput(output, ItemInputCount())) return false;
    // Only the id is kept here; the pointer to the item comes when the group links.
    FItemInputs[static_cast<size_t>(FLastItemInput)].Name.assign(value);
    ++FLastItemInput;
    return true;
}

int32_t TVisualItem::ShowItemInputs(TVisualPairs& pairs) const {
    for (const TVisualInput& input : FItemInputs) pairs.emplace_back(u"ItemInput", input.Name);
    return static_cast<int32_t>(FItemInputs.size());
}

bool TVisualItem::LoadItemInputs(TFileReader& reader) {
    // The file holds no count, so the slots made by LoadInput decide how many strings are read.
    for (TVisualInput& input : FItemInputs)
        if (!reader.ReadString(input.Name)) return false;
    return true;
}

void TVisualItem::SaveItemInputs(TFileWriter& writer) const {
    for (const TVisualInput& input : FItemInputs) writer.WriteString(input.Name);
}

}  // namespace molvex
