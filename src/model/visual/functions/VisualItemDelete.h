#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// A text without a number of code units from a position (from 1); a position outside the text or a
// count not above 0 leave it whole.
class TVisualItemDelete : public TVisualItemOf<TVisualItemDelete> {
public:
    static constexpr TStringView kName = u"Delete";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemDelete();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
