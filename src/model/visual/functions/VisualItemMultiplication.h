/*
 * Declares the product of two inputs, which Compile hands to an operation of the program; there is
 * no Call override and no state.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a * b.
class TVisualItemMultiplication : public TVisualItemOf<TVisualItemMultiplication> {
public:
    static constexpr TStringView kName = u"Multiplication";
    static constexpr TStringView kShortName = u"Mul";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemMultiplication();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
