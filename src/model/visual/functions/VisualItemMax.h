#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The larger of its two inputs; NaN when either is NaN.
class TVisualItemMax : public TVisualItemOf<TVisualItemMax> {
public:
    static constexpr TStringView kName = u"Max";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemMax();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
