/*
 * Declares a negation that, unlike the comparisons with an operation of their own, is computed in
 * Call, after the program that Compile emits has run the input.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input read as a truth value, negated.
class TVisualItemNot : public TVisualItemOf<TVisualItemNot> {
public:
    static constexpr TStringView kName = u"Not";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemNot();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
