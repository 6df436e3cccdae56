#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The part of a text from a position (from 1; below 1 reads as 1) of at most a number of code units.
class TVisualItemCopy : public TVisualItemOf<TVisualItemCopy> {
public:
    static constexpr TStringView kName = u"Copy";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemCopy();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
