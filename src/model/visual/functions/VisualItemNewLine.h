#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The text of one line feed; it takes no input.
class TVisualItemNewLine : public TVisualItemOf<TVisualItemNewLine> {
public:
    static constexpr TStringView kName = u"NewLine";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemNewLine();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
