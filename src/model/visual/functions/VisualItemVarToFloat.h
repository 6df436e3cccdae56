/*
 * Declares a Conversion function of one input that compiles to a call of itself and leaves the
 * number in the slot its input came in.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input as a number.
class TVisualItemVarToFloat : public TVisualItemOf<TVisualItemVarToFloat> {
public:
    static constexpr TStringView kName = u"VarToFloat";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    // Also the count Compile passes to EmitCall.
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemVarToFloat();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
