#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Input 2 when the condition reads as true, else input 3, of its own kind; the input not chosen is
// not run.
class TVisualItemIfThenElse : public TVisualItemOf<TVisualItemIfThenElse> {
public:
    static constexpr TStringView kName = u"IfThenElse";
    static constexpr TStringView kShortName = u"If";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemIfThenElse();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
