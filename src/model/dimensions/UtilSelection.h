#pragma once

#include <vector>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeSelection.h"

namespace molvex {

// The rows that "Set Subtree Items" and "Set Subtable Items" import: each value, in the order
// given, as a row of the kind (SUM or ITEM), then the name or reference, Caption1 to Caption10
// and the attribute, each trimmed and without control characters.
TStringList SelectionEntryLines(const std::vector<TSelectionEntry>& entries, char16_t separator);

// The columns of those rows in the import options: the kind, the name, the captions and the
// attribute, with no headers and no quotes.
void SelectionEntryColumns(TSelectionImportOptions& options);

}  // namespace molvex
