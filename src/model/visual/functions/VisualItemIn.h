#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// Whether its text equals, ignoring case, one of the texts of its list (whole texts, not trimmed).
// Line 1 is the item input, each further non-empty line a list text; repeated texts stay.
class TVisualItemIn : public TVisualItem {
public:
    static constexpr TStringView kName = u"In";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemIn();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;

    const TStringList& List() const { return FList; }

private:
    TStringList FList;
};

}  // namespace molvex
