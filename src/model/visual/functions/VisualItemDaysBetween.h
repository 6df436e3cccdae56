#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The number of whole days between the dates of its two inputs, never negative; 0 when either is
// no date.
class TVisualItemDaysBetween : public TVisualItemOf<TVisualItemDaysBetween> {
public:
    static constexpr TStringView kName = u"DaysBetween";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemDaysBetween();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

private:
    mutable TString FFirst;
    mutable TString FSecond;
};

}  // namespace molvex
