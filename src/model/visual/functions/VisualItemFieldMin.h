#pragma once

#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The smallest value of a Double field over all answer rows; 0 where the owner keeps no totals.
class TVisualItemFieldMin : public TVisualItemFieldBound {
public:
    static constexpr TStringView kName = u"FieldMin";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemFieldMin();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
