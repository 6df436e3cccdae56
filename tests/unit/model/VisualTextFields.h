#pragma once

// What the text and conversion function tests share: the fields their scripts name, the parse of
// a script's lines and a value as the tests show it.

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"

namespace molvex {

// A table with one Double (Amount) and two Strings (Note, Code).
class TTextFields : public TVisualReference {
public:
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        const TStringView names[] = {u"Amount", u"Note", u"Code"};
        for (int32_t i = 0; i < 3; ++i) {
            if (!StrSame(names[i], name)) continue;
            kind = i == 0 ? TVisualKind::vkDouble : TVisualKind::vkString;
            index = i == 0 ? 0 : i - 1;
            return true;
        }
        return false;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (kind == TVisualKind::vkDouble && index == 0) return u"Amount";
        if (kind == TVisualKind::vkString && index >= 0 && index < 2) return index == 0 ? u"Note" : u"Code";
        return TString();
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
};

inline std::string Parse(TVisual& visual, const std::vector<std::string>& lines) {
    TStringList input = {u"Set Table Visual"};
    for (const std::string& line : lines) input.push_back(Str(line));
    THttpCommandStrings output;
    if (visual.Parse(input, output, false)) return "OK";
    std::string error;
    for (const TString& line : output.Lines()) error += StrToUtf8(line) + ";";
    return error;
}

// The kind and text of a value: "D:3", "T:ab", "B:True", "N:".
inline std::string Shown(const TVisualVar& value) {
    const char* kinds[] = {"N:", "D:", "T:", "B:", "I:"};
    return kinds[static_cast<size_t>(value.Kind)] + StrToUtf8(VisualVarToText(value));
}

}  // namespace molvex
