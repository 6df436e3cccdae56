#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace molvex {

// The path of the last record a writer wrote, level by level: the item of each level and what it
// led to (a node position of the ordered records, or at the last level the record itself). A
// writer that visits records in key order (an import, a record copy, a consolidation into its
// result) finds the leading levels it shares with the previous record without a search, and the
// same record again without any. Slots 0 to Last() always describe one path: the first level whose
// item differs invalidates itself and every deeper slot.
//
// The positions are valid only for the storage and the version of its records the cache was bound
// to (Bind); the storage rebinds a cache of another storage or version, which clears it.
class TRecordCache {
public:
    explicit TRecordCache(int32_t size = 0);

    int32_t Size() const { return static_cast<int32_t>(FList.size()); }
    // The deepest level whose slot is valid; -1 when none is.
    int32_t Last() const { return FLast; }

    void Add(int32_t index, int32_t item, uint32_t pointer);
    // True with the slot's pointer when the slot is valid and holds the item; on another item the
    // path has diverged here, and this slot and every deeper one become invalid.
    bool Check(int32_t index, int32_t item, uint32_t& pointer);
    void Clear() { FLast = -1; }

    bool Serves(const void* owner, uint64_t version) const { return FOwner == owner && FVersion == version; }
    // Serves the owner's records of that version from now on, with size slots, all invalid.
    void Bind(const void* owner, uint64_t version, int32_t size);

private:
    struct TRecordItem {
        int32_t Item = 0;
        uint32_t Pointer = 0;
    };

    std::vector<TRecordItem> FList;
    int32_t FLast = -1;
    const void* FOwner = nullptr;
    uint64_t FVersion = 0;
};

}  // namespace molvex
