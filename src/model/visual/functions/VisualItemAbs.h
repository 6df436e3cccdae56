#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The absolute value of its input, decimal places kept.
class TVisualItemAbs : public TVisualItemOf<TVisualItemAbs> {
public:
    static constexpr TStringView kName = u"Abs";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemAbs();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
