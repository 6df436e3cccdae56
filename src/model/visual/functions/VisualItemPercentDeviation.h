#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// (b - a) * 100 / a, or input 3 when a is 0. With no item on input 2, input 3 takes its place and a of
// 0 gives the integer 0. The input not needed is not run.
class TVisualItemPercentDeviation : public TVisualItemOf<TVisualItemPercentDeviation> {
public:
    static constexpr TStringView kName = u"PercentDeviation";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemPercentDeviation();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;
};

}  // namespace molvex
