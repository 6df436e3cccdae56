/*
 * Declares a comparison that holds for equal numbers too and is carried out by an operation of the
 * compiled program, not by a Call.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a <= b, as numbers.
class TVisualItemLowerEqual : public TVisualItemOf<TVisualItemLowerEqual> {
public:
    static constexpr TStringView kName = u"LowerEqual";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemLowerEqual();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
