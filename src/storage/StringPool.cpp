/*
 * Gives each distinct text a small id through a hash table with linear probing. FTexts holds the
 * texts by id and FSlots points into it; Intern appends to both, and Grow rebuilds only the slots,
 * so ids survive growth. Clear starts the ids afresh, which makes ids handed out before it
 * meaningless.
 */
#include "storage/StringPool.h"

namespace molvex {

namespace {

// Must be a power of two, because slots are picked with size - 1 as a mask; doubling keeps it one.
constexpr size_t kFirstSlots = 16;

}  // namespace

TStringPool::TStringPool() { Clear(); }

uint64_t TStringPool::Hash(TStringView text) {
    // FNV-1a over the code units, then mixed so that the low bits the table uses spread well.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char16_t unit : text) hash = (hash ^ unit) * 0x100000001b3ULL;
    hash ^= hash >> 32;
    return hash * 0x9E3779B97F4A7C15ULL;
}

int32_t TStringPool::Find(TStringView text) const {
    const size_t mask = FSlots.size() - 1;
    // Ends because at least half of the slots are free, so a probe meets a 0.
    for (size_t slot = Hash(text) & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = FSlots[slot];
        if (entry == 0) return -1;
        if (FTexts[entry - 1] == text) return static_cast<int32_t>(entry - 1);
    }
}

int32_t TStringPool::Intern(TStringView text) {
    if (text.empty()) return 0;
    // Grown before probing, since a slot found earlier would not fit the new table. With 16 slots,
    // the call that finds 8 texts doubles them.
    if ((FTexts.size() + 1) * 2 > FSlots.size()) Grow();
    const size_t mask = FSlots.size() - 1;
    size_t slot = Hash(text) & mask;
    for (;; slot = (slot + 1) & mask) {
        const uint32_t entry = FSlots[slot];
        if (entry == 0) break;
        if (FTexts[entry - 1] == text) return static_cast<int32_t>(entry - 1);
    }
    FTexts.emplace_back(text);
    // The size after the append is the new id + 1.
    FSlots[slot] = static_cast<uint32_t>(FTexts.size());
    return static_cast<int32_t>(FTexts.size() - 1);
}

void TStringPool::Grow() {
    std::vector<uint32_t> slots(FSlots.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    // The texts are known to differ, so a free slot is enough and nothing is compared.
    for (size_t id = 0; id < FTexts.size(); ++id) {
        size_t slot = Hash(FTexts[id]) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<uint32_t>(id + 1);
    }
    FSlots.swap(slots);
}

void TStringPool::Clear() {
    FTexts.assign(1, TString());
    FSlots.assign(kFirstSlots, 0);
    // The empty text is found like any other.
    FSlots[Hash(TStringView()) & (kFirstSlots - 1)] = 1;
}

}  // namespace molvex
