#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The position (from 1) of the first text in the second, both upper-cased; 0 when it is not there or
// empty.
class TVisualItemPos : public TVisualItemOf<TVisualItemPos> {
public:
    static constexpr TStringView kName = u"Pos";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemPos();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
