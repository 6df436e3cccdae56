#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// The texts of one String field, each kept once: records hold the id of their text, so a field
// whose records repeat a few texts costs four bytes a record, and comparing two ids compares the
// texts. Id 0 is the empty text. Texts stay until Clear, also when no record uses them any more.
class TStringPool {
public:
    TStringPool();

    // The id of the text, taken in when it is new.
    int32_t Intern(TStringView text);
    // The id of the text, or -1 when the pool does not hold it.
    int32_t Find(TStringView text) const;
    const TString& Text(int32_t id) const { return FTexts[static_cast<size_t>(id)]; }
    // The number of texts, the empty one included; ids run from 0 to Count() - 1.
    int32_t Count() const { return static_cast<int32_t>(FTexts.size()); }
    void Clear();

private:
    static uint64_t Hash(TStringView text);
    void Grow();

    TStringList FTexts;
    // Open addressing: id + 1 per slot, 0 for a free one; never more than half full.
    std::vector<uint32_t> FSlots;
};

}  // namespace molvex
