#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Whether the consolidation row being computed is a sum row of a consolidation with totals, by
// formula or along a tree; false on a record.
class TVisualItemIsSum : public TVisualItemOf<TVisualItemIsSum> {
public:
    static constexpr TStringView kName = u"IsSum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Tree";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemIsSum();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
