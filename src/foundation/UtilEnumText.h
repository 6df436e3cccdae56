#pragma once

#include <cstddef>
#include <utility>

#include "foundation/TypeSet.h"
#include "foundation/TypeString.h"

namespace molvex {

// The texts of an enumeration's members as one table of rows, so a member's text is written once
// and read both alone and in sets.
template <typename E>
using TEnumTextRow = std::pair<E, const char16_t*>;

// The text of the member's row; `other` for a member the table has no row for.
template <typename E, size_t N>
TString EnumText(E member, const TEnumTextRow<E> (&rows)[N], const char16_t* other) {
    for (const auto& [row, text] : rows)
        if (row == member) return text;
    return other;
}

// The texts of the set's members, comma-separated, in the order of the table's rows.
template <typename E, size_t N>
TString EnumSetText(TSet<E> set, const TEnumTextRow<E> (&rows)[N]) {
    TString out;
    for (const auto& [member, text] : rows) {
        if (!set.Contains(member)) continue;
        if (!out.empty()) out += u',';
        out += text;
    }
    return out;
}

}  // namespace molvex
