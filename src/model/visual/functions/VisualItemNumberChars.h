/*
 * Declares a filter on the characters of a text, computed in Call; the result is still a text, and
 * an empty one when the input holds no digit.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its text with only the digits 0 to 9 kept.
class TVisualItemNumberChars : public TVisualItemOf<TVisualItemNumberChars> {
public:
    static constexpr TStringView kName = u"NumberChars";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemNumberChars();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
