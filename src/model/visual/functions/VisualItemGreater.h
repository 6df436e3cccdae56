/*
 * Declares a two-input comparison that exists only at compile time: it overrides Compile and
 * leaves Call alone, because an instruction does the work.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a > b, as numbers.
class TVisualItemGreater : public TVisualItemOf<TVisualItemGreater> {
public:
    static constexpr TStringView kName = u"Greater";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemGreater();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
