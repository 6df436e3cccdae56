#pragma once

// A consolidation as a scan of the code columns (RecordColumns.h) instead of a walk of the record
// tree: the same plan, the same result records, bit for bit.
//
// Compiling. Once per request, every condition and grouping becomes an array over a level's
// dictionary (a code's item): admitted or not (items filter, the fields filter's level conditions),
// its factor, its contribution to the group index, whether it lies in a grouped field's groups,
// the rank of its counted item. The group index of a record is the sum of its levels'
// contributions: the rank of its result items among all result item combinations in their
// lexicographic order (result levels fed by one source level rank their combinations together),
// so groups come out in the order the result records stand in and need no sort. Up to a limit the
// groups are indexed directly; beyond, per worker by a hash of the index.
//
// Record ranges. Where an upper level with item conditions has few nodes (at most one per
// ScanRangeRecords records, as a condition on a first level like customers), the scan walks the tree
// down to that level and reads only the record ranges of the admitted nodes, neighbours merged, so a
// rejected subtree costs nothing; the conditions of the levels walked are then met by every record
// read. Otherwise the range is all records.
//
// Scanning. The ranges are cut into morsels taken by the workers in position order, each morsel
// read in batches: a selection vector from the admitting levels (then narrowed by Double and String
// conditions), a group vector, a factor vector, then one tight loop per aggregated field. No
// per-record switch over levels or kinds, no tree.
//
// Bit-identical answers. A sequential scan reads the morsels in position order into one state:
// each group takes its records' values in the walk's order, so every sum is the walk's. In
// parallel, each worker aggregates its morsels (increasing positions) into its own state, and the
// states merge per group: counts add, Max and Min keep the greater (smaller) value and on equal
// values the earlier position, Set the later position, Strings by the same first/last rules,
// CountItems the union of the counted items. A sum merges only when the exactness certificate of
// its column proves no addition can round in any order (every value on one binary grid 2^e, the
// sum of their magnitudes below 2^(53+e)): then partial sums merged in any order equal the
// sequential sum exactly. Otherwise the workers count such a field's contributions but keep each
// morsel's (group, value) pairs apart, each pair in the buffer of its range of groups, and afterwards
// every range of groups reads only its own buffers morsel after morsel, so every group takes its
// values in record order again and every pair is read once (with directly indexed groups; a hashed
// plan with such a field is read by one worker). Where each range is one group (a few groups, as
// years), the values are added while the scan runs instead: the worker that finishes a morsel adds
// those of every morsel read up to the first one not yet read, one worker at a time.
//
// Runs. Records of one group often stand together (a table whose first level is the day, or days
// ascending within a customer): where a batch's groups change seldom, a sum adds each run in a
// register and stores it once, the same additions in the same order.
//
// Workers. A parallel scan takes no more workers than its records keep busy (the plan's records
// per worker, more of them where sums are added in record order, whose second pass only pays on
// large tables); with one worker it is the sequential scan. Per-group arrays start on cache lines
// and the ranges that workers write at once are whole lines apart.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeConsolidation.h"
#include "storage/TypeItemConversion.h"
#include "storage/TypeStorage.h"
#include "storage/UtilRoundedSum.h"
#include "storage/UtilValueCalc.h"

namespace molvex {

class TRecordColumns;
class TStorage;
class TStringPool;
struct TSelect;

// What every admitted source record feeds, resolved from the selects that own a result level or
// field: the only selects a record has to feed, since the others share their level or field.
struct TConsolidationColumns {
    struct TLevel {
        int32_t Level = 0;
        int32_t Source = 0;
        const TItemConversion* Conversion = nullptr;
    };
    struct TValue {
        int32_t Field = 0;
        int32_t Source = 0;
        TValueCalc Kind = TValueCalc::vcSet;
        // CountItems: the counted level's items as the select counts them, and the field's counter.
        const TItemConversion* Conversion = nullptr;
        int32_t Counter = -1;
        // The select whose groups a record must lie in; nullptr when it has none.
        const TSelect* Groups = nullptr;
        const double* Column = nullptr;
    };

    std::vector<TLevel> Levels;
    std::vector<TValue> Doubles;
    std::vector<TValue> Strings;
    // The result's levels, Double and String fields and CountItems counters.
    size_t ResultLevels = 1;
    size_t DoubleFields = 0;
    size_t StringFields = 0;
    size_t Counters = 0;
};

// The result records a scan makes, in the order of their result items, as TConsolidationStorage
// keeps them.
struct TScanResult {
    int64_t Count = 0;
    std::vector<int32_t> Keys;
    std::vector<TAggregateDouble> Cells;
    TStringList Texts;
    std::vector<std::vector<int32_t>> Counters;
    TConsolidationPath Path = TConsolidationPath::cpScan;
    int32_t Parts = 1;
    // The record ranges read when the tree gave them (0: no record is admitted), -1 when all
    // records were.
    int64_t Ranges = -1;
};

// Memory that starts on a cache line: per-group arrays written by several workers at once, each in
// its own range of groups, so that no two of them write one line.
template <typename T>
struct TLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kLine{64};
    TLineAllocator() = default;
    template <typename U>
    TLineAllocator(const TLineAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kLine)); }
    void deallocate(T* data, size_t) { ::operator delete(data, kLine); }
    template <typename U>
    bool operator==(const TLineAllocator<U>&) const {
        return true;
    }
};
template <typename T>
using TLineVector = std::vector<T, TLineAllocator<T>>;

// A block of (group, value) pairs of the ordered path (TScanWorker::TPairs). Blocks are carved
// out of slabs of 2 MB that the kernel may back with one large page each: a request of the
// ordered path writes tens of megabytes of pairs, and in 4 KB pages their TLB misses and the
// faults of fresh pages slow every thread of the scan, the more so after the server idled. A
// slab is given back to the system once none of its blocks is held.
class TPairBlock {
public:
    static constexpr uint32_t kPairs = 16384;
    // A block's groups, a gap, its values, a gap: an overrun of either array reaches no other
    // array, and the address sanitizer reports it. kBytes is the room a block takes in its slab.
    static constexpr size_t kGap = 4096;
    static constexpr size_t kValuesOffset = size_t(kPairs) * sizeof(uint32_t) + kGap;
    static constexpr size_t kBytes = kValuesOffset + size_t(kPairs) * sizeof(double) + kGap;
    static constexpr size_t kSlabBytes = size_t(2) << 20;
    static constexpr uint32_t kSlabBlocks = static_cast<uint32_t>(kSlabBytes / kBytes);

    static TPairBlock New();
    TPairBlock() = default;
    TPairBlock(TPairBlock&& other) noexcept : FMemory(std::exchange(other.FMemory, nullptr)) {}
    TPairBlock& operator=(TPairBlock&& other) noexcept {
        if (this != &other) {
            Free();
            FMemory = std::exchange(other.FMemory, nullptr);
        }
        return *this;
    }
    ~TPairBlock() { Free(); }

    uint32_t* Groups() const { return static_cast<uint32_t*>(FMemory); }
    double* Values() const {
        return FMemory == nullptr ? nullptr : reinterpret_cast<double*>(static_cast<char*>(FMemory) + kValuesOffset);
    }
    // The slabs the process holds.
    static size_t SlabCount();

private:
    explicit TPairBlock(void* memory) : FMemory(memory) {}
    void Free();
    void* FMemory = nullptr;
};

// The pair blocks no worker holds, shared by the workers of one storage's columns. A worker's
// part of the morsels differs from request to request, and so does how many pairs each of its
// ranges takes: a worker gives back the blocks it did not fill, and one that needs more takes
// them here before it allocates. Blocks each worker kept for the most it ever took would outgrow
// the bound on kept scratch, and a worker dropped for it, or a block allocated, comes back as
// fresh pages the next request faults in one by one, all threads of the scan waiting in turn.
class TPairBlocks {
public:
    // A spare block, or a new one.
    TPairBlock Take();
    void Give(TPairBlock block);
    size_t Bytes() const;
    // Frees spare blocks until at most bytes of them stay.
    void Trim(size_t bytes);

private:
    mutable std::mutex FMutex;
    std::vector<TPairBlock> FSpare;
};

// The state one worker aggregates into, kept between requests by the storage's columns.
class TScanWorker {
public:
    size_t Bytes() const;

    struct TDouble {
        TLineVector<double> Value;
        TLineVector<int32_t> Count;
        TLineVector<uint32_t> Position;
        // CountItems: the counted ranks per group, as a sorted vector or as a bitmap.
        std::vector<std::vector<int32_t>> Counter;
        std::vector<uint64_t> Bits;
    };
    struct TText {
        TLineVector<int32_t> Id;
        TLineVector<int32_t> Count;
        TLineVector<uint32_t> Position;
    };
    // Per group (slot): whether an admitted record reached it, and each field's state.
    uint32_t Slots = 0;
    TLineVector<uint8_t> Touched;
    // Every slot touched: the batches stop marking (directly indexed groups).
    bool AllTouched = false;
    std::vector<TDouble> Doubles;
    std::vector<TText> Texts;
    // Hashed groups: the group index of each slot, and the open-addressing table of slot + 1.
    std::vector<uint64_t> Keys;
    std::vector<uint32_t> Table;
    // The ordered path where ranges hold several groups: per summed field that the certificate does
    // not cover and per range (field * ranges + range), the (group, value) pairs of the morsels this
    // worker read, in record order, in blocks kept between requests
    // (the worker's, and the spare ones its columns share): a request like the last one writes into
    // pages the process has, and a buffer grows by a block, never by copying what it holds. A
    // batch's pairs stand in one block; each morsel's pairs are the segments from the end of the
    // one before to its end.
    struct TPairs {
        static constexpr uint32_t kBlock = TPairBlock::kPairs;
        using TBlock = TPairBlock;
        struct TSegment {
            uint32_t Block = 0;
            uint32_t Begin = 0;
            uint32_t End = 0;
        };
        // Room for count (at most kBlock) more pairs at Groups[Size] and Values[Size].
        void Reserve(uint32_t count) {
            if (Groups != nullptr && Size + count <= kBlock) return;
            NextBlock();
        }
        // Closes the pairs of the morsel read.
        void EndMorsel() {
            if (Size > Begin) Segments.push_back({Block, Begin, Size});
            Begin = Size;
            Ends.push_back(static_cast<uint32_t>(Segments.size()));
        }
        // The segments of the at-th morsel closed.
        std::span<const TSegment> MorselSegments(size_t at) const {
            const uint32_t begin = at == 0 ? 0 : Ends[at - 1];
            return {Segments.data() + begin, Ends[at] - begin};
        }
        void Clear() {
            Segments.clear();
            Ends.clear();
            Block = 0;
            Size = Begin = 0;
            Groups = nullptr;
            Values = nullptr;
        }
        size_t Bytes() const {
            return Blocks.size() * TPairBlock::kBytes + Segments.capacity() * 12 + Ends.capacity() * 4;
        }
        // Gives the blocks the last request did not fill to the spare ones.
        void GiveUnused(TPairBlocks& spare) {
            const size_t used = Groups == nullptr ? 0 : size_t(Block) + 1;
            while (Blocks.size() > used) {
                spare.Give(std::move(Blocks.back()));
                Blocks.pop_back();
            }
        }

        uint32_t* Groups = nullptr;
        double* Values = nullptr;
        uint32_t Size = 0;
        // Where a new block comes from when the buffer's own are full.
        TPairBlocks* Spare = nullptr;
        std::vector<TSegment> Segments;
        std::vector<uint32_t> Ends;
        std::vector<TBlock> Blocks;

    private:
        void NextBlock();
        uint32_t Block = 0;
        uint32_t Begin = 0;
    };
    std::vector<TPairs> Pairs;
    std::vector<uint64_t> Morsels;
    // The ordered path where every range is one group, per chain (ordered field * groups + group):
    // the batch's values rounded to the grid of the chain's sum and added in units of it, the
    // grid's exponent and its power 2^-exponent, the count before the batch; and about what the
    // chain's values of the worker's batches sum to, and the records of those batches, to guess
    // grids with before any morsel is added.
    std::vector<double> Rounded;
    std::vector<int32_t> Grids;
    std::vector<double> Scales;
    std::vector<int32_t> CountsBefore;
    std::vector<double> RoundedSums;
    double RoundedRecords = 0;
    // The batch's values rounded, where every chain has one grid.
    std::vector<double> Steps;
    // The morsel's guesses per chain: the sum at GuessFrom records of the ranges, and its rate.
    std::vector<double> GuessBase;
    std::vector<double> GuessRate;
    double GuessFrom = 0;
    // What the rounding of the batch's values learnt, and the largest of Scales.
    TRoundedFacts BatchFacts;
    double LargestScale = 1;
    // The worker that adds the chains: its ordered fields' sums are the chains', and a batch it
    // reads again adds them value by value, as the walk does.
    bool Exact = false;
    // Per batch.
    std::vector<uint16_t> Selection;
    std::vector<uint32_t> Groups;
    std::vector<uint64_t> WideGroups;
    std::vector<double> Factors;
    std::vector<uint8_t> Admitted;
    std::vector<uint16_t> FieldSelection;
    std::vector<uint32_t> FieldGroups;
    std::vector<double> FieldFactors;
};

class TConsolidationScan {
public:
    TConsolidationScan();
    ~TConsolidationScan();
    TConsolidationScan(const TConsolidationScan&) = delete;
    TConsolidationScan& operator=(const TConsolidationScan&) = delete;

    // Compiles the plan over the storage's current columns; false when the scan cannot answer it
    // (the walk does then). The plan's items filter must be valid.
    bool Compile(const TConsolidationPlan& plan, const TRecordColumns& columns, const TConsolidationColumns& shape);
    // Whether the compiled plan may be read by several workers with the walk's answers.
    bool Parallel() const { return FParallel; }
    // Aggregates the admitted records into result; false when the plan's stop flag ended it.
    bool Run(TScanResult& result);

private:
    struct TAdmit;
    struct TBlock;
    struct TGroupTest;
    struct TDoubleField;
    struct TStringField;
    struct TFactor;
    struct TDoubleCondition;

    bool CompileGroups();
    bool CompileFields();
    void CompileRanges();
    bool Certified(const TDoubleField& field) const;
    void Reset(TScanWorker& worker) const;
    uint32_t HashSlot(TScanWorker& worker, uint64_t key) const;
    void ScanBatch(TScanWorker& worker, uint32_t first, uint32_t count) const;
    void AggregateDoubles(TScanWorker& worker, const TDoubleField& field, uint32_t first, const uint16_t* selection,
                          const uint32_t* groups, const double* factors, uint32_t count, bool runs, bool whole) const;
    // The ordered path's sums where every range of groups is one group (a chain of the relay).
    void AggregateRounded(TScanWorker& worker, const TDoubleField& field, const double* column, int32_t* counts,
                          const uint16_t* selection, const uint32_t* groups, const double* factors, uint32_t count,
                          bool runs, bool whole) const;
    void AddPairs(const std::vector<std::unique_ptr<TScanWorker>>& states, uint64_t morsels, TScanWorker& target);
    void AggregateTexts(TScanWorker& worker, const TStringField& field, size_t index, uint32_t first,
                        const uint16_t* selection, const uint32_t* groups, uint32_t count) const;
    void Merge(TScanWorker& target, uint32_t to, const TScanWorker& source, uint32_t from) const;
    void Emit(const TScanWorker& worker, uint32_t slot, uint64_t group, TScanResult& result) const;
    const TString& Text(const TStringField& field, int32_t id) const;

    const TConsolidationPlan* FPlan = nullptr;
    const TStorage* FStorage = nullptr;
    const TRecordColumns* FColumns = nullptr;
    const TConsolidationColumns* FShape = nullptr;
    uint32_t FCount = 0;
    bool FNone = false;
    // The record positions [Begin, End) to read, ascending, and the records they hold.
    struct TRange {
        uint32_t Begin = 0;
        uint32_t End = 0;
    };
    std::vector<TRange> FRanges;
    uint64_t FRangeRecords = 0;
    bool FRanged = false;
    std::vector<TAdmit> FAdmits;
    std::vector<TDoubleCondition> FDoubleConditions;
    std::vector<int32_t> FStringConditions;
    std::vector<TFactor> FFactors;
    std::vector<TBlock> FBlocks;
    uint64_t FGroups = 1;
    bool FDense = true;
    bool FParallel = false;
    // The Double fields the certificate does not cover, by index, in the order of their OrderedIndex.
    std::vector<size_t> FOrdered;
    bool FOrderedRun = false;
    // The ordered run's ranges of groups: 2^FPairShift groups each, FPairRanges of them.
    uint32_t FPairShift = 0;
    uint32_t FPairRanges = 1;
    std::vector<TDoubleField> FDoubleFields;
    std::vector<TStringField> FStringFields;
};

}  // namespace molvex
