#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The present value of the group's own output field: as the record had it when the run began, unless
// an earlier group of the run wrote that field.
class TVisualItemValue : public TVisualItem {
public:
    static constexpr TStringView kName = u"Value";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemValue();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    bool CallReadsRecord() const override { return true; }
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}
};

}  // namespace molvex
