#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// A text read as a date by a pattern of "Y", "M" and "D" runs (input 2, "YYYY-MM-DD" when empty) and
// written as "YYYY-MM-DD"; an empty text when it does not read as one. A blank input 1 gives way to
// input 3.
class TVisualItemVarToDate : public TVisualItem {
public:
    static constexpr TStringView kName = u"VarToDate";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemVarToDate();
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
