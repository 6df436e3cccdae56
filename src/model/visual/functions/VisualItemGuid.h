#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// A new unique id on every run: 32 upper-case hexadecimal digits in groups, in braces.
class TVisualItemGuid : public TVisualItemOf<TVisualItemGuid> {
public:
    static constexpr TStringView kName = u"Guid";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"System";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemGuid();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
