#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its three texts joined by blanks, then trimmed at both ends: an empty middle text leaves two
// blanks inside.
class TVisualItemConcatWithSpace : public TVisualItemOf<TVisualItemConcatWithSpace> {
public:
    static constexpr TStringView kName = u"ConcatWithSpace";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemConcatWithSpace();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
