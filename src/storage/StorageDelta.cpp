#include "storage/StorageDelta.h"

#include <algorithm>
#include <cstring>

namespace molvex {

namespace {

constexpr int kFirstSlotBits = 8;
constexpr size_t kFirstRows = 16;
// The pages of the rows to come are touched a quarter of the rows held ahead of them, and at least
// this many rows ahead.
constexpr size_t kTouchRows = size_t(1) << 16;

// Room for that many rows of width values each. A large array's values move into pages touched in
// parts.
template <typename T>
void GrowRows(TLargeVector<T>& values, size_t rows, int32_t width) {
    const size_t size = rows * static_cast<size_t>(width);
    if (size <= values.capacity()) return;
    const size_t parts = TouchParts(values.size() * sizeof(T));
    if (parts < 2) {
        values.reserve(size);
        return;
    }
    MoveInParts(values, size, parts);
}

// The pages of the room up to that many rows touched in parts, where they are many.
template <typename T>
void TouchRows(TLargeVector<T>& values, size_t rows, int32_t width) {
    const size_t size = rows * static_cast<size_t>(width);
    if (size <= values.size()) return;
    const size_t parts = TouchParts((size - values.size()) * sizeof(T));
    if (parts > 1) TouchRoomInParts(values, size, parts);
}

}  // namespace

void TStorageDelta::Reset(int32_t dimensions, int32_t doubles, int32_t strings, bool derivation) {
    Clear();
    FDimensions = dimensions;
    FDoublesCount = doubles;
    FStringsCount = strings;
    FHasDerivation = derivation;
}

void TStorageDelta::Clear() {
    FRows = 0;
    FCount = 0;
    FRoom = 0;
    FTouched = 0;
    // Swapped with empty ones, so the memory goes back at once.
    TLargeVector<int32_t>().swap(FItems);
    TLargeVector<double>().swap(FDoubles);
    TLargeVector<int32_t>().swap(FStrings);
    TLargeVector<int64_t>().swap(FDerivation);
    std::vector<uint8_t>().swap(FRemoved);
    TLargeVector<uint64_t>().swap(FSlots);
    FShift = 64;
}

uint64_t TStorageDelta::Hash(const int32_t* items) const {
    uint64_t hash = 0;
    for (int32_t level = 0; level < FDimensions; ++level)
        hash = (hash + static_cast<uint32_t>(items[level])) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ULL;
    return hash ^ (hash >> 32);
}

bool TStorageDelta::Same(uint32_t row, const int32_t* items) const {
    return std::memcmp(Items(row), items, sizeof(int32_t) * static_cast<size_t>(FDimensions)) == 0;
}

uint32_t TStorageDelta::Find(const int32_t* items) const {
    if (FCount == 0) return kNone;
    const uint64_t hash = Hash(items);
    const uint64_t high = hash >> 32;
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = SlotOf(hash);; slot = (slot + 1) & mask) {
        const uint64_t entry = FSlots[slot];
        if (entry == 0) return kNone;
        const uint32_t row = static_cast<uint32_t>(entry) - 1;
        if ((entry >> 32) == high && Same(row, items)) return row;
    }
}

void TStorageDelta::Prefetch(const int32_t* items) const {
    if (!FSlots.empty()) __builtin_prefetch(&FSlots[SlotOf(Hash(items))]);
}

uint32_t TStorageDelta::FindOrAdd(const int32_t* items, bool& isNew) {
    if ((static_cast<size_t>(FCount) + 1) * 2 > FSlots.size()) Grow();
    const uint64_t hash = Hash(items);
    const uint64_t high = hash >> 32;
    const size_t mask = FSlots.size() - 1;
    size_t slot = SlotOf(hash);
    for (;; slot = (slot + 1) & mask) {
        const uint64_t entry = FSlots[slot];
        if (entry == 0) break;
        const uint32_t row = static_cast<uint32_t>(entry) - 1;
        if ((entry >> 32) == high && Same(row, items)) {
            isNew = false;
            return row;
        }
    }
    const uint32_t row = FRows;
    AddRow(items);
    FSlots[slot] = (high << 32) | (static_cast<uint64_t>(row) + 1);
    ++FCount;
    isNew = true;
    return row;
}

void TStorageDelta::AddRow(const int32_t* items) {
    // The arrays grow together, and the pages of the rows to come are touched in parts ahead of
    // them: a bulk write would otherwise clear every page of its records on its one thread. Only
    // some rows ahead, so that the memory taken follows the rows held rather than the room.
    if (FRows == FTouched) {
        if (FRows == FRoom) {
            const size_t rows = std::max(kFirstRows, static_cast<size_t>(FRows) * 2);
            GrowRows(FItems, rows, FDimensions);
            GrowRows(FDoubles, rows, FDoublesCount);
            GrowRows(FStrings, rows, FStringsCount);
            if (FHasDerivation) GrowRows(FDerivation, rows, 1);
            FRoom = static_cast<uint32_t>(std::min<size_t>(rows, kNone));
        }
        const size_t ahead = std::max(kTouchRows, static_cast<size_t>(FRows) / 4);
        const size_t rows = std::min(static_cast<size_t>(FRoom), FRows + ahead);
        TouchRows(FItems, rows, FDimensions);
        TouchRows(FDoubles, rows, FDoublesCount);
        TouchRows(FStrings, rows, FStringsCount);
        if (FHasDerivation) TouchRows(FDerivation, rows, 1);
        FTouched = static_cast<uint32_t>(rows);
    }
    FItems.insert(FItems.end(), items, items + FDimensions);
    FDoubles.resize(FDoubles.size() + static_cast<size_t>(FDoublesCount), 0.0);
    FStrings.resize(FStrings.size() + static_cast<size_t>(FStringsCount), 0);
    if (FHasDerivation) FDerivation.push_back(0);
    if (!FRemoved.empty()) FRemoved.push_back(0);
    ++FRows;
}

bool TStorageDelta::Remove(const int32_t* items) {
    if (FCount == 0) return false;
    const uint64_t hash = Hash(items);
    const uint64_t high = hash >> 32;
    const size_t mask = FSlots.size() - 1;
    size_t slot = SlotOf(hash);
    for (;; slot = (slot + 1) & mask) {
        const uint64_t entry = FSlots[slot];
        if (entry == 0) return false;
        if ((entry >> 32) == high && Same(static_cast<uint32_t>(entry) - 1, items)) break;
    }
    const uint32_t row = static_cast<uint32_t>(FSlots[slot]) - 1;
    // Backward shift: every later entry of the run that could live in the freed slot moves into
    // it, so no search ever stops early at the hole.
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; FSlots[next] != 0; next = (next + 1) & mask) {
        const size_t home = static_cast<size_t>((FSlots[next] >> 32) >> (FShift - 32));
        // The entry may move to the hole when its home does not lie in (hole, next].
        const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!between) {
            FSlots[hole] = FSlots[next];
            hole = next;
        }
    }
    FSlots[hole] = 0;
    if (FRemoved.empty()) FRemoved.assign(FRows, 0);
    FRemoved[row] = 1;
    --FCount;
    return true;
}

void TStorageDelta::Grow() {
    const int bits = FSlots.empty() ? kFirstSlotBits : 64 - FShift + 1;
    TLargeVector<uint64_t> slots;
    const size_t count = size_t(1) << bits;
    ReserveInParts(slots, count, TouchParts(count * sizeof(uint64_t)));
    slots.resize(count, 0);
    const int shift = 64 - bits;
    const size_t mask = slots.size() - 1;
    for (const uint64_t entry : FSlots) {
        if (entry == 0) continue;
        // The stored high half of the hash holds the top bits that place the entry.
        size_t slot = static_cast<size_t>((entry >> 32) >> (shift - 32));
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = entry;
    }
    FSlots.swap(slots);
    FShift = shift;
}

size_t TStorageDelta::Bytes() const {
    return FItems.capacity() * sizeof(int32_t) + FDoubles.capacity() * sizeof(double) +
           FStrings.capacity() * sizeof(int32_t) + FDerivation.capacity() * sizeof(int64_t) + FRemoved.capacity() +
           FSlots.capacity() * sizeof(uint64_t);
}

}  // namespace molvex
