#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// A text read as a date by a pattern of "Y", "M" and "D" runs (input 2, "YYYY-MM-DD" when empty) and
// written as "YYYY-MM-DD"; an empty text when it does not read as one. A blank input 1 gives way to
// input 3.
class TVisualItemVarToDate : public TVisualItemOf<TVisualItemVarToDate> {
public:
    static constexpr TStringView kName = u"VarToDate";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemVarToDate();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
