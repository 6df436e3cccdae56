#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// One RECORD line of Set Records split as ParseSplitList splits it ("[a].[b],[c].[d]" gives the
// entries (a, b) and (c, d); "," and "." inside square brackets do not split, each part is
// trimmed and loses one surrounding pair of brackets, an entry of nothing but blanks, ".", "["
// and "]" is skipped), but in one pass and into views of the line: a request of many thousand
// lines then allocates nothing per line once the arrays have grown.
class TRecordLine {
public:
    // The views point into the text, which must outlive them.
    void Split(TStringView text);

    size_t Count() const { return FEntryEnds.size(); }
    std::span<const TStringView> Entry(size_t index) const {
        const size_t begin = index == 0 ? 0 : FEntryEnds[index - 1];
        return std::span<const TStringView>(FParts).subspan(begin, FEntryEnds[index] - begin);
    }

private:
    std::vector<TStringView> FParts;
    // Where each entry's parts end in FParts.
    std::vector<uint32_t> FEntryEnds;
};

}  // namespace molvex
