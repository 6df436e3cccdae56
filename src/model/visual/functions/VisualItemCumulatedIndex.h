#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The position, from 1, of the row being computed among the answer rows; 0 where the owner keeps no running sums.
class TVisualItemCumulatedIndex : public TVisualItemOf<TVisualItemCumulatedIndex> {
public:
    static constexpr TStringView kName = u"CumulatedIndex";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemCumulatedIndex();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
