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

// Touches each page of the bytes once, in parts on the shared pool: the kernel clears a page at its
// first touch, on the thread that touches it, and for the arrays of a large write or ordering that
// costs more than the rest of it.
void TouchPagesInParts(unsigned char* bytes, size_t count, size_t parts);

// Parts worth taking for a new array of that many bytes: one below the size of the large arrays, up
// to one a core above it.
size_t TouchParts(size_t bytes);

// Room for size values, its new pages taken in parts. Where the array has to move, the new memory
// is touched before the values are copied into it, so the copy clears no page either.
template <typename T>
void ReserveInParts(TLargeVector<T>& values, size_t size, size_t parts) {
    if (parts < 2) {
        if (values.capacity() < size) values.reserve(size);
        return;
    }
    if (values.capacity() < size) {
        TLargeVector<T> moved;
        moved.reserve(size);
        TouchPagesInParts(reinterpret_cast<unsigned char*>(moved.data()), size * sizeof(T), parts);
        moved.assign(values.begin(), values.end());
        values.swap(moved);
        return;
    }
    if (size <= values.size()) return;
    // The room past the values is raw memory of the array: touched as bytes, it holds no value.
    TouchPagesInParts(reinterpret_cast<unsigned char*>(values.data() + values.size()),
                      (size - values.size()) * sizeof(T), parts);
}

}  // namespace molvex
