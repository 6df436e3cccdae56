#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Either input true; both are run, whatever the first gives.
class TVisualItemOr : public TVisualItemOf<TVisualItemOr> {
public:
    static constexpr TStringView kName = u"Or";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemOr();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
