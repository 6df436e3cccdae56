/*
 * Declares the subtraction item, which overrides Compile but not Call: its work is done by an
 * operation of the program itself.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// a - b.
class TVisualItemSubtraction : public TVisualItemOf<TVisualItemSubtraction> {
public:
    static constexpr TStringView kName = u"Subtraction";
    static constexpr TStringView kShortName = u"Sub";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemSubtraction();
    void Compile(TVisualCompiler& compiler) const override;
};

}  // namespace molvex
