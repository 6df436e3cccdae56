#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its input less the integer part, with the input's sign.
class TVisualItemFrac : public TVisualItemOf<TVisualItemFrac> {
public:
    static constexpr TStringView kName = u"Frac";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemFrac();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
