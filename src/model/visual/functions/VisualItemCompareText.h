#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// -1, 0 or 1 as the first text sorts before, with or after the second, ignoring case.
class TVisualItemCompareText : public TVisualItemOf<TVisualItemCompareText> {
public:
    static constexpr TStringView kName = u"CompareText";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemCompareText();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
