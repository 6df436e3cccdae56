#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a / b, or 0 when b is 0; a NaN divisor divides.
class TVisualItemDivision : public TVisualItemOf<TVisualItemDivision> {
public:
    static constexpr TStringView kName = u"Division";
    static constexpr TStringView kShortName = u"Div";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemDivision();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
