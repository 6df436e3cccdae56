#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The opposite of Equal for the same two values.
class TVisualItemUnequal : public TVisualItemOf<TVisualItemUnequal> {
public:
    static constexpr TStringView kName = u"Unequal";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemUnequal();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
