#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Whether input 1 lies between inputs 2 and 3, both bounds included; a NaN anywhere gives false.
class TVisualItemBetween : public TVisualItemOf<TVisualItemBetween> {
public:
    static constexpr TStringView kName = u"Between";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemBetween();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
