#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The number of answer rows; 0 where the owner keeps no totals.
class TVisualItemRecords : public TVisualItem {
public:
    static constexpr TStringView kName = u"Records";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemRecords();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}
};

}  // namespace molvex
