#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

// What the text exports of a dimension's objects (its items, trees, subtrees, formulas and
// distributions, and a subtable's source) read alike: the file, the captions and the attribute
// column that are written after an export's own columns, whether names and captions are framed in
// brackets, and how the rows are written. MaxRecords above 0 ends the file after that many rows.
struct TTextExportOptions {
    TString File{};
    bool Attribute = true;
    bool Brackets = true;
    std::array<bool, 10> Captions{true, true, true, true, true, true, true, true, true, true};
    TTextEncoding Coding = TTextEncoding::teUtf8;
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    int32_t MaxRecords = 0;
    bool Quoted = false;
};

}  // namespace molvex
