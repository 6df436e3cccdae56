/*
 * Declares a one-input arithmetic item that works through a run-time call, so it overrides both
 * Compile, which emits that call, and Call, which does the sum.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input times -1.
class TVisualItemInvert : public TVisualItemOf<TVisualItemInvert> {
public:
    static constexpr TStringView kName = u"Invert";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemInvert();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
