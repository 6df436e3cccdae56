#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemFieldBound.h"

namespace molvex {

// The smallest value of a Double field over all answer rows; 0 where the owner keeps no totals.
class TVisualItemFieldMin : public TVisualItemOf<TVisualItemFieldMin, TVisualItemFieldBound> {
public:
    static constexpr TStringView kName = u"FieldMin";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemFieldMin();
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
