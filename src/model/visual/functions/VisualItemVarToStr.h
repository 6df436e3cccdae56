/*
 * Declares a Conversion function of one input that compiles to a call of itself and leaves the
 * text in the slot its input came in.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input as a text.
class TVisualItemVarToStr : public TVisualItemOf<TVisualItemVarToStr> {
public:
    static constexpr TStringView kName = u"VarToStr";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    // Also the count Compile passes to EmitCall.
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemVarToStr();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
