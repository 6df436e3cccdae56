#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The number of UTF-16 code units of its input's text.
class TVisualItemLength : public TVisualItemOf<TVisualItemLength> {
public:
    static constexpr TStringView kName = u"Length";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemLength();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
