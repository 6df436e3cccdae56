#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// A fixed text: its input lines, empty ones too, each ended by CR LF, with the blanks and control
// characters at the end removed.
class TVisualItemText : public TVisualItemOf<TVisualItemText> {
public:
    static constexpr TStringView kName = u"Text";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Text";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemText();
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;

    const TStringList& Lines() const { return FList; }
    // The value the item gives.
    TString Value() const;

private:
    TStringList FList;
};

}  // namespace molvex
