#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The value of a field of the record or row: its first input line names the field, the second is
// the format of a dimension item's text.
class TVisualItemField : public TVisualItemOf<TVisualItemField> {
public:
    static constexpr TStringView kName = u"Field";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemField();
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

private:
    TVisualField FField;
};

}  // namespace molvex
