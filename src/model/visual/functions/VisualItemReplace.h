#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Every occurrence of the old text, found ignoring case from left to right, replaced by the new one.
class TVisualItemReplace : public TVisualItemOf<TVisualItemReplace> {
public:
    static constexpr TStringView kName = u"Replace";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemReplace();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
