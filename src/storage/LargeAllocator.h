#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace molvex {

// Large arrays of the storage (columns, levels, the delta and its index) in memory the kernel may
// back with 2 MB pages. The writes into the delta's index and the ordering's gathers read such
// arrays at random: with 4 KB pages nearly each of those reads also misses the TLB. Small arrays
// come from the ordinary heap.
class TLargeAllocatorBase {
public:
    // Arrays from this size on get the large pages; the rounding up to whole pages costs them at
    // most an eighth.
    static constexpr size_t kLargeBytes = size_t(16) << 20;

protected:
    static void* AllocateLarge(size_t bytes);
    static void FreeLarge(void* memory);
};

template <typename T>
class TLargeAllocator : public TLargeAllocatorBase {
public:
    using value_type = T;

    TLargeAllocator() = default;
    template <typename U>
    TLargeAllocator(const TLargeAllocator<U>&) {}

    T* allocate(size_t count) {
        const size_t bytes = count * sizeof(T);
        if (bytes >= kLargeBytes) return static_cast<T*>(AllocateLarge(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* memory, size_t count) {
        if (count * sizeof(T) >= kLargeBytes) {
            FreeLarge(memory);
        } else {
            ::operator delete(memory);
        }
    }

    template <typename U>
    bool operator==(const TLargeAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using TLargeVector = std::vector<T, TLargeAllocator<T>>;

}  // namespace molvex
