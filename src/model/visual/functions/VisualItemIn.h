#pragma once

#include "model/visual/VisualItemOf.h"
#include "model/visual/functions/VisualItemLineList.h"

namespace molvex {

// Whether its text equals, ignoring case, one of the texts of its list (whole texts, not trimmed).
// Line 1 is the item input, each further non-empty line a list text; repeated texts stay.
class TVisualItemIn : public TVisualItemOf<TVisualItemIn, TVisualItemLineList> {
public:
    static constexpr TStringView kName = u"In";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemIn();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

private:
    void AddLine(TStringView line) override { FList.emplace_back(line); }
    void LoadLines(TStringList lines) override { FList = std::move(lines); }
};

}  // namespace molvex
