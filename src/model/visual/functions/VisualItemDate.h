/*
 * Declares the script function that takes no inputs and yields the current date as text; Call
 * leaves it in values[0] and needs neither the visual nor the record.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Today's date of the host's local clock, as "YYYY-MM-DD".
class TVisualItemDate : public TVisualItemOf<TVisualItemDate> {
public:
    static constexpr TStringView kName = u"Date";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Date and Time";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemDate();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
