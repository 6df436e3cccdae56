#pragma once

#include <cstdint>
#include <vector>

namespace molvex {

// The items of one dimension converted to another (a day to its month, a second to its hour): the
// converted item number of every item number from First on, -1 where an item does not convert.
// The numbers of the calendar's dimensions are dates (a day is year * 10000 + month * 100 + day),
// so the array starts at the smallest item number instead of at 0: from 0 a day conversion would
// hold 21 million entries, from 1990-01-01 it holds 1.1 million.
struct TItemConversion {
    int32_t First = 0;
    std::vector<int32_t> Numbers;

    int32_t Convert(int32_t item) const {
        const int64_t offset = static_cast<int64_t>(item) - First;
        if (offset < 0 || offset >= static_cast<int64_t>(Numbers.size())) return -1;
        return Numbers[static_cast<size_t>(offset)];
    }
};

}  // namespace molvex
