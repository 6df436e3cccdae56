#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The smallest whole number not below its input, where that fits 32 bits; otherwise, and for NaN and
// infinities, the input itself.
class TVisualItemCeil : public TVisualItemOf<TVisualItemCeil> {
public:
    static constexpr TStringView kName = u"Ceil";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemCeil();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
