/*
 * Declares the item that joins three inputs into one text: Compile puts them on the stack in
 * order, and Call appends the second and third to the first.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Its three texts joined.
class TVisualItemConcat : public TVisualItemOf<TVisualItemConcat> {
public:
    static constexpr TStringView kName = u"Concat";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemConcat();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
