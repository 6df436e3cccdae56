#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

// The date n years later; 29 February becomes 28 February in a year without it.
class TVisualItemIncYear : public TVisualItemOf<TVisualItemIncYear, TVisualItemDateShift> {
public:
    static constexpr TStringView kName = u"IncYear";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemIncYear();

protected:
    bool Shift(double date, int32_t n, double& result) const override;
};

}  // namespace molvex
