#include "model/trees/UtilTreeKpi.h"

#include "foundation/FileReader.h"
#include "foundation/UtilString.h"
#include "model/trees/TreeKpiExpression.h"

namespace molvex {

bool CheckTreeKpiText(TDataCommand& command, TStringView text, TString& checked) {
    checked.clear();
    if (StrTrimView(text).empty()) return true;
    TTreeKpiExpression expression(nullptr, {}, text);
    if (!expression.Check(command)) return false;
    checked.assign(text.data(), text.size());
    return true;
}

bool CheckTreeKpiText(TDataCommand& command, TStringView text) {
    TString checked;
    return CheckTreeKpiText(command, text, checked);
}

bool IsValidTreeKpiText(TStringView text, TString& message) {
    message.clear();
    if (StrTrimView(text).empty()) return true;
    TTreeKpiExpression expression(nullptr, {}, text);
    return expression.Check(message);
}

bool IsValidTreeKpiText(TStringView text) {
    TString message;
    return IsValidTreeKpiText(text, message);
}

bool SkipObsoleteTreeKpi(TFileReader& reader) {
    bool present = false;
    if (!reader.ReadBoolean(present)) return false;
    if (!present) return true;
    TString text;
    double value;
    for (int list = 0; list < 2; ++list) {
        int32_t count = 0;
        if (!reader.ReadInteger(count)) return false;
        // A damaged count only ends the reading sooner: every read past the end fails.
        for (int32_t i = 0; i < count; ++i)
            if (!reader.ReadString(text) || !reader.ReadString(text) || !reader.ReadDouble(value)) return false;
    }
    return reader.ReadString(text);
}

}  // namespace molvex
