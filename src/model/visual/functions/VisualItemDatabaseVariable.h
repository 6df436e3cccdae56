#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The value of the database variable its input names; an empty text when the database has none of
// that name.
class TVisualItemDatabaseVariable : public TVisualItem {
public:
    static constexpr TStringView kName = u"DatabaseVariable";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Database";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemDatabaseVariable();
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

private:
    mutable TString FName;
};

}  // namespace molvex
