/*
 * Declares the comparison that also holds for equal numbers; like its strict counterpart it
 * overrides Compile but not Call, as an instruction does the work.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a >= b, as numbers.
class TVisualItemGreaterEqual : public TVisualItemOf<TVisualItemGreaterEqual> {
public:
    static constexpr TStringView kName = u"GreaterEqual";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemGreaterEqual();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
