#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input truncated toward zero, where that fits 64 bits; otherwise, and for NaN and infinities, the
// input itself.
class TVisualItemTrunc : public TVisualItemOf<TVisualItemTrunc> {
public:
    static constexpr TStringView kName = u"Trunc";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemTrunc();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
