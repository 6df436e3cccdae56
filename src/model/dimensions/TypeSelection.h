#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

// Whether an entry of an item selection (a subtree, a subtable's source) is a tree sum or a
// dimension item.
enum class TSelectionKind : uint8_t { skSum, skItem };

// A Sum or Item value of "Set Subtree Items" or "Set Subtable Items" as the client gave it: the
// name or reference, Caption1 to Caption10 and (for items) an attribute text, separated by the
// field separator outside square brackets.
using TSelectionEntry = std::pair<TSelectionKind, TString>;

// "Import Subtree" and "Import Subtable": the file, the columns of a row's values (0-based, -1 for
// none) and how the rows are read. A subtree's Kind may instead be kColumnItem or kColumnSum
// (UtilImportExport.h): every row an item row or a sum row. Contains and Skip come as the client
// wrote them, HTML character references undecoded. Without a coding the file's byte order mark
// decides.
struct TSelectionImportOptions {
    TString File{};
    bool Adjust = true;
    int32_t Attribute = -1;
    std::array<int32_t, 10> Captions{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::optional<TTextEncoding> Coding{};
    TString Contains{};
    bool EditItems = false;
    bool EditSums = false;
    char16_t FieldSeparator = u'\t';
    int32_t Headers = 0;
    bool IgnoreErrors = false;
    int32_t Item = -1;
    TString ItemText = u"Item";
    int32_t Kind = -1;
    int32_t MaxRecords = 0;
    bool Quoted = false;
    TString Skip{};
    TString SumText = u"Sum";
};

}  // namespace molvex
