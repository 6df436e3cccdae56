/*
 * Turns selection entries into tab-separated import rows and points the import options at the same
 * columns, so the two functions must change together.
 */
#include "model/dimensions/UtilSelection.h"

#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// The values of a row after its kind: the name, ten captions, the attribute.
constexpr size_t kSelectionEntryParts = 12;

}  // namespace

TStringList SelectionEntryLines(const std::vector<TSelectionEntry>& entries, char16_t separator) {
    TStringList lines;
    lines.reserve(entries.size());
    for (const auto& [kind, value] : entries) {
        TStringArray parts;
        ParseSplit(value, separator, parts);
        TString line(kind == TSelectionKind::skSum ? u"SUM" : u"ITEM");
        // Twelve tabs are written whatever the value holds: "a;b" split at ';' gives the kind, a,
        // b and ten empty fields, while parts past the twelfth are dropped.
        for (size_t p = 0; p < kSelectionEntryParts; ++p) {
            line += u'\t';
            if (p < parts.size()) line += StrRemoveControl(StrTrimView(parts[p]));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void SelectionEntryColumns(TSelectionImportOptions& options) {
    options.Kind = 0;
    options.Item = 1;
    for (size_t c = 0; c < options.Captions.size(); ++c) options.Captions[c] = static_cast<int32_t>(2 + c);
    options.Attribute = 12;
}

}  // namespace molvex
