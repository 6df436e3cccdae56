#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/UtilString.h"

namespace molvex {

// Starts reading the memory at address with a read whose value nothing waits for, so the reads of
// many such addresses overlap. A prefetch instruction would not do: one whose address misses the
// TLB may be dropped, and the tables of a large list span far more pages than the TLB holds.
inline void TouchMemory(const void* address) { (void)*static_cast<const volatile char*>(address); }

// A hash table from normalised name (upper-cased, trimmed) to an object it does not own; two
// names are the same entry exactly when their keys are equal ordinally. The table is open
// (linear probing) and keeps every key in one shared text, so an entry costs no allocation of
// its own and a lookup of an ASCII name none at all. A slot's place comes from the high bits of
// its hash, so doubling the table moves the entries in order rather than scattering them.
template <typename T>
class TNameHashList {
    // Tag 0 marks an empty slot; a used one has the low bit set. Length and Offset place the key
    // in FKeys.
    struct TSlot {
        uint32_t Tag = 0;
        uint32_t Length = 0;
        size_t Offset = 0;
        T* Object = nullptr;
    };

public:
    explicit TNameHashList(int32_t size) : FSize(std::max<int32_t>(size, 1)) { Init(FSize); }

    int32_t Size() const { return FSize; }
    // The slots of the table, which grows with its entries.
    int32_t BucketCount() const { return static_cast<int32_t>(FSlots.size()); }
    int32_t Count() const { return FNameCount; }

    // Every entry dropped, pending ones too; the slots stay.
    void Clear() {
        std::fill(FSlots.begin(), FSlots.end(), TSlot{});
        FPending.clear();
        FGiven = FGivenEnd = 0;
        FKeys.clear();
        FGarbage = 0;
        FNameCount = 0;
    }
    // Empty, with room for that many names. A new table, so a smaller one also gives its memory
    // back; lists are made with a large size, so the room first taken is bounded and grows later.
    void Init(int32_t size, int32_t min = 1) {
        const auto names = static_cast<size_t>(std::min<int32_t>(std::max({size, min, int32_t(1)}), kFirstNames));
        Allocate(std::bit_ceil(std::max<size_t>(kMinSlots, names + names / 2 + 1)));
        FPending = std::vector<TSlot>();
        FGiven = FGivenEnd = 0;
        FKeys = TString();
        FGarbage = 0;
        FNameCount = 0;
    }

    bool FindName(TStringView name) const { return FindEntry(name) != nullptr; }
    T* FindObject(TStringView name) const {
        const TSlot* entry = FindEntry(name);
        return entry ? entry->Object : nullptr;
    }
    // A lookup in a large table waits for the memory at its slot, then at its key and object.
    // A caller with many names to look up takes their hashes (StrUpperTrimHash), starts reading
    // their slots one right after the other, then with those read their keys and objects, and
    // looks them up after: so the waits of many names overlap. Neither changes the table.
    void Prefetch(uint64_t hash) const { TouchMemory(&FSlots[Home(Tag(hash))]); }
    void PrefetchEntry(uint64_t hash) const {
        const uint32_t tag = Tag(hash);
        for (size_t slot = Home(tag); FSlots[slot].Tag != 0; slot = Next(slot)) {
            if (FSlots[slot].Tag != tag) continue;
            TouchMemory(FKeys.data() + FSlots[slot].Offset);
            TouchMemory(FSlots[slot].Object);
            return;
        }
    }
    // False and no change when the key is present.
    bool InsertName(TStringView name, T* object) {
        InsertPending();
        if (4 * (static_cast<size_t>(FNameCount) + 1) > 3 * FSlots.size()) Grow();
        const uint64_t hash = StrUpperTrimHash(name);
        const uint32_t tag = Tag(hash);
        size_t slot = Home(tag);
        for (; FSlots[slot].Tag != 0; slot = Next(slot))
            if (FSlots[slot].Tag == tag && StrUpperTrimEquals(name, Key(FSlots[slot]))) return false;
        const size_t offset = FKeys.size();
        StrUpperTrimAppend(name, FKeys);
        FSlots[slot] = TSlot{tag, static_cast<uint32_t>(FKeys.size() - offset), offset, object};
        ++FNameCount;
        return true;
    }
    // The slots after the deleted one move back into the gap where their probe allows, so no
    // slot is ever marked deleted.
    bool DeleteName(TStringView name) {
        InsertPending();
        if (FNameCount == 0) return false;
        size_t hole = Find(name, StrUpperTrimHash(name));
        if (hole == kNone) return false;
        FGarbage += FSlots[hole].Length;
        for (size_t next = Next(hole); FSlots[next].Tag != 0; next = Next(next)) {
            const size_t home = Home(FSlots[next].Tag);
            const bool stays = hole < next ? hole < home && home <= next : hole < home || home <= next;
            if (stays) continue;
            FSlots[hole] = FSlots[next];
            hole = next;
        }
        FSlots[hole] = TSlot{};
        --FNameCount;
        if (FGarbage > kMinGarbage && 2 * FGarbage > FKeys.size()) CompactKeys();
        return true;
    }

    // A name that goes in later, with every other pending one, at InsertPending or the next
    // insertion or deletion; as InsertName, a key present by then keeps its object. A load adds
    // many names that it looks up no more: put in by the order of their slots they cost one pass
    // over the table rather than a distant slot each. A lookup still finds a pending name, by a
    // search through all of them.
    void AddPending(TStringView name, T* object) {
        const size_t offset = FKeys.size();
        StrUpperTrimAppend(name, FKeys);
        FPending.push_back(
            TSlot{Tag(StrUpperTrimHash(name)), static_cast<uint32_t>(FKeys.size() - offset), offset, object});
    }
    // Names made ready for the table by a caller that had each of them at hand, with its hash
    // (StrUpperTrimHash), long before the table takes them: an import builds them as it makes its
    // objects, so that handing them over reads none of those objects' names again.
    class TReadyNames {
    public:
        size_t Count() const { return FSlots.size(); }
        void Add(TStringView name, uint64_t hash, T* object) {
            const size_t offset = FKeys.size();
            StrUpperTrimAppend(name, FKeys);
            FSlots.push_back(TSlot{Tag(hash), static_cast<uint32_t>(FKeys.size() - offset), offset, object});
        }

    private:
        friend class TNameHashList;
        TString FKeys;
        std::vector<TSlot> FSlots;
    };
    // The ready names become pending ones, as AddPending would make them. The AddPending for an
    // object of them, made in their order, then adds nothing: its name is there already.
    void AddPending(TReadyNames names) {
        if (FGiven == FGivenEnd) FGiven = FPending.size();
        FGivenEnd = FPending.size() + names.FSlots.size();
        const size_t shift = FKeys.size();
        if (FKeys.empty()) {
            FKeys = std::move(names.FKeys);
            // Grown as the names came, the keys may hold up to twice the room they need, which the
            // table would keep for its life.
            if (FKeys.capacity() - FKeys.size() > FKeys.size() / 4) FKeys.shrink_to_fit();
        } else {
            FKeys.append(names.FKeys);
            for (TSlot& slot : names.FSlots) slot.Offset += shift;
        }
        if (FPending.empty())
            FPending = std::move(names.FSlots);
        else
            FPending.insert(FPending.end(), names.FSlots.begin(), names.FSlots.end());
    }
    // True when the object's name came ready and is pending as the next of them: its caller then
    // adds no name for it.
    bool TakeReady(const T* object) {
        if (FGiven == FGivenEnd || FPending[FGiven].Object != object) return false;
        ++FGiven;
        return true;
    }
    // Room for that many more pending names of that many code units in all (their keys, cased
    // by simple mappings, have as many).
    void ReservePending(size_t count, size_t units) {
        if (FPending.capacity() < FPending.size() + count)
            FPending.reserve(std::max(FPending.size() + count, 2 * FPending.capacity()));
        if (FKeys.capacity() < FKeys.size() + units)
            FKeys.reserve(std::max(FKeys.size() + units, 2 * FKeys.capacity()));
    }
    // The pending names are first parted by the top bits of their hashes, keeping their order: the
    // names of one part all go to one stretch of the table, small enough for the cache, and a name
    // added earlier still goes in before a later one of the same key.
    void InsertPending() {
        FGiven = FGivenEnd = 0;
        if (FPending.empty()) return;
        std::vector<TSlot> pending = std::move(FPending);
        FPending = std::vector<TSlot>();
        std::vector<TSlot> sorted(pending.size());
        std::array<size_t, 257> starts{};
        for (const TSlot& entry : pending) ++starts[(entry.Tag >> 24) + 1];
        for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        for (const TSlot& entry : pending) sorted[starts[entry.Tag >> 24]++] = entry;
        pending = std::vector<TSlot>();
        size_t slots = FSlots.size();
        while (4 * (static_cast<size_t>(FNameCount) + sorted.size()) > 3 * slots) slots *= 2;
        if (slots != FSlots.size()) Resize(slots);
        for (const TSlot& entry : sorted) {
            size_t slot = Home(entry.Tag);
            bool present = false;
            for (; FSlots[slot].Tag != 0 && !present; slot = Next(slot))
                present = FSlots[slot].Tag == entry.Tag && Key(FSlots[slot]) == Key(entry);
            if (present) {
                FGarbage += entry.Length;
                continue;
            }
            FSlots[slot] = entry;
            ++FNameCount;
        }
    }

private:
    static constexpr size_t kNone = SIZE_MAX;
    static constexpr size_t kMinSlots = 16;
    static constexpr int32_t kFirstNames = 1024;
    static constexpr size_t kMinGarbage = 4096;

    static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1u; }
    size_t Home(uint32_t tag) const { return tag >> FShift; }
    size_t Next(size_t slot) const { return (slot + 1) & (FSlots.size() - 1); }
    TStringView Key(const TSlot& slot) const { return TStringView(FKeys).substr(slot.Offset, slot.Length); }

    const TSlot* FindEntry(TStringView name) const {
        if (FNameCount == 0 && FPending.empty()) return nullptr;
        const uint64_t hash = StrUpperTrimHash(name);
        if (const size_t slot = Find(name, hash); slot != kNone) return &FSlots[slot];
        const uint32_t tag = Tag(hash);
        for (const TSlot& entry : FPending)
            if (entry.Tag == tag && StrUpperTrimEquals(name, Key(entry))) return &entry;
        return nullptr;
    }
    // The object is most often wanted next: its reading starts beside the key's.
    size_t Find(TStringView name, uint64_t hash) const {
        const uint32_t tag = Tag(hash);
        for (size_t slot = Home(tag); FSlots[slot].Tag != 0; slot = Next(slot)) {
            if (FSlots[slot].Tag != tag) continue;
            __builtin_prefetch(FSlots[slot].Object);
            if (StrUpperTrimEquals(name, Key(FSlots[slot]))) return slot;
        }
        return kNone;
    }
    void Allocate(size_t slots) {
        FSlots = std::vector<TSlot>(slots);
        FShift = 32 - std::countr_zero(slots);
    }
    void Grow() { Resize(2 * FSlots.size()); }
    // The old slots are read in order, and their entries land in order too.
    void Resize(size_t slots) {
        std::vector<TSlot> old = std::move(FSlots);
        Allocate(slots);
        for (const TSlot& entry : old) {
            if (entry.Tag == 0) continue;
            size_t slot = Home(entry.Tag);
            while (FSlots[slot].Tag != 0) slot = Next(slot);
            FSlots[slot] = entry;
        }
    }
    // Deleted names leave their keys behind until they outweigh the live ones.
    void CompactKeys() {
        TString keys;
        keys.reserve(FKeys.size() - FGarbage);
        for (TSlot& slot : FSlots) {
            if (slot.Tag == 0) continue;
            const size_t offset = keys.size();
            keys.append(Key(slot));
            slot.Offset = offset;
        }
        FKeys = std::move(keys);
        FGarbage = 0;
    }

    int32_t FSize;
    int32_t FNameCount = 0;
    int FShift = 32;
    std::vector<TSlot> FSlots;
    std::vector<TSlot> FPending;
    // The pending names that came ready and whose objects have not been added yet.
    size_t FGiven = 0;
    size_t FGivenEnd = 0;
    TString FKeys;
    size_t FGarbage = 0;
};

}  // namespace molvex
