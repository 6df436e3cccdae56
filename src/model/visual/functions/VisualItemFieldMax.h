#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The largest value of a Double field over all answer rows; 0 where the owner keeps no totals.
class TVisualItemFieldMax : public TVisualItemOf<TVisualItemFieldMax, TVisualItemFieldBound> {
public:
    static constexpr TStringView kName = u"FieldMax";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemFieldMax();
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
