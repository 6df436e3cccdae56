#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// (b - a) * 100 / a, or input 3 when a is 0. With no item on input 2, input 3 takes its place and a of
// 0 gives the integer 0. The input not needed is not run.
class TVisualItemPercentDeviation : public TVisualItem {
public:
    static constexpr TStringView kName = u"PercentDeviation";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemPercentDeviation();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override { return AddItemInput(output, value); }
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override { return ShowItemInputs(pairs); }
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;
};

}  // namespace molvex
