#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {
struct TFormatSettings;
}

namespace molvex {

// A number (input 2) formatted by a pattern (input 1) of "0" and "#" digit places, "." and ",",
// an exponent and up to three sections, with the host's separators. A pattern longer than 224
// characters ends the run.
class TVisualItemFormatFloat : public TVisualItemOf<TVisualItemFormatFloat> {
public:
    static constexpr TStringView kName = u"FormatFloat";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    static constexpr int32_t kItemInputCount = 2;

    TVisualItemFormatFloat();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

// The number by the pattern, with the separators of the format; false for a pattern longer than 224
// characters.
bool FormatVisualFloat(TStringView pattern, double value, const TFormatSettings& format, TString& out);

}  // namespace molvex
