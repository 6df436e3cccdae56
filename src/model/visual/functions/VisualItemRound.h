#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input rounded to the nearest whole number, halves to even, where that fits 64 bits; otherwise,
// and for NaN and infinities, the input itself.
class TVisualItemRound : public TVisualItemOf<TVisualItemRound> {
public:
    static constexpr TStringView kName = u"Round";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemRound();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
