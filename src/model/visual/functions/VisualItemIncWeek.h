#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

// The date n weeks later, earlier for a negative n.
class TVisualItemIncWeek : public TVisualItemOf<TVisualItemIncWeek, TVisualItemDateShift> {
public:
    static constexpr TStringView kName = u"IncWeek";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemIncWeek();

protected:
    bool Shift(double date, int32_t n, double& result) const override;
};

}  // namespace molvex
