/*
 * Declares the item that adds three numbers; Compile passes as many values as kItemInputCount
 * says, and Call reads exactly that many slots, so the two must stay in step.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a + b + c, added in this order.
class TVisualItemSum : public TVisualItemOf<TVisualItemSum> {
public:
    static constexpr TStringView kName = u"Sum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemSum();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
