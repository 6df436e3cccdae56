#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// Equal's comparison, which Unequal negates: as texts when either value is a text, else as numbers
// when either is a Double, else as truth values when either is a Boolean, else true when both are
// Null.
bool VisualVarsEqual(const TVisualVar& a, const TVisualVar& b);

// Whether its two values are equal, compared as texts when either is a text, else as numbers, as
// truth values, or as two Nulls.
class TVisualItemEqual : public TVisualItem {
public:
    static constexpr TStringView kName = u"Equal";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Logic";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemEqual();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override { return AddItemInput(output, value); }
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override { return ShowItemInputs(pairs); }
    bool LoadFile(TFileReader& reader, int32_t) override { return LoadItemInputs(reader); }
    void SaveFile(TFileWriter& writer) const override { SaveItemInputs(writer); }
};

}  // namespace molvex
