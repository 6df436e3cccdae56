#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a + b of its two item inputs, read in this order.
class TVisualItemAddition : public TVisualItemOf<TVisualItemAddition> {
public:
    static constexpr TStringView kName = u"Addition";
    static constexpr TStringView kShortName = u"Add";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemAddition();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
