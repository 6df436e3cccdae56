#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/LargeAllocator.h"

namespace molvex {

// The records a storage was given since it last ordered its records, in the order they came: per
// record its item numbers, its Doubles, its String ids and (when the storage keeps them) its
// derivation count, row by row, found by a hash of the items. Rows are only appended; a removed
// row stays in place, marked, until the storage orders its records and drops the whole delta.
class TStorageDelta {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // An empty delta for records of that shape.
    void Reset(int32_t dimensions, int32_t doubles, int32_t strings, bool derivation);
    // Frees every row and the index.
    void Clear();

    // The row of the items, or kNone.
    uint32_t Find(const int32_t* items) const;
    // The row of the items; a new one (values 0, texts empty) when there is none.
    uint32_t FindOrAdd(const int32_t* items, bool& isNew);
    // Fetches the index slot of the items ahead of their write, so that the writes of a batch
    // overlap their cache misses.
    void Prefetch(const int32_t* items) const;
    // Takes the row of the items out of the index and marks it removed; false when there is none.
    bool Remove(const int32_t* items);

    // Rows, removed ones included, and the rows still live.
    uint32_t Rows() const { return FRows; }
    uint32_t Count() const { return FCount; }
    bool Removed(uint32_t row) const { return !FRemoved.empty() && FRemoved[row] != 0; }

    const int32_t* Items(uint32_t row) const { return FItems.data() + static_cast<size_t>(row) * FDimensions; }
    double* Doubles(uint32_t row) { return FDoubles.data() + static_cast<size_t>(row) * FDoublesCount; }
    const double* Doubles(uint32_t row) const { return FDoubles.data() + static_cast<size_t>(row) * FDoublesCount; }
    int32_t* Strings(uint32_t row) { return FStrings.data() + static_cast<size_t>(row) * FStringsCount; }
    const int32_t* Strings(uint32_t row) const { return FStrings.data() + static_cast<size_t>(row) * FStringsCount; }
    int64_t& DerivationCount(uint32_t row) { return FDerivation[row]; }
    int64_t DerivationCount(uint32_t row) const { return FDerivation[row]; }

    // Bytes held, for the memory figures.
    size_t Bytes() const;

private:
    uint64_t Hash(const int32_t* items) const;
    bool Same(uint32_t row, const int32_t* items) const;
    size_t SlotOf(uint64_t hash) const { return static_cast<size_t>(hash >> FShift); }
    void Grow();
    void AddRow(const int32_t* items);

    int32_t FDimensions = 0;
    int32_t FDoublesCount = 0;
    int32_t FStringsCount = 0;
    bool FHasDerivation = false;
    uint32_t FRows = 0;
    uint32_t FCount = 0;
    // Rows the arrays have room for, and rows of that room whose pages are touched.
    uint32_t FRoom = 0;
    uint32_t FTouched = 0;
    TLargeVector<int32_t> FItems;
    TLargeVector<double> FDoubles;
    TLargeVector<int32_t> FStrings;
    TLargeVector<int64_t> FDerivation;
    std::vector<uint8_t> FRemoved;
    // Open addressing with linear probing, at most half full: per slot the high 32 bits of the
    // items' hash and row + 1 (0: free), so a probe reads a row's items only when the hashes agree,
    // and the table grows without reading a row. A slot's home is the hash's top bits.
    TLargeVector<uint64_t> FSlots;
    int FShift = 64;
};

}  // namespace molvex
