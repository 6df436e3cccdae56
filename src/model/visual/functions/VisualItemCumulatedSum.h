#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The running sum of a Double field up to the row being computed; 0 where the owner keeps none.
class TVisualItemCumulatedSum : public TVisualItemOf<TVisualItemCumulatedSum, TVisualItemFieldBound> {
public:
    static constexpr TStringView kName = u"CumulatedSum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemCumulatedSum();
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
