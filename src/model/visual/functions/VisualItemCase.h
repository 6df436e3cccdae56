#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The value of the first pair "name=value" of its list whose name equals its text, ignoring case;
// when none does, input 2 as it comes (it runs only then). Lines 1 and 2 are the item inputs, each
// further non-empty line a pair; the list stays sorted ignoring case, and a line equal to one in it
// is not added.
class TVisualItemCase : public TVisualItem {
public:
    static constexpr TStringView kName = u"Case";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemCase();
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
    void AddPair(TStringView line);

    TStringList FList;
    // The name and the value of each line of the list, in its order.
    TStringList FNames;
    TStringList FValues;
};

}  // namespace molvex
