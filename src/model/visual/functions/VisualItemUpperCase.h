#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its text with every letter in upper case (Unicode simple case mapping).
class TVisualItemUpperCase : public TVisualItemOf<TVisualItemUpperCase> {
public:
    static constexpr TStringView kName = u"UpperCase";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemUpperCase();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
