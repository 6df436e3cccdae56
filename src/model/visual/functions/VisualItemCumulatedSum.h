#pragma once

#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The running sum of a Double field up to the row being computed; 0 where the owner keeps none.
class TVisualItemCumulatedSum : public TVisualItemFieldBound {
public:
    static constexpr TStringView kName = u"CumulatedSum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemCumulatedSum();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
