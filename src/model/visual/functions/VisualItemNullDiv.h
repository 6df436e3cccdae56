#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// a / b, or input 3 when b is 0. The divisor is read first, and the input not needed is not run.
class TVisualItemNullDiv : public TVisualItem {
public:
    static constexpr TStringView kName = u"NullDiv";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemNullDiv();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override { return AddItemInput(output, value); }
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override { return ShowItemInputs(pairs); }
    bool LoadFile(TFileReader& reader, int32_t) override { return LoadItemInputs(reader); }
    void SaveFile(TFileWriter& writer) const override { SaveItemInputs(writer); }
};

}  // namespace molvex
