#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Input 1 rounded to the number of decimal digits input 2 gives (negative: to tens, hundreds ...),
// halves to even.
class TVisualItemRoundTo : public TVisualItemOf<TVisualItemRoundTo> {
public:
    static constexpr TStringView kName = u"RoundTo";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemRoundTo();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
