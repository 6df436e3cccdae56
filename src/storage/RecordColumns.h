#pragma once

// The code columns of a storage's ordered records: what a consolidation scan reads instead of
// walking the record tree. Derived data for one Version() of the storage, owned by it.
//
// Per level, the dictionary of the distinct item numbers the level holds, ascending, and one code
// per ordered record position: the rank of the record's item in that dictionary, so code order is
// item order. A code takes 1, 2 or 4 bytes by the size of its dictionary, so a query reads only its
// own levels, narrowly (the star schema's Customer, Supplier and Day take 2 bytes a record, Part 4).
//
// Per Double field, the facts that let a parallel consolidation merge partial sums without a
// rounding (the exactness certificate): whether every value is finite (the missing value -inf
// aside), the exponent of the coarsest binary grid all non-zero values lie on, a bound of the sum
// of their magnitudes, and whether a -0.0 occurs. A value stored into an ordered record keeps the
// facts conservative in O(1) (NoteDouble): a certificate may be lost by writes, never made wrong;
// the next build computes it exactly again.
//
// The columns are built from the record tree in one pass per level: the record range of each node
// comes bottom-up (a node's first record is its first child's first record), and each node's code is
// spread over its range. Built in parts on the shared pool where the caller allows it.
//
// An ordering of the storage that merges a few new records in need not build them anew: it settles
// the dictionaries for the new records' items first (AddItems), then writes the codes of the records
// in their new order, appended after the ones held (Append) or into new arrays from where each
// record came (Merge), and last takes the new values into the facts (NoteFacts). A level whose dictionary gained an
// item below one it held has its ranks shifted: the codes held are remapped through an array of old code to new.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "storage/LargeAllocator.h"

namespace molvex {

class TStorage;
class TPairBlocks;
class TScanWorker;

// What a build learnt of one Double column.
struct TDoubleFacts {
    // The exponent of a column whose non-zero values are none.
    static constexpr int32_t kNoExponent = 4096;

    // No NaN and no +inf (-inf is the missing value and never counts).
    bool Finite = true;
    bool NegativeZero = false;
    // Every non-zero value is an integer multiple of 2^Exponent.
    int32_t Exponent = kNoExponent;
    // At least the sum of the magnitudes of the values, rounded up as it was summed.
    long double Bound = 0;

    // Takes one more value in.
    void Note(double value);
    // Takes the facts of other values in.
    void Merge(const TDoubleFacts& other);
};

// The exponent of the lowest set bit of a finite non-zero value.
int32_t GridExponent(double value);

class TRecordColumns {
public:
    TRecordColumns();
    ~TRecordColumns();
    TRecordColumns(const TRecordColumns&) = delete;
    TRecordColumns& operator=(const TRecordColumns&) = delete;

    // Builds the columns of the storage's ordered records (the storage must be ordered, with no
    // removal marks), in parts on the shared pool when parallel.
    void Build(const TStorage& storage, bool parallel);
    // The storage version the columns were built for.
    uint64_t Version() const { return FVersion; }
    uint32_t Count() const { return FCount; }
    int32_t LevelsCount() const { return static_cast<int32_t>(FLevels.size()); }
    // The distinct items of a level, ascending; a code is an index into it.
    const std::vector<int32_t>& Dictionary(int32_t level) const { return Level(level).Dictionary; }
    // Bytes per code: 1, 2 or 4.
    int32_t Width(int32_t level) const { return Level(level).Width; }
    // The codes of a level by record position, in the array of its width (the others are empty).
    const uint8_t* Codes8(int32_t level) const { return Level(level).Codes8.data(); }
    const uint16_t* Codes16(int32_t level) const { return Level(level).Codes16.data(); }
    const uint32_t* Codes32(int32_t level) const { return Level(level).Codes32.data(); }
    uint32_t Code(int32_t level, uint32_t position) const;
    // Calls f with the codes of the level as a pointer of their width, once.
    template <typename F>
    decltype(auto) WithCodes(int32_t level, F&& f) const {
        const TLevel& entry = Level(level);
        if (entry.Width == 1) return f(entry.Codes8.data());
        if (entry.Width == 2) return f(entry.Codes16.data());
        return f(entry.Codes32.data());
    }

    const TDoubleFacts& Facts(int32_t field) const { return FFacts[static_cast<size_t>(field)]; }
    // A value stored into a Double of an ordered record since the build: the field's facts are then
    // only conservative, until the next ordering computes them again.
    void NoteDouble(int32_t field, double value) {
        if (static_cast<size_t>(field) >= FFacts.size()) return;
        FFacts[static_cast<size_t>(field)].Note(value);
        FExact[static_cast<size_t>(field)] = false;
    }
    // The bytes the columns take.
    size_t Bytes() const;

    // ---- Kept through an ordering ----------------------------------------------------------------
    // In the sources of a merge, the mark of a new record.
    static constexpr uint32_t kNewRecord = 0x80000000u;
    // Takes the new records' items into the dictionaries: items[level] holds the items the new
    // records have on that level, ascending and distinct. The codes held keep their old ranks until
    // Append or Merge writes them anew.
    void AddItems(const std::vector<std::vector<int32_t>>& items);
    // The new records come after the ones held: the codes held are remapped (and widened) where
    // their ranks changed, and room is made for count records; SetCodes fills the new positions.
    void Append(uint32_t count);
    // The codes of a new record at a position, from its items (one per level).
    void SetCodes(uint32_t position, const int32_t* items);
    // The new records mix with the ones held, some of which may have gone: sources names, for every
    // position of the new order, the old position of a held record or kNewRecord | n for the new
    // record n, whose items are items[n * levels, (n + 1) * levels). After removals, the items no
    // record has left leave the dictionaries. In parts on the shared pool when parallel.
    void Merge(std::span<const uint32_t> sources, std::span<const int32_t> items, bool removals, bool parallel);
    // Brings the facts to the storage's values: added holds the facts of the new records' values
    // per field. A field whose facts a write made conservative, or every field with all (records
    // went, or a build), is computed over all records.
    void NoteFacts(const TStorage& storage, std::span<const TDoubleFacts> added, bool all, bool parallel);
    // The columns, kept, now describe that storage version.
    void SetVersion(uint64_t version) { FVersion = version; }

    // Scratch of the scan's workers, kept between requests: fresh pages for the group states of
    // every request cost more than the scan. A worker taken is the caller's until given back;
    // the columns keep at most a bounded amount.
    std::unique_ptr<TScanWorker> TakeWorker() const;
    void GiveBackWorker(std::unique_ptr<TScanWorker> worker) const;
    // The pair blocks the workers share, within the same bound.
    TPairBlocks& PairBlocks() const { return *FPairBlocks; }
    // Frees the scratch every storage's columns keep for their scan workers: called when the
    // server has been idle a while, as the scratch of a large request may be as big as a column.
    static void ReleaseScratch();

private:
    struct TLevel {
        std::vector<int32_t> Dictionary;
        int32_t Width = 1;
        TLargeVector<uint8_t> Codes8;
        TLargeVector<uint16_t> Codes16;
        TLargeVector<uint32_t> Codes32;
        // While an ordering is kept: the new code of each old one (empty when they are equal).
        std::vector<uint32_t> Map;
    };
    const TLevel& Level(int32_t level) const { return FLevels[static_cast<size_t>(level)]; }

    uint64_t FVersion = 0;
    uint32_t FCount = 0;
    std::vector<TLevel> FLevels;
    std::vector<TDoubleFacts> FFacts;
    // Per field: its facts were computed from its values, not kept conservative by writes.
    std::vector<bool> FExact;

    mutable std::mutex FWorkersMutex;
    mutable std::vector<std::unique_ptr<TScanWorker>> FWorkers;
    std::unique_ptr<TPairBlocks> FPairBlocks;
};

}  // namespace molvex
