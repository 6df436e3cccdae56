/*
 * Remembers one path of items and pointers, which Add fills from slot 0 down and Check cuts short.
 */
#include "storage/RecordCache.h"

namespace molvex {

TRecordCache::TRecordCache(int32_t size) : FList(static_cast<size_t>(size > 0 ? size : 0)) {}

void TRecordCache::Add(int32_t index, int32_t item, uint32_t pointer) {
    FList[static_cast<size_t>(index)] = {item, pointer};
    // Slots past index drop out; skipping a level would make its stale slot valid.
    FLast = index;
}

bool TRecordCache::Check(int32_t index, int32_t item, uint32_t& pointer) {
    pointer = 0;
    if (FLast < index) return false;
    const TRecordItem& slot = FList[static_cast<size_t>(index)];
    if (slot.Item == item) {
        pointer = slot.Pointer;
        return true;
    }
    // A miss at slot 2 leaves slots 0 and 1 valid.
    FLast = index - 1;
    return false;
}

void TRecordCache::Bind(const void* owner, uint64_t version, int32_t size) {
    FOwner = owner;
    FVersion = version;
    FList.assign(static_cast<size_t>(size > 0 ? size : 0), TRecordItem{});
    FLast = -1;
}

}  // namespace molvex
