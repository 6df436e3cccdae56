#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its text with every letter in lower case (Unicode simple case mapping).
class TVisualItemLowerCase : public TVisualItemOf<TVisualItemLowerCase> {
public:
    static constexpr TStringView kName = u"LowerCase";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemLowerCase();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
