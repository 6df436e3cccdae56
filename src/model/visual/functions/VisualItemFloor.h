#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The largest whole number not above its input, where that fits 32 bits; otherwise, and for NaN and
// infinities, the input itself.
class TVisualItemFloor : public TVisualItemOf<TVisualItemFloor> {
public:
    static constexpr TStringView kName = u"Floor";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemFloor();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
