#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// A new unique id on every run: 32 upper-case hexadecimal digits in groups, in braces.
class TVisualItemGuid : public TVisualItem {
public:
    static constexpr TStringView kName = u"Guid";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"System";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemGuid();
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
