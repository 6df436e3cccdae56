#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace molvex {

// The classic in-place quicksort of the answer rows: a middle pivot, indexes moving inwards past the
// entries below and above it, exchanges that carry the pivot's position along, recursion on the left
// range and a loop on the right one. Entries that compare equal fall as this order lets them, so
// every sort of rows and of their totals must take this one. compare(a, b) answers <0, 0 or >0.
template <typename T, typename TCompare>
void QuickSort(std::span<T> list, int64_t left, int64_t right, const TCompare& compare) {
    int64_t i = left;
    do {
        i = left;
        int64_t j = right;
        int64_t pivot = (left + right) / 2;
        do {
            while (compare(list[static_cast<size_t>(i)], list[static_cast<size_t>(pivot)]) < 0) ++i;
            while (compare(list[static_cast<size_t>(j)], list[static_cast<size_t>(pivot)]) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
                if (pivot == i) {
                    pivot = j;
                } else if (pivot == j) {
                    pivot = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) QuickSort(list, left, j, compare);
        left = i;
    } while (i < right);
}

}  // namespace molvex
