#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The sum of a Double field over all answer rows; 0 where the owner keeps no totals.
class TVisualItemFieldSum : public TVisualItemOf<TVisualItemFieldSum, TVisualItemFieldBound> {
public:
    static constexpr TStringView kName = u"FieldSum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemFieldSum();
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
