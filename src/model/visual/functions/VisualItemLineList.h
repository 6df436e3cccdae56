#pragma once

#include "foundation/TypeString.h"
#include "model/visual/VisualItem.h"

namespace molvex {

// The shape of the functions whose input lines after their item inputs form a list of texts: each
// further non-empty line goes to the list, which the file keeps as one text of lines after the item
// inputs, and which shows after them as more "ItemInput" pairs.
class TVisualItemLineList : public TVisualItem {
public:
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;

    const TStringList& List() const { return FList; }

protected:
    using TVisualItem::TVisualItem;

    // A non-empty line given after the item inputs.
    virtual void AddLine(TStringView line) = 0;
    // The lines of a file, empty ones too, in place of the list.
    virtual void LoadLines(TStringList lines) = 0;

    TStringList FList;
};

}  // namespace molvex
