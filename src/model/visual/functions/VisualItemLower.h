/*
 * Declares a comparison that is carried out by an operation of the compiled program, so it
 * overrides Compile but not Call.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a < b, as numbers.
class TVisualItemLower : public TVisualItemOf<TVisualItemLower> {
public:
    static constexpr TStringView kName = u"Lower";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemLower();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
