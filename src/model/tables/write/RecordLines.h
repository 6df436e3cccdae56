#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// RECORD lines of Set Records, each split as ParseSplitList splits it ("[a].[b],[c].[d]" gives the
// entries (a, b) and (c, d); "," and "." inside square brackets do not split, each part is
// trimmed and loses one surrounding pair of brackets, an entry of nothing but blanks, ".", "["
// and "]" is skipped), but in one pass and into views of the lines. A block of many lines keeps
// their parts in a few arrays: a request of many thousand lines then allocates nothing per line.
class TRecordLines {
public:
    void Clear();
    // Splits one more line. The views point into the text, which must outlive them.
    void Add(TStringView text);

    size_t Lines() const { return FLineEnds.size(); }
    // The entries of all lines are numbered in one row: a line's are [First(line), First(line + 1)).
    size_t First(size_t line) const { return line == 0 ? 0 : FLineEnds[line - 1]; }
    size_t Count(size_t line) const { return FLineEnds[line] - First(line); }
    std::span<const TStringView> Entry(size_t entry) const {
        const size_t begin = entry == 0 ? 0 : FEntryEnds[entry - 1];
        return std::span<const TStringView>(FParts).subspan(begin, FEntryEnds[entry] - begin);
    }

private:
    std::vector<TStringView> FParts;
    // Where each entry's parts end in FParts, and each line's entries in FEntryEnds.
    std::vector<uint32_t> FEntryEnds;
    std::vector<uint32_t> FLineEnds;
};

}  // namespace molvex
