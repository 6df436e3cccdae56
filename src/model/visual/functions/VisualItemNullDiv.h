#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a / b, or input 3 when b is 0. The divisor is read first, and the input not needed is not run.
class TVisualItemNullDiv : public TVisualItemOf<TVisualItemNullDiv> {
public:
    static constexpr TStringView kName = u"NullDiv";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemNullDiv();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
