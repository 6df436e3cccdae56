#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The shape of the functions bound to one field of the record or row, which their one input line
// names; the field follows the owner's fields as they move or go.
class TVisualItemFieldBound : public TVisualItem {
public:
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void MoveField(TVisualKind kind, int32_t oldIndex, int32_t newIndex) override {
        FField.MoveField(kind, oldIndex, newIndex);
    }
    void DeleteField(TVisualKind kind, int32_t index) override { FField.DeleteField(kind, index); }
    void Compile(TVisualCompiler& compiler) const override;
    const TVisualField* SourceField() const override { return &FField; }
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;

    const TVisualField& Field() const { return FField; }

protected:
    using TVisualItem::TVisualItem;

    // Element Index of values when the field is a Double one within them; otherwise 0.
    double DoubleAt(std::span<const double> values) const;

    TVisualField FField;
};

}  // namespace molvex
