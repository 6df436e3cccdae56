#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The smaller of its two inputs; NaN when either is NaN.
class TVisualItemMin : public TVisualItemOf<TVisualItemMin> {
public:
    static constexpr TStringView kName = u"Min";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemMin();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
