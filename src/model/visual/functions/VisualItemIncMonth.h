#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

// The date n months later; a day beyond the new month's end becomes its last day.
class TVisualItemIncMonth : public TVisualItemOf<TVisualItemIncMonth, TVisualItemDateShift> {
public:
    static constexpr TStringView kName = u"IncMonth";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemIncMonth();

protected:
    bool Shift(double date, int32_t n, double& result) const override;
};

}  // namespace molvex
