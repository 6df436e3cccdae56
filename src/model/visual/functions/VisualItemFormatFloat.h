#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {
struct TFormatSettings;
}

namespace molvex {

// A number (input 2) formatted by a pattern (input 1) of "0" and "#" digit places, "." and ",",
// an exponent and up to three sections, with the host's separators. A pattern longer than 224
// characters ends the run.
class TVisualItemFormatFloat : public TVisualItem {
public:
    static constexpr TStringView kName = u"FormatFloat";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemFormatFloat();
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

// The number by the pattern, with the separators of the format; false for a pattern longer than 224
// characters.
bool FormatVisualFloat(TStringView pattern, double value, const TFormatSettings& format, TString& out);

}  // namespace molvex
