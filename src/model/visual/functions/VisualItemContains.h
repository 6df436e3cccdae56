#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Whether the second text occurs in the first, both upper-cased; never for an empty second text.
class TVisualItemContains : public TVisualItemOf<TVisualItemContains> {
public:
    static constexpr TStringView kName = u"Contains";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemContains();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
