#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The integer part of its input, truncated toward zero, of any size.
class TVisualItemInt : public TVisualItemOf<TVisualItemInt> {
public:
    static constexpr TStringView kName = u"Int";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemInt();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
