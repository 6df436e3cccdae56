#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemLineList.h"

namespace molvex {

// The value of the first pair "name=value" of its list whose name equals its text, ignoring case;
// when none does, input 2 as it comes (it runs only then). Lines 1 and 2 are the item inputs, each
// further non-empty line a pair; the list stays sorted ignoring case, and a line equal to one in it
// is not added.
class TVisualItemCase : public TVisualItemOf<TVisualItemCase, TVisualItemLineList> {
public:
    static constexpr TStringView kName = u"Case";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemCase();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

private:
    void AddLine(TStringView line) override;
    void LoadLines(TStringList lines) override;

    // The name and the value of each line of the list, in its order.
    TStringList FNames;
    TStringList FValues;
};

}  // namespace molvex
