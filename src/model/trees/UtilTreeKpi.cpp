/*
 * Checks KPI texts by handing them to the shared data expression checks with the KPI expression
 * type, and reads past an old KPI section in a tree file.
 */
#include "model/trees/UtilTreeKpi.h"

#include "foundation/FileReader.h"
#include "model/trees/TreeKpiExpression.h"

namespace molvex {

bool CheckTreeKpiText(THttpCommandStrings& output, TStringView text, TString& checked) {
    TString message;
    return CheckDataExpressionText<TTreeKpiExpression>(text, &output, message, checked);
}

bool CheckTreeKpiTexts(const TStringList& texts, THttpCommandStrings& output) {
    return CheckDataExpressionTexts<TTreeKpiExpression>(texts, output);
}

// A null output takes the place of the command output, so the failure comes back in message alone.
bool IsValidTreeKpiText(TStringView text, TString& message) {
    TString checked;
    return CheckDataExpressionText<TTreeKpiExpression>(text, nullptr, message, checked);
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
    // Two lists follow in the same layout, a count and then two strings and a double per entry; a
    // count of 0 or less reads no entries. One last string closes the section.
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
