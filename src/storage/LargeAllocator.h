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

// Parts worth taking to touch that many bytes: one per few megabytes, at most one a core.
size_t TouchParts(size_t bytes);

// Moves the values into room for capacity values, the pages they move into touched first, in parts,
// so that the copy clears no page on the calling thread.
template <typename T>
void MoveInParts(TLargeVector<T>& values, size_t capacity, size_t parts) {
    TLargeVector<T> moved;
    moved.reserve(capacity);
    TouchPagesInParts(reinterpret_cast<unsigned char*>(moved.data()), values.size() * sizeof(T), parts);
    moved.assign(values.begin(), values.end());
    values.swap(moved);
}

// Touches the pages of the room past the values up to size values (within the capacity), in parts.
// The room is raw memory of the array: touched as bytes, it holds no value.
template <typename T>
void TouchRoomInParts(TLargeVector<T>& values, size_t size, size_t parts) {
    if (size <= values.size()) return;
    TouchPagesInParts(reinterpret_cast<unsigned char*>(values.data() + values.size()),
                      (size - values.size()) * sizeof(T), parts);
}

// Room for size values, its new pages taken in parts.
template <typename T>
void ReserveInParts(TLargeVector<T>& values, size_t size, size_t parts) {
    if (parts < 2) {
        if (values.capacity() < size) values.reserve(size);
        return;
    }
    if (values.capacity() < size) MoveInParts(values, size, parts);
    TouchRoomInParts(values, size, parts);
}

}  // namespace molvex
