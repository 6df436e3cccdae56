#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Whether the record being computed was created by the write that runs the visual.
class TVisualItemNew : public TVisualItemOf<TVisualItemNew> {
public:
    static constexpr TStringView kName = u"New";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemNew();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
