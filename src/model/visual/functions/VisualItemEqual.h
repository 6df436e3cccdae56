#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Equal's comparison, which Unequal negates: as texts when either value is a text, else as numbers
// when either is a Double, else as truth values when either is a Boolean, else true when both are
// Null.
bool VisualVarsEqual(const TVisualVar& a, const TVisualVar& b);

// Whether its two values are equal, compared as texts when either is a text, else as numbers, as
// truth values, or as two Nulls.
class TVisualItemEqual : public TVisualItemOf<TVisualItemEqual> {
public:
    static constexpr TStringView kName = u"Equal";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemEqual();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
