#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The remainder of a / b with the sign of a; a itself when b is 0.
class TVisualItemMod : public TVisualItemOf<TVisualItemMod> {
public:
    static constexpr TStringView kName = u"Mod";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemMod();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
