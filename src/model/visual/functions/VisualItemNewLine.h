#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// The text of one line feed; it takes no input.
class TVisualItemNewLine : public TVisualItem {
public:
    static constexpr TStringView kName = u"NewLine";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemNewLine();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView) override { return CheckInput(output, 0); }
    void Compile(TVisualCompiler& compiler) const override;
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}
};

}  // namespace molvex
