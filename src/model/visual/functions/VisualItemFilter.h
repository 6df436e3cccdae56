#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The items a client put in place of a filter's name, its fourth input line. The text is not kept in
// a file.
class TVisualItemFilter : public TVisualItem {
public:
    static constexpr TStringView kName = u"Filter";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemFilter();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}

    const TString& Filter() const { return FFilter; }

private:
    TString FFilter;
};

}  // namespace molvex
