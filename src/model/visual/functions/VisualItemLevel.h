#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The level of the consolidation row being computed, starting with 1 in a consolidation with totals
// or along a tree; 0 on a record and in any other consolidation.
class TVisualItemLevel : public TVisualItemOf<TVisualItemLevel> {
public:
    static constexpr TStringView kName = u"Level";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Tree";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemLevel();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
