#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The value of a field of the record or row: its first input line names the field, the second is
// the format of a dimension item's text.
class TVisualItemField : public TVisualItemOf<TVisualItemField, TVisualItemFieldBound> {
public:
    static constexpr TStringView kName = u"Field";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemField();
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;
};

}  // namespace molvex
