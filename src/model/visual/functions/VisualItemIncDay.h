#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

// The date n days later, earlier for a negative n.
class TVisualItemIncDay : public TVisualItemOf<TVisualItemIncDay, TVisualItemDateShift> {
public:
    static constexpr TStringView kName = u"IncDay";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemIncDay();

protected:
    bool Shift(double date, int32_t n, double& result) const override;
};

}  // namespace molvex
