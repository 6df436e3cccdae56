#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Both inputs true; both are run, whatever the first gives.
class TVisualItemAnd : public TVisualItemOf<TVisualItemAnd> {
public:
    static constexpr TStringView kName = u"And";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemAnd();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
