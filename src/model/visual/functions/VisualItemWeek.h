#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The ISO week of the date of its input and the year the week belongs to, as "YYYY-WW"; an empty
// text when the input is no date.
class TVisualItemWeek : public TVisualItemOf<TVisualItemWeek> {
public:
    static constexpr TStringView kName = u"Week";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemWeek();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

private:
    mutable TString FText;
};

}  // namespace molvex
