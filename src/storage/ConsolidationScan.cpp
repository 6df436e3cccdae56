#include "storage/ConsolidationScan.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#if defined(__SANITIZE_ADDRESS__)
#define MOLVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOLVEX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(MOLVEX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"
#include "storage/RecordColumns.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"
#include "storage/StorageSelect.h"
#include "storage/UtilRoundedSum.h"

namespace molvex {

namespace {

// The records of one batch: the selection vector holds 16-bit offsets.
constexpr uint32_t kBatch = 2048;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
// A parallel scan cuts the records into at least this many morsels per worker.
constexpr uint64_t kMorselsPerWorker = 4;
// The fewest workers the ordered path takes; with fewer the scan is sequential.
constexpr uint64_t kOrderedLeastWorkers = 3;
// A worker's states of directly indexed groups take at most this much; beyond, groups are hashed.
constexpr uint64_t kDenseBytes = uint64_t(32) << 20;
// Groups per cache line of the narrowest per-group array (Touched): the ranges of groups that
// workers write at once start on a multiple of it.
constexpr uint32_t kLineGroups = 64;
// A batch whose groups change at most once per this many records adds its sums run by run.
constexpr uint32_t kRunLength = 4;
// CountItems keeps a bitmap over the counted items per group while a worker's bitmaps take at most
// one byte per record of the table (clearing them costs less than the scan) and this much.
constexpr uint64_t kCountBitsBytes = uint64_t(16) << 20;

constexpr char16_t kInvalid[] = u"Invalid";

// Calls body with how to read the record of selected index at: at itself where every record of the
// batch is selected, else selection[at].
template <typename F>
inline void WithPick(const uint16_t* selection, bool whole, F&& body) {
    if (whole) {
        body([](uint32_t at) { return at; });
    } else {
        body([selection](uint32_t at) { return static_cast<uint32_t>(selection[at]); });
    }
}

// Whether the groups of records [0, count) come in runs (a batch's, or a piece of ordered pairs):
// then their sums add run by run.
bool InRuns(const uint32_t* groups, uint32_t count) {
    uint32_t changes = 0;
    for (uint32_t at = 1; at < count; ++at) changes += groups[at] != groups[at - 1];
    return uint64_t(changes) * kRunLength < count;
}

bool Summed(TValueCalc kind) {
    return kind == TValueCalc::vcSum || kind == TValueCalc::vcFactor || kind == TValueCalc::vcTarget ||
           kind == TValueCalc::vcAverage;
}

// The initial value of a Double state: Max and Min start below (above) every real value, so the
// first real one wins with a strict compare, as the walk takes its first.
double Initial(TValueCalc kind) {
    if (kind == TValueCalc::vcMax) return -HUGE_VAL;
    if (kind == TValueCalc::vcMin) return HUGE_VAL;
    return 0;
}

bool KeepsPosition(TValueCalc kind) {
    return kind == TValueCalc::vcMax || kind == TValueCalc::vcMin || kind == TValueCalc::vcSet;
}

// The first index of [from, to) of ascending values whose value is not below item, where values[from]
// is below item: steps doubling from from, then a bisection of the last step.
template <typename T>
size_t Leap(const T* values, size_t from, size_t to, T item) {
    size_t low = from;
    size_t step = 1;
    while (low + step < to && values[low + step] < item) {
        low += step;
        step *= 2;
    }
    return static_cast<size_t>(std::lower_bound(values + low, values + std::min(low + step, to), item) - values);
}

// The groups [begin, end) of part of parts: even shares, cut on cache lines.
std::pair<uint32_t, uint32_t> GroupRange(uint32_t groups, uint64_t parts, uint64_t part) {
    const auto cut = [&](uint64_t at) {
        if (at >= parts) return groups;
        return std::min(groups, static_cast<uint32_t>(uint64_t(groups) * at / parts / kLineGroups * kLineGroups));
    };
    return {cut(part), cut(part + 1)};
}

uint64_t Mix(uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return key;
}

}  // namespace

size_t TScanWorker::Bytes() const {
    size_t bytes = Touched.capacity() + Keys.capacity() * 8 + Table.capacity() * 4;
    for (const TDouble& state : Doubles) {
        bytes += state.Value.capacity() * 8 + state.Count.capacity() * 4 + state.Position.capacity() * 4 +
                 state.Bits.capacity() * 8 + state.Counter.capacity() * sizeof(std::vector<int32_t>);
        for (const auto& counter : state.Counter) bytes += counter.capacity() * 4;
    }
    for (const TText& state : Texts)
        bytes += state.Id.capacity() * 4 + state.Count.capacity() * 4 + state.Position.capacity() * 4;
    for (const TPairs& pairs : Pairs) bytes += pairs.Bytes();
    return bytes + Morsels.capacity() * 8;
}

namespace {

constexpr size_t kSlabBytes = TPairBlock::kSlabBytes;
constexpr size_t kGroupsBytes = size_t(TPairBlock::kPairs) * sizeof(uint32_t);
constexpr size_t kValuesBytes = size_t(TPairBlock::kPairs) * sizeof(double);
constexpr size_t kBlockStride = TPairBlock::kBytes;
constexpr size_t kValuesOffset = TPairBlock::kValuesOffset;
constexpr uint32_t kSlabBlocks = TPairBlock::kSlabBlocks;
static_assert(kSlabBlocks >= 2 && kSlabBlocks <= 32 && kBlockStride % 64 == 0 && kValuesOffset % 64 == 0);

#if defined(MOLVEX_ADDRESS_SANITIZER)
void Poison(const void* memory, size_t bytes) { __asan_poison_memory_region(memory, bytes); }
void Unpoison(const void* memory, size_t bytes) { __asan_unpoison_memory_region(memory, bytes); }
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

// The slabs of all pair blocks of the process.
class TPairSlabs {
public:
    void* Take() {
        std::lock_guard<std::mutex> lock(FMutex);
        // The fullest slab with room: blocks taken together then share slabs, and are mostly let
        // go together, so that whole slabs return to the system.
        TSlab* into = nullptr;
        for (TSlab& slab : FSlabs)
            if (slab.Used != kFull && (into == nullptr || std::popcount(slab.Used) > std::popcount(into->Used)))
                into = &slab;
        if (into == nullptr) {
            FSlabs.reserve(FSlabs.size() + 1);
            into = &FSlabs.emplace_back(TSlab{Allocate(), 0});
        }
        const int slot = std::countr_one(into->Used);
        into->Used |= uint32_t(1) << slot;
        char* block = into->Memory + size_t(slot) * kBlockStride;
        Unpoison(block, kGroupsBytes);
        Unpoison(block + kValuesOffset, kValuesBytes);
        return block;
    }

    void Give(void* memory) {
        char* block = static_cast<char*>(memory);
        char* base = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
        std::lock_guard<std::mutex> lock(FMutex);
        const auto slab =
            std::find_if(FSlabs.begin(), FSlabs.end(), [base](const TSlab& s) { return s.Memory == base; });
        const auto slot = static_cast<uint32_t>(static_cast<size_t>(block - base) / kBlockStride);
        Poison(block, kBlockStride);
        slab->Used &= ~(uint32_t(1) << slot);
        if (slab->Used != 0) return;
        Unpoison(base, kSlabBytes);
        munmap(base, kSlabBytes);
        *slab = FSlabs.back();
        FSlabs.pop_back();
    }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(FMutex);
        return FSlabs.size();
    }

private:
    static constexpr uint32_t kFull = static_cast<uint32_t>((uint64_t(1) << kSlabBlocks) - 1);
    struct TSlab {
        char* Memory = nullptr;
        // Bit per block: held.
        uint32_t Used = 0;
    };

    // A slab on a boundary of its size, where a large page can back it. A mapping of its own
    // rather than the storage's large arrays (TLargeAllocatorBase), which come from the heap: a
    // slab freed goes back to the system, and one allocated is fresh pages on that boundary. With
    // the heap's memory the first requests of the ordered path after the columns were built ran
    // about half again as slow (cents q1 on eight threads, medians of 7 runs).
    static char* Allocate() {
        void* mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        char* start = static_cast<char*>(mapped);
        char* base =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kSlabBytes - 1) & ~uintptr_t(kSlabBytes - 1));
        if (base > start) munmap(start, static_cast<size_t>(base - start));
        munmap(base + kSlabBytes, static_cast<size_t>(start + 2 * kSlabBytes - (base + kSlabBytes)));
        // Only a hint: without transparent huge pages the slab is used as it is.
        madvise(base, kSlabBytes, MADV_HUGEPAGE);
        Poison(base, kSlabBytes);
        return base;
    }

    mutable std::mutex FMutex;
    std::vector<TSlab> FSlabs;
};

// Never destroyed: blocks may still be let go while the process ends.
TPairSlabs& PairSlabs() {
    static TPairSlabs* slabs = new TPairSlabs;
    return *slabs;
}

}  // namespace

TPairBlock TPairBlock::New() { return TPairBlock(PairSlabs().Take()); }

size_t TPairBlock::SlabCount() { return PairSlabs().Count(); }

void TPairBlock::Free() {
    if (FMemory != nullptr) PairSlabs().Give(std::exchange(FMemory, nullptr));
}

TPairBlock TPairBlocks::Take() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (!FSpare.empty()) {
            TPairBlock block = std::move(FSpare.back());
            FSpare.pop_back();
            return block;
        }
    }
    return TPairBlock::New();
}

void TPairBlocks::Give(TPairBlock block) {
    std::lock_guard<std::mutex> lock(FMutex);
    FSpare.push_back(std::move(block));
}

size_t TPairBlocks::Bytes() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FSpare.size() * TPairBlock::kBytes;
}

void TPairBlocks::Trim(size_t bytes) {
    // Declared before the lock, so freed after it is let go.
    std::vector<TPairBlock> freed;
    std::lock_guard<std::mutex> lock(FMutex);
    while (!FSpare.empty() && FSpare.size() * TPairBlock::kBytes > bytes) {
        freed.push_back(std::move(FSpare.back()));
        FSpare.pop_back();
    }
}

void TScanWorker::TPairs::NextBlock() {
    if (Groups != nullptr) {
        if (Size > Begin) Segments.push_back({Block, Begin, Size});
        ++Block;
    }
    if (Block == Blocks.size()) Blocks.push_back(Spare != nullptr ? Spare->Take() : TPairBlock::New());
    Groups = Blocks[Block].Groups();
    Values = Blocks[Block].Values();
    Size = Begin = 0;
}

namespace {

// The record-order sums of a parallel scan whose ranges are one group each (a few groups, as
// years). Each group's sum is one chain of dependent additions, as long as the sequential scan's
// chain for that group; writing every value out for it to be added later made the request wait
// on memory. Instead a worker guesses the binade each chain's sum will be in at each batch and
// adds the batch's values rounded to its step (storage/UtilRoundedSum.h); the chain takes that
// total at once where the guess holds and the sum stays in the binade through the batch, and
// otherwise (a guess missed, the sum crosses a power of two, a value halfway or too large,
// values of both signs) the batch is read again and added value by value. The worker that
// finishes a morsel adds every morsel up to the first one not yet read: one worker adds at a time,
// morsels in position order, so each chain takes its batches in record order.
class TOrderedRelay {
public:
    struct TBatch {
        uint32_t First = 0;
        uint32_t Count = 0;
        // Its values are of one sign and round exactly (TRoundedFacts): whether they are taken
        // depends only on the sums, then; and whether that sign is negative.
        bool Usable = false;
        bool Negative = false;
    };
    // A morsel's batches, and per batch its chains one after the other: the rounded total, its
    // grid's exponent and the values it took.
    struct TMorsel {
        std::vector<TBatch> Batches;
        std::vector<double> Rounded;
        std::vector<int32_t> Grids;
        std::vector<int32_t> Counts;
    };

    // sums: each chain's sum, where reread adds a batch's values value by value.
    TOrderedRelay(uint64_t morsels, uint64_t morselRecords, std::vector<double*> sums,
                  std::function<void(uint32_t, uint32_t)> reread)
        : FMorsels(morsels),
          FDone(std::make_unique<std::atomic<bool>[]>(morsels)),
          FMorselRecords(morselRecords),
          FSums(std::move(sums)),
          FShared(std::make_unique<std::atomic<double>[]>(FSums.size())),
          FReread(std::move(reread)),
          FNew(FSums.size()) {}

    // Written only by the worker reading it, until Finished.
    TMorsel& Morsel(uint64_t index) { return FMorsels[index]; }
    size_t Chains() const { return FSums.size(); }

    // Where the morsels added end (records of the ranges before it), and the chain's sum there:
    // from them, and the sum's mean per record, a worker guesses the sum further on.
    uint64_t Added() const { return FPosition.load(std::memory_order_relaxed); }
    double Shared(size_t chain) const { return FShared[chain].load(std::memory_order_relaxed); }

    // The worker read morsel index and filled its batches: publishes it and adds whatever is ready.
    void Finished(uint64_t index) {
        // Sequentially consistent with the lock below: a worker whose morsel the holder has not
        // seen either takes the lock itself or is seen by the holder's look after letting it go.
        FDone[index].store(true);
        for (;;) {
            if (FBusy.exchange(true)) return;
            AddReady();
            const size_t next = FNext;
            FBusy.store(false);
            if (next == FMorsels.size() || !FDone[next].load()) return;
        }
    }

private:
    void AddReady() {
        while (FNext < FMorsels.size() && FDone[FNext].load(std::memory_order_acquire)) {
            Add(FMorsels[FNext]);
            ++FNext;
            for (size_t chain = 0; chain < FSums.size(); ++chain)
                FShared[chain].store(*FSums[chain], std::memory_order_relaxed);
            FPosition.store(FNext * FMorselRecords, std::memory_order_relaxed);
        }
    }

    void Add(const TMorsel& morsel) {
        const size_t chains = FSums.size();
        for (size_t batch = 0; batch < morsel.Batches.size(); ++batch) {
            const TBatch& read = morsel.Batches[batch];
            bool taken = read.Usable;
            for (size_t chain = 0; taken && chain < chains; ++chain) {
                const size_t at = batch * chains + chain;
                FNew[chain] = *FSums[chain];
                if (morsel.Counts[at] != 0)
                    taken = TakeRounded(FNew[chain], morsel.Rounded[at], morsel.Grids[at], read.Negative);
            }
            if (taken) {
                for (size_t chain = 0; chain < chains; ++chain) *FSums[chain] = FNew[chain];
            } else {
                FReread(read.First, read.Count);
            }
        }
    }

    std::vector<TMorsel> FMorsels;
    std::unique_ptr<std::atomic<bool>[]> FDone;
    std::atomic<bool> FBusy{false};
    // The first morsel not added: only the worker holding FBusy touches it.
    size_t FNext = 0;
    const uint64_t FMorselRecords;
    std::vector<double*> FSums;
    // The chains' sums and the records of the ranges where the morsels added end, for the guesses.
    std::unique_ptr<std::atomic<double>[]> FShared;
    std::atomic<uint64_t> FPosition{0};
    std::function<void(uint32_t, uint32_t)> FReread;
    // The sums a batch would leave, while its chains are checked.
    std::vector<double> FNew;
};

}  // namespace

// ---- The compiled plan -------------------------------------------------------------------------

// A level whose items are not all admitted: per code, 1 when admitted.
struct TConsolidationScan::TAdmit {
    int32_t Level = 0;
    std::vector<uint8_t> Bits;
};

struct TConsolidationScan::TDoubleCondition {
    const double* Column = nullptr;
    TCompare Compare = TCompare::cpEqual;
    double Value = 0;
};

struct TConsolidationScan::TFactor {
    int32_t Level = 0;
    std::vector<double> Factors;
};

// The result levels one source level feeds: the distinct combinations of their items over the
// level's codes, ranked in lexicographic order; each code contributes its combination's rank times
// the block's stride to the group index.
struct TConsolidationScan::TBlock {
    int32_t Source = 0;
    std::vector<int32_t> Levels;
    std::vector<const TItemConversion*> Conversions;
    uint64_t Cardinality = 0;
    uint64_t Stride = 1;
    // The items of each combination, Levels.size() apiece.
    std::vector<int32_t> Items;
    std::vector<uint32_t> Ranks;
    std::vector<uint32_t> Contributions;
    std::vector<uint64_t> WideContributions;
};

// One level of a grouped field's groups: per code, 1 when every group of that level admits it.
struct TConsolidationScan::TGroupTest {
    int32_t Level = 0;
    std::vector<uint8_t> Bits;
};

struct TConsolidationScan::TDoubleField {
    int32_t Field = 0;
    int32_t Source = 0;
    TValueCalc Kind = TValueCalc::vcSet;
    const double* Column = nullptr;
    std::vector<TGroupTest> Groups;
    // CountItems: the counted level, the rank of each code's counted item (-1 for none) and the
    // counted items by rank.
    int32_t Counter = -1;
    int32_t CountLevel = -1;
    std::vector<int32_t> CountRanks;
    std::vector<int32_t> CountItems;
    // Words of the bitmap each group keeps over the ranks; 0: a sorted vector of ranks per group
    // (too many groups or items for bitmaps), which inserts out of order at a cost growing with the
    // items counted.
    uint32_t CountWords = 0;
    // A summed field whose partial sums may merge, and one that a parallel scan adds in record
    // order instead.
    bool Certified = false;
    bool Ordered = false;
    int32_t OrderedIndex = -1;
};

struct TConsolidationScan::TStringField {
    int32_t Field = 0;
    TValueCalc Kind = TValueCalc::vcSet;
    const int32_t* Column = nullptr;
    const TStringPool* Pool = nullptr;
    // The id of the missing text in the pool, or -2 when the pool does not hold it.
    int32_t NoValue = -2;
    std::vector<TGroupTest> Groups;
};

TConsolidationScan::TConsolidationScan() = default;

TConsolidationScan::~TConsolidationScan() = default;

bool TConsolidationScan::Compile(const TConsolidationPlan& plan, const TRecordColumns& columns,
                                 const TConsolidationColumns& shape) {
    FPlan = &plan;
    FStorage = plan.Storage;
    FColumns = &columns;
    FShape = &shape;
    FCount = columns.Count();
    const TStorage& source = *FStorage;
    const int32_t levels = source.DimensionsCount();
    const TStorageItemsFilter* filter = plan.ItemsFilter;
    const TStorageFieldsFilter* fields =
        plan.FieldsFilter != nullptr && plan.FieldsFilter->Count() > 0 ? plan.FieldsFilter : nullptr;

    // Admitted codes: the items filter and the fields filter's level conditions.
    for (int32_t level = 0; level < levels; ++level) {
        const std::vector<int32_t>& dictionary = columns.Dictionary(level);
        std::vector<uint8_t> bits(dictionary.size(), 1);
        bool narrowed = false;
        if (filter != nullptr && filter->Active(level)) {
            for (size_t code = 0; code < dictionary.size(); ++code)
                bits[code] = filter->Admits(level, dictionary[code]);
            narrowed = true;
        }
        if (fields != nullptr) {
            for (int32_t index = 0; index < fields->Count(); ++index) {
                const TFieldFilter& condition = fields->List()[static_cast<size_t>(index)];
                if (condition.Kind != TStorageFieldKind::fkDimension || condition.Index != level) continue;
                for (size_t code = 0; code < dictionary.size(); ++code)
                    bits[code] &= static_cast<uint8_t>(fields->AdmitsItem(index, dictionary[code]));
                narrowed = true;
            }
        }
        if (!narrowed || std::all_of(bits.begin(), bits.end(), [](uint8_t bit) { return bit != 0; })) continue;
        if (std::none_of(bits.begin(), bits.end(), [](uint8_t bit) { return bit != 0; })) FNone = true;
        FAdmits.push_back({level, std::move(bits)});
    }
    if (fields != nullptr) {
        for (int32_t index = 0; index < fields->Count(); ++index) {
            const TFieldFilter& condition = fields->List()[static_cast<size_t>(index)];
            if (condition.Kind == TStorageFieldKind::fkDouble)
                FDoubleConditions.push_back(
                    {source.DoubleColumn(condition.Index), condition.Compare, condition.DoubleValue});
            if (condition.Kind == TStorageFieldKind::fkString) FStringConditions.push_back(index);
        }
    }
    if (filter != nullptr) {
        for (const int32_t level : filter->FactorLevels()) {
            const std::vector<int32_t>& dictionary = columns.Dictionary(level);
            TFactor& factor = FFactors.emplace_back();
            factor.Level = level;
            factor.Factors.resize(dictionary.size());
            for (size_t code = 0; code < dictionary.size(); ++code)
                factor.Factors[code] = filter->Factor(level, dictionary[code]);
        }
    }
    if (!CompileGroups() || !CompileFields()) return false;
    CompileRanges();
    return true;
}

void TConsolidationScan::CompileRanges() {
    FRanges.assign(1, {0, FCount});
    FRangeRecords = FCount;
    FRanged = false;
    if (FNone || FCount == 0) return;
    const TStorage& source = *FStorage;
    const int32_t last = source.LastLevel();
    // Every node has a child, so a level has at least the nodes of the one above: the deepest level
    // with few enough nodes bounds the walk of all above it.
    const auto perNode = static_cast<uint64_t>(std::max<int64_t>(1, FPlan->ScanRangeRecords));
    int32_t deepest = -1;
    for (const TAdmit& admit : FAdmits)
        if (admit.Level < last && uint64_t(source.LevelSize(admit.Level)) * perNode <= FCount)
            deepest = std::max(deepest, admit.Level);
    if (deepest < 0) return;

    // Node ranges of one level at a time, ascending and never adjacent; the children of a range of
    // nodes are one range of the next level.
    std::vector<TRange> spans{{0, source.LevelSize(0)}}, parents, next;
    const auto append = [&](uint32_t begin, uint32_t end) {
        if (begin == end) return;
        if (!next.empty() && next.back().End == begin) {
            next.back().End = end;
        } else {
            next.push_back({begin, end});
        }
    };
    std::vector<int32_t> admitted;
    for (int32_t level = 0; level < last; ++level) {
        const auto admit =
            std::find_if(FAdmits.begin(), FAdmits.end(), [&](const TAdmit& entry) { return entry.Level == level; });
        if (level <= deepest && admit != FAdmits.end()) {
            const std::vector<int32_t>& dictionary = FColumns->Dictionary(level);
            admitted.clear();
            for (size_t code = 0; code < dictionary.size(); ++code)
                if (admit->Bits[code]) admitted.push_back(dictionary[code]);
            // A parent's children hold ascending items: they meet the admitted items by leaping over
            // whichever side is behind, so a few admitted items among many nodes (or the reverse)
            // cost a search each, not a look at every node.
            const int32_t* items = source.LevelItems(level);
            const auto meet = [&](uint32_t begin, uint32_t end) {
                uint32_t node = begin;
                size_t at = 0;
                while (node < end && at < admitted.size()) {
                    if (items[node] == admitted[at]) {
                        append(node, node + 1);
                        ++node;
                        ++at;
                    } else if (items[node] < admitted[at]) {
                        node = static_cast<uint32_t>(Leap(items, node, end, admitted[at]));
                    } else {
                        at = Leap(admitted.data(), at, admitted.size(), items[node]);
                    }
                }
            };
            next.clear();
            if (level == 0) {
                meet(0, source.LevelSize(0));
            } else {
                for (const TRange& span : parents)
                    for (uint32_t parent = span.Begin; parent < span.End; ++parent)
                        meet(source.ChildBegin(level - 1, parent), source.ChildEnd(level - 1, parent));
            }
            spans.swap(next);
        }
        next.clear();
        for (const TRange& span : spans)
            append(source.ChildBegin(level, span.Begin), source.ChildBegin(level, span.End));
        parents.swap(spans);
        spans.swap(next);
    }
    FRanges.swap(spans);
    FRangeRecords = 0;
    for (const TRange& range : FRanges) FRangeRecords += range.End - range.Begin;
    FRanged = true;
    // Every record read meets the walked levels' conditions.
    std::erase_if(FAdmits, [&](const TAdmit& admit) { return admit.Level <= deepest; });
}

bool TConsolidationScan::CompileGroups() {
    // The result levels by their source level, in result level order: a source level's result
    // levels stand together, its own dimension first.
    std::vector<TConsolidationColumns::TLevel> levels = FShape->Levels;
    std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.Level < b.Level; });
    for (const auto& level : levels) {
        if (FBlocks.empty() || FBlocks.back().Source != level.Source) FBlocks.emplace_back().Source = level.Source;
        FBlocks.back().Levels.push_back(level.Level);
        FBlocks.back().Conversions.push_back(level.Conversion);
    }
    for (TBlock& block : FBlocks) {
        const std::vector<int32_t>& dictionary = FColumns->Dictionary(block.Source);
        const size_t width = block.Levels.size();
        const size_t codes = dictionary.size();
        std::vector<int32_t> tuples(codes * width);
        for (size_t code = 0; code < codes; ++code)
            for (size_t index = 0; index < width; ++index)
                tuples[code * width + index] = block.Conversions[index] != nullptr
                                                   ? block.Conversions[index]->Convert(dictionary[code])
                                                   : dictionary[code];
        const auto tuple = [&](size_t code) { return tuples.begin() + static_cast<ptrdiff_t>(code * width); };
        const auto less = [&](size_t a, size_t b) {
            return std::lexicographical_compare(tuple(a), tuple(a) + static_cast<ptrdiff_t>(width), tuple(b),
                                                tuple(b) + static_cast<ptrdiff_t>(width));
        };
        // Codes in the order of their combinations: as they stand when the combinations do not
        // fall (an own level, or dates converted to months), else sorted.
        std::vector<uint32_t> order(codes);
        std::iota(order.begin(), order.end(), 0u);
        bool rising = true;
        for (size_t code = 1; code < codes && rising; ++code) rising = !less(code, code - 1);
        if (!rising) std::stable_sort(order.begin(), order.end(), less);
        block.Ranks.assign(codes, 0);
        block.Items.clear();
        uint32_t rank = 0;
        for (size_t index = 0; index < codes; ++index) {
            const uint32_t code = order[index];
            if (index > 0 && less(order[index - 1], code)) ++rank;
            if (index == 0 || rank + 1 > block.Items.size() / width)
                block.Items.insert(block.Items.end(), tuple(code), tuple(code) + static_cast<ptrdiff_t>(width));
            block.Ranks[code] = rank;
        }
        block.Cardinality = codes == 0 ? 0 : rank + 1;
    }
    // Strides from the last result level; the product must fit the group index.
    FGroups = 1;
    for (auto block = FBlocks.rbegin(); block != FBlocks.rend(); ++block) {
        block->Stride = FGroups;
        if (block->Cardinality == 0) {
            FNone = true;
            continue;
        }
        if (__builtin_mul_overflow(FGroups, block->Cardinality, &FGroups)) return false;
    }
    if (FNone) FGroups = 1;
    uint64_t bytes = 1;
    for (const TConsolidationColumns::TValue& value : FShape->Doubles)
        bytes += value.Counter >= 0 ? sizeof(std::vector<int32_t>) : KeepsPosition(value.Kind) ? 16 : 12;
    bytes += 12 * FShape->Strings.size();
    FDense = FGroups <= static_cast<uint64_t>(std::max<int64_t>(1, FPlan->ScanDenseGroups)) &&
             FGroups * bytes <= kDenseBytes;
    for (TBlock& block : FBlocks) {
        if (FDense) {
            block.Contributions.resize(block.Ranks.size());
            for (size_t code = 0; code < block.Ranks.size(); ++code)
                block.Contributions[code] = static_cast<uint32_t>(block.Ranks[code] * block.Stride);
        } else {
            block.WideContributions.resize(block.Ranks.size());
            for (size_t code = 0; code < block.Ranks.size(); ++code)
                block.WideContributions[code] = block.Ranks[code] * block.Stride;
        }
    }
    return true;
}

bool TConsolidationScan::CompileFields() {
    // A grouped field's groups per level, each group after its conversion.
    const auto groupTests = [&](const TSelect* select) {
        std::vector<TGroupTest> tests;
        if (select == nullptr) return tests;
        for (const TSelectGroup& group : select->Groups) {
            auto test = std::find_if(tests.begin(), tests.end(),
                                     [&](const TGroupTest& entry) { return entry.Level == group.Index; });
            const std::vector<int32_t>& dictionary = FColumns->Dictionary(group.Index);
            if (test == tests.end()) {
                tests.push_back({group.Index, std::vector<uint8_t>(dictionary.size(), 1)});
                test = tests.end() - 1;
            }
            for (size_t code = 0; code < dictionary.size(); ++code)
                test->Bits[code] &= static_cast<uint8_t>(group.Admits(dictionary[code]));
        }
        return tests;
    };
    for (const TConsolidationColumns::TValue& value : FShape->Doubles) {
        TDoubleField& field = FDoubleFields.emplace_back();
        field.Field = value.Field;
        field.Source = value.Source;
        field.Kind = value.Kind;
        field.Groups = groupTests(value.Groups);
        field.Counter = value.Counter;
        if (value.Counter < 0) {
            field.Column = FStorage->DoubleColumn(value.Source);
            field.Certified = Summed(field.Kind) && Certified(field);
            field.Ordered = Summed(field.Kind) && !field.Certified;
            if (field.Ordered) {
                field.OrderedIndex = static_cast<int32_t>(FOrdered.size());
                FOrdered.push_back(FDoubleFields.size() - 1);
            }
            continue;
        }
        // The counted items in ascending order, the conversion errors left out: CountItems never
        // counts them.
        field.CountLevel = value.Source;
        const std::vector<int32_t>& dictionary = FColumns->Dictionary(value.Source);
        std::vector<int32_t> counted(dictionary.size());
        for (size_t code = 0; code < dictionary.size(); ++code)
            counted[code] =
                value.Conversion != nullptr ? value.Conversion->Convert(dictionary[code]) : dictionary[code];
        field.CountItems = counted;
        std::sort(field.CountItems.begin(), field.CountItems.end());
        field.CountItems.erase(std::unique(field.CountItems.begin(), field.CountItems.end()), field.CountItems.end());
        field.CountItems.erase(std::remove(field.CountItems.begin(), field.CountItems.end(), -1),
                               field.CountItems.end());
        field.CountRanks.resize(dictionary.size());
        for (size_t code = 0; code < dictionary.size(); ++code) {
            const auto place = std::lower_bound(field.CountItems.begin(), field.CountItems.end(), counted[code]);
            field.CountRanks[code] = counted[code] == -1 ? -1 : static_cast<int32_t>(place - field.CountItems.begin());
        }
        const uint64_t words = (field.CountItems.size() + 63) / 64;
        const uint64_t bytes = FGroups * words * 8;
        if (FDense && bytes <= std::min<uint64_t>(kCountBitsBytes, std::max<uint64_t>(FCount, 1 << 16)))
            field.CountWords = static_cast<uint32_t>(words);
    }
    // Sums the certificate does not cover are added in record order after the scan, by group index:
    // directly indexed groups only.
    FParallel = FDense || std::none_of(FDoubleFields.begin(), FDoubleFields.end(),
                                       [](const TDoubleField& field) { return field.Ordered; });
    for (const TConsolidationColumns::TValue& value : FShape->Strings) {
        TStringField& field = FStringFields.emplace_back();
        field.Field = value.Field;
        field.Kind = value.Kind;
        field.Column = FStorage->StringColumn(value.Source);
        field.Pool = &FStorage->StringPool(value.Source);
        const int32_t missing = field.Pool->Find(NoStringValue);
        field.NoValue = missing < 0 ? -2 : missing;
        field.Groups = groupTests(value.Groups);
    }
    return true;
}

bool TConsolidationScan::Certified(const TDoubleField& field) const {
    const TDoubleFacts& facts = FColumns->Facts(field.Source);
    if (!facts.Finite) return false;
    if (facts.Exponent == TDoubleFacts::kNoExponent) return true;
    int64_t exponent = facts.Exponent;
    long double bound = facts.Bound;
    // Up to 2^31 additions of values each rounded by at most 2^-64 as the bound was summed.
    long double margin = 1 + std::ldexp(1.0L, -32);
    // A factor multiplies the grid and the magnitudes; each product's rounding keeps it on the
    // product of the grids and within 2^-53 of the product of the magnitudes.
    bool zero = false;
    for (const TFactor& factor : FFactors) {
        int32_t grid = TDoubleFacts::kNoExponent;
        long double largest = 0;
        for (const double value : factor.Factors) {
            if (!std::isfinite(value)) return false;
            if (value != 0) grid = std::min(grid, GridExponent(value));
            largest = std::max(largest, std::fabs(static_cast<long double>(value)));
        }
        // Factors all 0 make every product 0 (a finite value times finite factors).
        if (grid == TDoubleFacts::kNoExponent) {
            zero = true;
            continue;
        }
        exponent += grid;
        bound *= largest;
        margin = 1 + std::ldexp(1.0L, -40) + (margin - 1);
    }
    if (zero) return true;
    bound *= margin;
    if (exponent + 53 > 1023) exponent = 1023 - 53;
    if (exponent + 53 < -16000) return false;
    return bound < std::ldexp(1.0L, static_cast<int>(exponent + 53));
}

// ---- Scanning ----------------------------------------------------------------------------------

void TConsolidationScan::Reset(TScanWorker& worker) const {
    const size_t slots = FDense ? static_cast<size_t>(FGroups) : 0;
    worker.Slots = static_cast<uint32_t>(slots);
    worker.Touched.assign(slots, 0);
    worker.AllTouched = false;
    worker.Doubles.resize(FDoubleFields.size());
    for (size_t index = 0; index < FDoubleFields.size(); ++index) {
        const TDoubleField& field = FDoubleFields[index];
        TScanWorker::TDouble& state = worker.Doubles[index];
        if (field.Counter >= 0) {
            state.Value.clear();
            if (field.CountWords > 0) {
                state.Counter.clear();
                state.Bits.assign(slots * field.CountWords, 0);
            } else {
                state.Counter.assign(slots, {});
                state.Bits.clear();
            }
        } else {
            state.Value.assign(slots, Initial(field.Kind));
            state.Counter.clear();
            state.Bits.clear();
        }
        state.Count.assign(slots, 0);
        if (KeepsPosition(field.Kind)) {
            state.Position.assign(slots, kNoPosition);
        } else {
            state.Position.clear();
        }
    }
    worker.Texts.resize(FStringFields.size());
    for (TScanWorker::TText& state : worker.Texts) {
        state.Id.assign(slots, -1);
        state.Count.assign(slots, 0);
        state.Position.assign(slots, kNoPosition);
    }
    worker.Keys.clear();
    // The pair buffers keep their capacity: a request like the last one writes into pages it has.
    // A request without ordered pairs leaves them as the last one that had them left them: cleared,
    // they would all go back to the spare blocks when the worker is given back, overflow them and
    // be freed, and the next ordered request would fault in new pages in their place.
    if (FOrderedRun && FPairShift > 0) {
        const size_t buffers = FOrdered.size() * FPairRanges;
        if (worker.Pairs.size() < buffers) worker.Pairs.resize(buffers);
        for (TScanWorker::TPairs& pairs : worker.Pairs) {
            pairs.Clear();
            pairs.Spare = &FColumns->PairBlocks();
        }
    }
    const size_t chains = FOrderedRun && FPairShift == 0 ? FOrdered.size() * FGroups : 0;
    worker.Rounded.assign(chains, 0.0);
    worker.Grids.assign(chains, 0);
    worker.Scales.assign(chains, 1.0);
    worker.CountsBefore.assign(chains, 0);
    worker.RoundedSums.assign(chains, 0.0);
    worker.Steps.resize(chains > 0 ? kBatch : 0);
    worker.GuessBase.assign(chains, 0.0);
    worker.GuessRate.assign(chains, 0.0);
    worker.RoundedRecords = 0;
    worker.Exact = false;
    worker.Morsels.clear();
    worker.Table.assign(FDense ? 0 : 1024, 0);
    worker.Selection.resize(kBatch);
    worker.Groups.resize(kBatch);
    worker.WideGroups.resize(FDense ? 0 : kBatch);
    worker.Factors.resize(FFactors.empty() ? 0 : kBatch);
    worker.Admitted.resize(kBatch);
    worker.FieldSelection.resize(kBatch);
    worker.FieldGroups.resize(kBatch);
    worker.FieldFactors.resize(FFactors.empty() ? 0 : kBatch);
}

uint32_t TConsolidationScan::HashSlot(TScanWorker& worker, uint64_t key) const {
    if (static_cast<size_t>(worker.Slots) * 2 >= worker.Table.size()) {
        std::vector<uint32_t> table(worker.Table.size() * 2, 0);
        const size_t mask = table.size() - 1;
        for (uint32_t slot = 0; slot < worker.Slots; ++slot) {
            size_t at = Mix(worker.Keys[slot]) & mask;
            while (table[at] != 0) at = (at + 1) & mask;
            table[at] = slot + 1;
        }
        worker.Table.swap(table);
    }
    const size_t mask = worker.Table.size() - 1;
    for (size_t at = Mix(key) & mask;; at = (at + 1) & mask) {
        const uint32_t entry = worker.Table[at];
        if (entry != 0 && worker.Keys[entry - 1] == key) return entry - 1;
        if (entry != 0) continue;
        const uint32_t slot = worker.Slots++;
        worker.Table[at] = slot + 1;
        worker.Keys.push_back(key);
        worker.Touched.push_back(0);
        for (size_t index = 0; index < FDoubleFields.size(); ++index) {
            const TDoubleField& field = FDoubleFields[index];
            TScanWorker::TDouble& state = worker.Doubles[index];
            if (field.Counter >= 0) {
                state.Counter.emplace_back();
            } else {
                state.Value.push_back(Initial(field.Kind));
            }
            state.Count.push_back(0);
            if (KeepsPosition(field.Kind)) state.Position.push_back(kNoPosition);
        }
        for (TScanWorker::TText& state : worker.Texts) {
            state.Id.push_back(-1);
            state.Count.push_back(0);
            state.Position.push_back(kNoPosition);
        }
        return slot;
    }
}

void TConsolidationScan::ScanBatch(TScanWorker& worker, uint32_t first, uint32_t count) const {
    uint16_t* selection = worker.Selection.data();
    uint32_t selected = count;
    // The selection: the first admitting level picks, the others narrow.
    if (FAdmits.empty()) {
        for (uint32_t index = 0; index < count; ++index) selection[index] = static_cast<uint16_t>(index);
    }
    for (size_t admit = 0; admit < FAdmits.size(); ++admit) {
        const uint8_t* bits = FAdmits[admit].Bits.data();
        FColumns->WithCodes(FAdmits[admit].Level, [&](const auto* codes) {
            const auto* code = codes + first;
            uint32_t kept = 0;
            if (admit == 0) {
                for (uint32_t index = 0; index < count; ++index) {
                    selection[kept] = static_cast<uint16_t>(index);
                    kept += bits[code[index]];
                }
            } else {
                for (uint32_t index = 0; index < selected; ++index) {
                    const uint16_t at = selection[index];
                    selection[kept] = at;
                    kept += bits[code[at]];
                }
            }
            selected = kept;
        });
        if (selected == 0) return;
    }
    for (const TDoubleCondition& condition : FDoubleConditions) {
        const double* column = condition.Column + first;
        uint32_t kept = 0;
        for (uint32_t index = 0; index < selected; ++index) {
            const uint16_t at = selection[index];
            selection[kept] = at;
            kept += TStorageFieldsFilter::CheckDouble(condition.Compare, column[at], condition.Value);
        }
        selected = kept;
    }
    for (const int32_t condition : FStringConditions) {
        const int32_t* column =
            FStorage->StringColumn(FPlan->FieldsFilter->List()[static_cast<size_t>(condition)].Index);
        uint32_t kept = 0;
        for (uint32_t index = 0; index < selected; ++index) {
            const uint16_t at = selection[index];
            selection[kept] = at;
            kept += FPlan->FieldsFilter->MeetsText(condition, column[first + at]);
        }
        selected = kept;
    }
    if (selected == 0) return;

    // Every record of the batch selected: the selection, kept in record order, is the identity, and
    // the hot loops read record at rather than selection[at], a load less per record.
    const bool whole = selected == count;

    // The group of each selected record, marked touched as the last level's contribution lands.
    uint32_t* groups = worker.Groups.data();
    uint8_t* touched = worker.Touched.data();
    if (FDense) {
        if (FBlocks.empty()) {
            std::fill(groups, groups + selected, 0u);
            touched[0] = 1;
        }
        for (size_t index = 0; index < FBlocks.size(); ++index) {
            const uint32_t* contributions = FBlocks[index].Contributions.data();
            FColumns->WithCodes(FBlocks[index].Source, [&](const auto* codes) {
                const auto* code = codes + first;
                WithPick(selection, whole, [&](auto pick) {
                    if (index == 0) {
                        for (uint32_t at = 0; at < selected; ++at) groups[at] = contributions[code[pick(at)]];
                    } else {
                        for (uint32_t at = 0; at < selected; ++at) groups[at] += contributions[code[pick(at)]];
                    }
                });
            });
        }
        // Marked in a loop of its own, and no more once every group is: a store per record through
        // the group just loaded held the loops above back (a third of a scan by Year on one thread).
        if (!FBlocks.empty() && !worker.AllTouched) {
            for (uint32_t at = 0; at < selected; ++at) touched[groups[at]] = 1;
            worker.AllTouched = worker.Slots <= kBatch && std::memchr(touched, 0, worker.Slots) == nullptr;
        }
    } else {
        uint64_t* wide = worker.WideGroups.data();
        std::fill(wide, wide + selected, uint64_t(0));
        for (const TBlock& block : FBlocks) {
            const uint64_t* contributions = block.WideContributions.data();
            FColumns->WithCodes(block.Source, [&](const auto* codes) {
                const auto* code = codes + first;
                for (uint32_t at = 0; at < selected; ++at) wide[at] += contributions[code[selection[at]]];
            });
        }
        uint64_t lastKey = ~uint64_t(0);
        uint32_t lastSlot = 0;
        for (uint32_t at = 0; at < selected; ++at) {
            if (wide[at] != lastKey) {
                lastKey = wide[at];
                lastSlot = HashSlot(worker, lastKey);
            }
            groups[at] = lastSlot;
        }
        touched = worker.Touched.data();  // HashSlot may have grown it
        for (uint32_t at = 0; at < selected; ++at) touched[groups[at]] = 1;
    }
    const bool runs = InRuns(groups, selected);

    // The factor of each selected record: the product of its factor levels' factors, ascending.
    double* factors = nullptr;
    if (!FFactors.empty()) {
        factors = worker.Factors.data();
        std::fill(factors, factors + selected, 1.0);
        for (const TFactor& factor : FFactors) {
            const double* values = factor.Factors.data();
            FColumns->WithCodes(factor.Level, [&](const auto* codes) {
                const auto* code = codes + first;
                for (uint32_t at = 0; at < selected; ++at) factors[at] *= values[code[selection[at]]];
            });
        }
    }

    // A grouped field reads the selected records that lie in its groups.
    const auto narrow = [&](const std::vector<TGroupTest>& tests, const uint16_t*& fieldSelection,
                            const uint32_t*& fieldGroups, const double*& fieldFactors, uint32_t& fieldCount) {
        fieldSelection = selection;
        fieldGroups = groups;
        fieldFactors = factors;
        fieldCount = selected;
        if (tests.empty()) return;
        uint8_t* admitted = worker.Admitted.data();
        std::fill(admitted, admitted + selected, uint8_t(1));
        for (const TGroupTest& test : tests) {
            const uint8_t* bits = test.Bits.data();
            FColumns->WithCodes(test.Level, [&](const auto* codes) {
                const auto* code = codes + first;
                for (uint32_t at = 0; at < selected; ++at) admitted[at] &= bits[code[selection[at]]];
            });
        }
        uint16_t* keptSelection = worker.FieldSelection.data();
        uint32_t* keptGroups = worker.FieldGroups.data();
        double* keptFactors = factors == nullptr ? nullptr : worker.FieldFactors.data();
        uint32_t kept = 0;
        for (uint32_t at = 0; at < selected; ++at) {
            keptSelection[kept] = selection[at];
            keptGroups[kept] = groups[at];
            if (keptFactors != nullptr) keptFactors[kept] = factors[at];
            kept += admitted[at];
        }
        fieldSelection = keptSelection;
        fieldGroups = keptGroups;
        fieldFactors = keptFactors;
        fieldCount = kept;
    };
    for (size_t index = 0; index < FDoubleFields.size(); ++index) {
        const TDoubleField& field = FDoubleFields[index];
        const uint16_t* fieldSelection = nullptr;
        const uint32_t* fieldGroups = nullptr;
        const double* fieldFactors = nullptr;
        uint32_t fieldCount = 0;
        narrow(field.Groups, fieldSelection, fieldGroups, fieldFactors, fieldCount);
        AggregateDoubles(worker, field, first, fieldSelection, fieldGroups, fieldFactors, fieldCount, runs,
                         fieldCount == count);
    }
    for (size_t index = 0; index < FStringFields.size(); ++index) {
        const uint16_t* fieldSelection = nullptr;
        const uint32_t* fieldGroups = nullptr;
        const double* fieldFactors = nullptr;
        uint32_t fieldCount = 0;
        narrow(FStringFields[index].Groups, fieldSelection, fieldGroups, fieldFactors, fieldCount);
        AggregateTexts(worker, FStringFields[index], index, first, fieldSelection, fieldGroups, fieldCount);
    }
}

namespace {

// A Double of a record as the walk aggregates it: times its factor unless missing or the factor is 1.
inline double Factored(double value, const double* factors, uint32_t at) {
    if (factors != nullptr && factors[at] != 1 && !IsNoValue(value)) value *= factors[at];
    return value;
}

// Adds the values of records [0, count) into their groups' sums (sums[group - base]) and counts, one
// run of a group at a time: the run's sum stays in a register, not waiting on its own store per
// addition. value(at) gives the record's value (missing: the no value).
template <typename F>
inline void AddRuns(double* sums, int32_t* counts, const uint32_t* groups, uint32_t count, F&& value,
                    uint32_t base = 0) {
    for (uint32_t at = 0; at < count;) {
        const uint32_t group = groups[at];
        double& held = sums[group - base];
        double sum = held;
        int32_t real = 0;
        do {
            const double add = value(at);
            const bool isReal = !IsNoValue(add);
            sum += isReal ? add : 0.0;
            real += isReal;
        } while (++at < count && groups[at] == group);
        held = sum;
        if (counts != nullptr) counts[group] += real;
    }
}

}  // namespace

void TConsolidationScan::AggregateDoubles(TScanWorker& worker, const TDoubleField& field, uint32_t first,
                                          const uint16_t* selection, const uint32_t* groups, const double* factors,
                                          uint32_t count, bool runs, bool whole) const {
    TScanWorker::TDouble& state = worker.Doubles[static_cast<size_t>(&field - FDoubleFields.data())];
    int32_t* counts = state.Count.data();
    if (field.Counter >= 0) {
        const int32_t* ranks = field.CountRanks.data();
        if (field.CountWords > 0) {
            uint64_t* bits = state.Bits.data();
            const size_t words = field.CountWords;
            FColumns->WithCodes(field.CountLevel, [&](const auto* codes) {
                const auto* code = codes + first;
                for (uint32_t at = 0; at < count; ++at) {
                    const int32_t rank = ranks[code[selection[at]]];
                    if (rank >= 0) bits[groups[at] * words + uint32_t(rank) / 64] |= uint64_t(1) << (rank % 64);
                }
            });
            return;
        }
        FColumns->WithCodes(field.CountLevel, [&](const auto* codes) {
            const auto* code = codes + first;
            for (uint32_t at = 0; at < count; ++at) {
                const int32_t rank = ranks[code[selection[at]]];
                if (rank >= 0) CheckCounter(state.Counter[groups[at]], rank);
            }
        });
        return;
    }
    const double* column = field.Column + first;
    double* values = state.Value.data();
    uint32_t* positions = state.Position.data();
    if (FOrderedRun && field.Ordered && !worker.Exact) {
        if (FPairShift == 0) {
            AggregateRounded(worker, field, column, counts, selection, groups, factors, count, runs, whole);
            return;
        }
        // Counted here, added after the scan in record order, each pair by its range of groups. Plain
        // stores: the pairs are read back at once, much of them from the shared cache, where stores
        // past the caches would have sent them to memory (measured slower, for few groups and many).
        TScanWorker::TPairs* pairs = worker.Pairs.data() + static_cast<size_t>(field.OrderedIndex) * FPairRanges;
        const uint32_t shift = FPairShift;
        for (uint32_t range = 0; range < FPairRanges; ++range) pairs[range].Reserve(count);
        WithPick(selection, whole, [&, counts, column, groups, factors, pairs](auto pick) {
            for (uint32_t at = 0; at < count; ++at) {
                const double value = Factored(column[pick(at)], factors, at);
                if (IsNoValue(value)) continue;
                const uint32_t group = groups[at];
                ++counts[group];
                TScanWorker::TPairs& into = pairs[group >> shift];
                into.Groups[into.Size] = group;
                into.Values[into.Size++] = value;
            }
        });
        return;
    }
    switch (field.Kind) {
        case TValueCalc::vcSum:
        case TValueCalc::vcFactor:
        case TValueCalc::vcTarget:
        case TValueCalc::vcAverage:
            // A sum is never -0 (it starts from +0), so adding +0 for a missing value changes no bit.
            // The arrays are copied in: by reference, the sum loop reloaded them at every store.
            WithPick(selection, whole, [&, values, counts, column, groups, factors](auto pick) {
                if (runs) {
                    AddRuns(values, counts, groups, count,
                            [&](uint32_t at) { return Factored(column[pick(at)], factors, at); });
                } else if (factors == nullptr) {
                    for (uint32_t at = 0; at < count; ++at) {
                        const double value = column[pick(at)];
                        const bool real = !IsNoValue(value);
                        values[groups[at]] += real ? value : 0.0;
                        counts[groups[at]] += real;
                    }
                } else {
                    for (uint32_t at = 0; at < count; ++at) {
                        const double value = Factored(column[pick(at)], factors, at);
                        const bool real = !IsNoValue(value);
                        values[groups[at]] += real ? value : 0.0;
                        counts[groups[at]] += real;
                    }
                }
            });
            break;
        case TValueCalc::vcCount:
            for (uint32_t at = 0; at < count; ++at)
                counts[groups[at]] += !IsNoValue(Factored(column[selection[at]], factors, at));
            break;
        case TValueCalc::vcMax:
            for (uint32_t at = 0; at < count; ++at) {
                const double value = Factored(column[selection[at]], factors, at);
                if (IsNoValue(value) || std::isnan(value)) continue;
                const uint32_t group = groups[at];
                ++counts[group];
                if (value > values[group]) {
                    values[group] = value;
                    positions[group] = first + selection[at];
                }
            }
            break;
        case TValueCalc::vcMin:
            for (uint32_t at = 0; at < count; ++at) {
                const double value = Factored(column[selection[at]], factors, at);
                if (IsNoValue(value) || std::isnan(value)) continue;
                const uint32_t group = groups[at];
                ++counts[group];
                if (value < values[group]) {
                    values[group] = value;
                    positions[group] = first + selection[at];
                }
            }
            break;
        case TValueCalc::vcSet:
            for (uint32_t at = 0; at < count; ++at) {
                const double value = Factored(column[selection[at]], factors, at);
                if (IsNoValue(value)) continue;
                const uint32_t group = groups[at];
                ++counts[group];
                values[group] = value;
                positions[group] = first + selection[at];
            }
            break;
        case TValueCalc::vcCountItems:
        case TValueCalc::vcScript:
            break;
    }
}

void TConsolidationScan::AggregateRounded(TScanWorker& worker, const TDoubleField& field, const double* column,
                                          int32_t* counts, const uint16_t* selection, const uint32_t* groups,
                                          const double* factors, uint32_t count, bool runs, bool whole) const {
    // Each range is one group, a chain of the relay: the values rounded to the steps of the
    // binade the worker guessed for each chain's sum, added up in units of the step.
    const size_t base = static_cast<size_t>(field.OrderedIndex) * FGroups;
    double* rounded = worker.Rounded.data() + base;
    const double* scales = worker.Scales.data() + base;
    TRoundedFacts facts;
    if (whole && factors == nullptr && std::equal(scales + 1, scales + FGroups, scales)) {
        // Every chain on one grid, the values read in a row: rounded first, then added.
        double* steps = worker.Steps.data();
        facts = RoundValues(column, count, scales[0], steps);
        const auto real = [column](uint32_t at) { return static_cast<int32_t>(!IsNoValue(column[at])); };
        if (runs) {
            for (uint32_t at = 0; at < count;) {
                const uint32_t group = groups[at];
                const uint32_t from = at;
                double sum = 0;
                do sum += steps[at];
                while (++at < count && groups[at] == group);
                rounded[group] += sum;
                if (facts.Missing) {
                    for (uint32_t index = from; index < at; ++index) counts[group] += real(index);
                } else {
                    counts[group] += static_cast<int32_t>(at - from);
                }
            }
        } else if (facts.Missing) {
            for (uint32_t at = 0; at < count; ++at) {
                rounded[groups[at]] += steps[at];
                counts[groups[at]] += real(at);
            }
        } else {
            for (uint32_t at = 0; at < count; ++at) {
                rounded[groups[at]] += steps[at];
                counts[groups[at]] += 1;
            }
        }
    } else {
        // Chains on several grids, or values picked or factored: value by value.
        WithPick(selection, whole, [&, counts, column, groups, factors, rounded, scales](auto pick) {
            TRoundedFacts here;
            for (uint32_t at = 0; at < count; ++at) {
                const double read = Factored(column[pick(at)], factors, at);
                const uint32_t group = groups[at];
                rounded[group] += RoundOne(read, scales[group], here);
                counts[group] += !IsNoValue(read);
            }
            facts = here;
        });
    }
    TRoundedFacts& batch = worker.BatchFacts;
    batch.Farthest = std::max(batch.Farthest, facts.Farthest);
    batch.Least = std::min(batch.Least, facts.Least);
    batch.Greatest = std::max(batch.Greatest, facts.Greatest);
}

const TString& TConsolidationScan::Text(const TStringField& field, int32_t id) const { return field.Pool->Text(id); }

void TConsolidationScan::AggregateTexts(TScanWorker& worker, const TStringField& field, size_t index, uint32_t first,
                                        const uint16_t* selection, const uint32_t* groups, uint32_t count) const {
    TScanWorker::TText& state = worker.Texts[index];
    const int32_t* column = field.Column + first;
    const bool max = field.Kind == TValueCalc::vcMax;
    for (uint32_t at = 0; at < count; ++at) {
        const int32_t id = column[selection[at]];
        if (id == field.NoValue) continue;
        const uint32_t group = groups[at];
        const uint32_t position = first + selection[at];
        switch (field.Kind) {
            case TValueCalc::vcSum:
            case TValueCalc::vcFactor:
            case TValueCalc::vcTarget:
                // The first non-empty text, and how many there were.
                if (id == 0) break;
                if (state.Count[group]++ == 0) {
                    state.Id[group] = id;
                    state.Position[group] = position;
                }
                break;
            case TValueCalc::vcMax:
            case TValueCalc::vcMin: {
                if (id == 0) break;
                const int32_t held = state.Id[group];
                if (held < 0 || (id != held && (max ? StrGreater(Text(field, id), Text(field, held))
                                                    : StrLess(Text(field, id), Text(field, held))))) {
                    state.Id[group] = id;
                    state.Position[group] = position;
                }
                break;
            }
            case TValueCalc::vcSet:
                ++state.Count[group];
                state.Id[group] = id;
                state.Position[group] = position;
                break;
            case TValueCalc::vcCount:
            case TValueCalc::vcAverage:
            case TValueCalc::vcCountItems:
                ++state.Count[group];
                break;
            case TValueCalc::vcScript:
                break;
        }
    }
}

// ---- Merging and the result ----------------------------------------------------------------------

void TConsolidationScan::Merge(TScanWorker& target, uint32_t to, const TScanWorker& source, uint32_t from) const {
    if (!source.Touched[from]) return;
    target.Touched[to] = 1;
    for (size_t index = 0; index < FDoubleFields.size(); ++index) {
        const TDoubleField& field = FDoubleFields[index];
        TScanWorker::TDouble& into = target.Doubles[index];
        const TScanWorker::TDouble& add = source.Doubles[index];
        const int32_t count = add.Count[from];
        if (field.Counter >= 0 && field.CountWords > 0) {
            const size_t words = field.CountWords;
            uint64_t* held = into.Bits.data() + size_t(to) * words;
            const uint64_t* bits = add.Bits.data() + size_t(from) * words;
            for (size_t word = 0; word < words; ++word) held[word] |= bits[word];
            continue;
        }
        if (field.Counter >= 0) {
            const std::vector<int32_t>& items = add.Counter[from];
            std::vector<int32_t>& held = into.Counter[to];
            if (items.empty()) continue;
            if (held.empty() || items.front() > held.back()) {
                held.insert(held.end(), items.begin(), items.end());
                continue;
            }
            std::vector<int32_t> both;
            both.reserve(held.size() + items.size());
            std::set_union(held.begin(), held.end(), items.begin(), items.end(), std::back_inserter(both));
            held.swap(both);
            continue;
        }
        int32_t& heldCount = into.Count[to];
        double& held = into.Value[to];
        const double value = add.Value[from];
        switch (field.Kind) {
            case TValueCalc::vcSum:
            case TValueCalc::vcFactor:
            case TValueCalc::vcTarget:
            case TValueCalc::vcAverage:
                held += value;
                break;
            case TValueCalc::vcMax:
            case TValueCalc::vcMin: {
                if (count == 0) break;
                const bool better = field.Kind == TValueCalc::vcMax ? value > held : value < held;
                if (heldCount == 0 || better || (value == held && add.Position[from] < into.Position[to])) {
                    held = value;
                    into.Position[to] = add.Position[from];
                }
                break;
            }
            case TValueCalc::vcSet:
                if (count != 0 && (heldCount == 0 || add.Position[from] > into.Position[to])) {
                    held = value;
                    into.Position[to] = add.Position[from];
                }
                break;
            case TValueCalc::vcCount:
            case TValueCalc::vcCountItems:
            case TValueCalc::vcScript:
                break;
        }
        heldCount += count;
    }
    for (size_t index = 0; index < FStringFields.size(); ++index) {
        const TStringField& field = FStringFields[index];
        TScanWorker::TText& into = target.Texts[index];
        const TScanWorker::TText& add = source.Texts[index];
        const int32_t id = add.Id[from];
        const uint32_t position = add.Position[from];
        switch (field.Kind) {
            case TValueCalc::vcSum:
            case TValueCalc::vcFactor:
            case TValueCalc::vcTarget:
                if (add.Count[from] != 0 && (into.Count[to] == 0 || position < into.Position[to])) {
                    into.Id[to] = id;
                    into.Position[to] = position;
                }
                break;
            case TValueCalc::vcMax:
            case TValueCalc::vcMin: {
                if (id < 0) break;
                const int32_t held = into.Id[to];
                const bool max = field.Kind == TValueCalc::vcMax;
                const auto better = [&](int32_t a, int32_t b) {
                    return max ? StrGreater(Text(field, a), Text(field, b)) : StrLess(Text(field, a), Text(field, b));
                };
                // Of equal texts (ignoring case) the earlier one, as the walk keeps the first.
                if (held < 0 || (id != held && better(id, held)) ||
                    ((id == held || !better(held, id)) && position < into.Position[to])) {
                    into.Id[to] = id;
                    into.Position[to] = position;
                }
                break;
            }
            case TValueCalc::vcSet:
                if (add.Count[from] != 0 && (into.Count[to] == 0 || position > into.Position[to])) {
                    into.Id[to] = id;
                    into.Position[to] = position;
                }
                break;
            case TValueCalc::vcCount:
            case TValueCalc::vcAverage:
            case TValueCalc::vcCountItems:
            case TValueCalc::vcScript:
                break;
        }
        into.Count[to] += add.Count[from];
    }
}

void TConsolidationScan::Emit(const TScanWorker& worker, uint32_t slot, uint64_t group, TScanResult& result) const {
    const size_t levels = FShape->ResultLevels;
    const size_t key = result.Keys.size();
    result.Keys.resize(key + levels, kDefaultItem);
    for (const TBlock& block : FBlocks) {
        const size_t rank = static_cast<size_t>(group / block.Stride % block.Cardinality);
        const size_t width = block.Levels.size();
        for (size_t index = 0; index < width; ++index)
            result.Keys[key + static_cast<size_t>(block.Levels[index])] = block.Items[rank * width + index];
    }
    const size_t cells = result.Cells.size();
    result.Cells.resize(cells + FShape->DoubleFields);
    const size_t counters = result.Counters.size();
    result.Counters.resize(counters + FShape->Counters);
    for (size_t index = 0; index < FDoubleFields.size(); ++index) {
        const TDoubleField& field = FDoubleFields[index];
        const TScanWorker::TDouble& state = worker.Doubles[index];
        TAggregateDouble& cell = result.Cells[cells + static_cast<size_t>(field.Field)];
        const int32_t count = state.Count[slot];
        if (field.Counter >= 0) {
            std::vector<int32_t>& items = result.Counters[counters + static_cast<size_t>(field.Counter)];
            if (field.CountWords > 0) {
                const uint64_t* bits = state.Bits.data() + size_t(slot) * field.CountWords;
                for (size_t word = 0; word < field.CountWords; ++word)
                    for (uint64_t left = bits[word]; left != 0; left &= left - 1)
                        items.push_back(field.CountItems[word * 64 + size_t(std::countr_zero(left))]);
            } else {
                for (const int32_t rank : state.Counter[slot])
                    items.push_back(field.CountItems[static_cast<size_t>(rank)]);
            }
            cell.Count = static_cast<int32_t>(items.size());
            cell.Value = static_cast<double>(items.size());
            continue;
        }
        const double value = state.Value[slot];
        cell.Count = count;
        switch (field.Kind) {
            case TValueCalc::vcSum:
            case TValueCalc::vcFactor:
            case TValueCalc::vcTarget:
                cell.Value = value;
                break;
            case TValueCalc::vcAverage:
                cell.Sum = value;
                if (count != 0) cell.Value = value / count;
                break;
            case TValueCalc::vcCount:
                cell.Value = count;
                break;
            case TValueCalc::vcMax:
            case TValueCalc::vcMin:
            case TValueCalc::vcSet:
                if (count != 0) cell.Value = value;
                break;
            case TValueCalc::vcCountItems:
            case TValueCalc::vcScript:
                cell.Count = 0;
                break;
        }
    }
    const size_t texts = result.Texts.size();
    result.Texts.resize(texts + FShape->StringFields);
    for (size_t index = 0; index < FStringFields.size(); ++index) {
        const TStringField& field = FStringFields[index];
        const TScanWorker::TText& state = worker.Texts[index];
        TString& text = result.Texts[texts + static_cast<size_t>(field.Field)];
        const int32_t count = state.Count[slot];
        switch (field.Kind) {
            case TValueCalc::vcSum:
            case TValueCalc::vcFactor:
            case TValueCalc::vcTarget:
                if (count == 0) break;
                text = Text(field, state.Id[slot]);
                if (count > 1 && !StrEndsWithEllipsis(text)) text += u"...";
                break;
            case TValueCalc::vcMax:
            case TValueCalc::vcMin:
                if (state.Id[slot] >= 0) text = Text(field, state.Id[slot]);
                break;
            case TValueCalc::vcSet:
                if (count != 0) text = Text(field, state.Id[slot]);
                break;
            case TValueCalc::vcCount:
                if (count != 0) text = IntToStr(static_cast<int64_t>(count));
                break;
            case TValueCalc::vcAverage:
            case TValueCalc::vcCountItems:
                if (count != 0) text = kInvalid;
                break;
            case TValueCalc::vcScript:
                break;
        }
    }
    ++result.Count;
}

bool TConsolidationScan::Run(TScanResult& result) {
    result = TScanResult();
    result.Path = TConsolidationPath::cpScan;
    const auto stopped = [this] { return FPlan->Stop != nullptr && FPlan->Stop->load(std::memory_order_relaxed); };
    result.Ranges = FRanged ? static_cast<int64_t>(FRanges.size()) : -1;
    if (FNone || FRangeRecords == 0) return !stopped();
    const uint64_t records = FRangeRecords;
    uint64_t morsel = static_cast<uint64_t>(std::max(1, FPlan->ScanMorselRecords));
    uint64_t workers = 1;
    // The table's size decides, as for the walk, though the ranges may hold fewer records. Sums
    // added in record order by a parallel scan take, after it, one chain of additions per group:
    // with a single group that chain is as long as the sequential scan's own, which then wins.
    const bool oneChain = !FOrdered.empty() && FGroups < 2;
    if (FParallel && !oneChain && FPlan->Parallel && FPlan->Threads > 1 && FCount >= FPlan->ParallelRecords) {
        // No more workers than the records keep busy: a worker's start, its state's reset and merge
        // are paid per worker, and the ordered path reads every value twice.
        const int64_t least =
            std::max<int64_t>(1, !FOrdered.empty() ? FPlan->ScanOrderedWorkerRecords : FPlan->ScanWorkerRecords);
        uint64_t threads =
            std::min<uint64_t>(static_cast<uint64_t>(FPlan->Threads), records / static_cast<uint64_t>(least));
        // Two workers of the ordered path, each writing its values out for the second pass to read
        // back, were measured no faster than one thread at any size of table (before few groups
        // added their batches rounded; not measured again since).
        if (!FOrdered.empty() && threads < kOrderedLeastWorkers) threads = 1;
        if (threads > 1) {
            // Each worker takes several morsels, so that a thread the pool serves late holds up no others.
            const uint64_t share = threads * kMorselsPerWorker;
            morsel = std::min(morsel, (records + share - 1) / share);
            workers = std::min<uint64_t>(threads, (records + morsel - 1) / morsel);
        }
    }
    // A morsel is the next morsel records of the ranges, in position order: the pieces
    // [starts[m], starts[m + 1]) of the ranges cut where morsels end.
    std::vector<TRange> pieces;
    std::vector<size_t> starts;
    uint64_t room = 0;
    for (const TRange& range : FRanges)
        for (uint32_t at = range.Begin; at < range.End;) {
            if (room == 0) {
                starts.push_back(pieces.size());
                room = morsel;
            }
            const auto take = static_cast<uint32_t>(std::min<uint64_t>(room, range.End - at));
            pieces.push_back({at, at + take});
            at += take;
            room -= take;
        }
    starts.push_back(pieces.size());
    const uint64_t morsels = starts.size() - 1;
    std::vector<std::unique_ptr<TScanWorker>> states(workers);
    for (auto& state : states) state = FColumns->TakeWorker();
    // Each worker takes the next morsel nobody took, so it reads its morsels in position order. A
    // thread the pool starts late finds the morsels taken: were the first ones handed out by worker,
    // a morsel near the start would wait for it, and with it the sums added in record order.
    std::atomic<uint64_t> next{0};
    FOrderedRun = workers > 1 && !FOrdered.empty();
    if (FOrderedRun) {
        // Ranges of 2^shift groups, about one per worker: each range's groups take their values in
        // one chain of additions, so a few groups (years) get a range each.
        FPairShift = 0;
        while ((uint64_t(1) << FPairShift) * workers < FGroups) ++FPairShift;
        FPairRanges = static_cast<uint32_t>((FGroups + (uint64_t(1) << FPairShift) - 1) >> FPairShift);
    }
    // Where every range is one group, the relay adds the chains into a worker of its own, which
    // reads a batch again where its rounded totals cannot be taken.
    std::unique_ptr<TScanWorker> exact;
    std::unique_ptr<TOrderedRelay> relay;
    if (FOrderedRun && FPairShift == 0) {
        exact = FColumns->TakeWorker();
        Reset(*exact);
        exact->Exact = true;
        std::vector<double*> sums;
        for (const size_t index : FOrdered)
            for (uint64_t group = 0; group < FGroups; ++group)
                sums.push_back(exact->Doubles[index].Value.data() + group);
        relay = std::make_unique<TOrderedRelay>(
            morsels, morsel, std::move(sums),
            [this, &exact](uint32_t first, uint32_t count) { ScanBatch(*exact, first, count); });
    }
    // A morsel's guesses: per chain, the sum where the morsels added end and its mean per record,
    // or, while none is added, 0 at the start and the mean of the worker's batches (none before its
    // first batch).
    const auto guessMorsel = [&](TScanWorker& worker) {
        const uint64_t added = relay->Added();
        worker.GuessFrom = static_cast<double>(added);
        for (size_t chain = 0; chain < relay->Chains(); ++chain) {
            if (added > 0) {
                worker.GuessBase[chain] = relay->Shared(chain);
                worker.GuessRate[chain] = worker.GuessBase[chain] / worker.GuessFrom;
            } else {
                worker.GuessBase[chain] = 0;
                worker.GuessRate[chain] = worker.RoundedRecords == 0
                                              ? std::numeric_limits<double>::quiet_NaN()
                                              : worker.RoundedSums[chain] / worker.RoundedRecords;
            }
        }
    };
    // A batch's grids: per chain, the binade of the sum guessed where the batch starts.
    const auto beginRounded = [&](TScanWorker& worker, uint64_t position) {
        // Until a morsel is added, each batch guesses anew from those before it.
        if (worker.GuessFrom == 0) guessMorsel(worker);
        size_t chain = 0;
        for (const size_t index : FOrdered) {
            const int32_t* counts = worker.Doubles[index].Count.data();
            for (uint64_t group = 0; group < FGroups; ++group, ++chain) {
                worker.CountsBefore[chain] = counts[group];
                worker.Rounded[chain] = 0;
                const double guess =
                    std::fabs(worker.GuessBase[chain] +
                              worker.GuessRate[chain] * (static_cast<double>(position) - worker.GuessFrom));
                const int32_t grid = GridOf(guess);
                worker.Grids[chain] = grid;
                worker.Scales[chain] = grid == kNoGrid ? 1.0 : PowerOfTwo(-grid);
            }
        }
        worker.BatchFacts = {};
        worker.LargestScale = *std::max_element(worker.Scales.begin(), worker.Scales.end());
    };
    // Hands the batch's totals to the morsel's and keeps what the chains' values summed to.
    const auto endRounded = [&](TScanWorker& worker, TOrderedRelay::TMorsel& read, uint32_t first, uint32_t count) {
        const TRoundedFacts& facts = worker.BatchFacts;
        read.Batches.push_back({first, count, facts.Exact(worker.LargestScale) && !facts.Mixed(), facts.Least < 0});
        size_t chain = 0;
        for (const size_t index : FOrdered) {
            const int32_t* counts = worker.Doubles[index].Count.data();
            for (uint64_t group = 0; group < FGroups; ++group, ++chain) {
                const int32_t grid = worker.Grids[chain];
                read.Rounded.push_back(worker.Rounded[chain]);
                read.Grids.push_back(grid);
                read.Counts.push_back(counts[group] - worker.CountsBefore[chain]);
                worker.RoundedSums[chain] += worker.Rounded[chain] * (grid == kNoGrid ? 1.0 : PowerOfTwo(grid));
            }
        }
        worker.RoundedRecords += count;
    };
    const auto work = [&](size_t part) {
        TScanWorker& worker = *states[part];
        Reset(worker);
        for (uint64_t index = next.fetch_add(1, std::memory_order_relaxed); index < morsels;
             index = next.fetch_add(1, std::memory_order_relaxed)) {
            if (stopped()) break;
            TOrderedRelay::TMorsel* read = relay ? &relay->Morsel(index) : nullptr;
            if (read != nullptr) {
                worker.GuessFrom = 0;
                // At most a batch per kBatch records and one more per piece of the morsel.
                const size_t batches = morsel / kBatch + (starts[index + 1] - starts[index]) + 1;
                read->Batches.reserve(batches);
                read->Rounded.reserve(batches * relay->Chains());
                read->Grids.reserve(batches * relay->Chains());
                read->Counts.reserve(batches * relay->Chains());
            }
            uint64_t position = index * morsel;
            for (size_t piece = starts[index]; piece < starts[index + 1]; ++piece) {
                const TRange& range = pieces[piece];
                for (uint32_t first = range.Begin; first < range.End; first += kBatch) {
                    const uint32_t count = std::min(kBatch, range.End - first);
                    if (read != nullptr) beginRounded(worker, position);
                    ScanBatch(worker, first, count);
                    if (read != nullptr) endRounded(worker, *read, first, count);
                    position += count;
                }
            }
            if (relay) {
                relay->Finished(index);
            } else if (FOrderedRun) {
                worker.Morsels.push_back(index);
                for (size_t buffer = 0; buffer < FOrdered.size() * FPairRanges; ++buffer)
                    worker.Pairs[buffer].EndMorsel();
            }
        }
    };
    TScanWorker& target = *states.front();
    if (workers == 1) {
        work(0);
    } else {
        ForEachPart(static_cast<size_t>(workers), work);
        // The certificate lets the states merge in any order; the other kinds keep their rules by
        // record position.
        if (FDense) {
            ForEachPart(static_cast<size_t>(workers), [&](size_t part) {
                const auto [begin, end] = GroupRange(target.Slots, workers, part);
                for (size_t other = 1; other < states.size(); ++other)
                    for (uint32_t group = begin; group < end; ++group) Merge(target, group, *states[other], group);
            });
        } else {
            for (size_t other = 1; other < states.size(); ++other) {
                const TScanWorker& from = *states[other];
                for (uint32_t slot = 0; slot < from.Slots; ++slot)
                    Merge(target, HashSlot(target, from.Keys[slot]), from, slot);
            }
        }
        if (relay) {
            // Every morsel read was added by the worker that finished it or one that finished
            // later (a stopped scan leaves some unread, and its sums are not used). The merged sums
            // of these fields are still +0, which the chains started from.
            for (const size_t index : FOrdered) {
                const double* chains = exact->Doubles[index].Value.data();
                std::copy(chains, chains + FGroups, target.Doubles[index].Value.data());
            }
        } else if (FOrderedRun) {
            AddPairs(states, morsels, target);
        }
        result.Path = FOrderedRun ? TConsolidationPath::cpScanOrdered : TConsolidationPath::cpScanCertified;
        result.Parts = static_cast<int32_t>(workers);
    }
    // The result's arrays are allocated once: grown group by group they would be copied about twice
    // over, each time into fresh pages.
    size_t groups = target.Slots;
    if (FDense)
        groups = static_cast<size_t>(std::count_if(target.Touched.begin(), target.Touched.begin() + target.Slots,
                                                   [](uint8_t touched) { return touched != 0; }));
    result.Keys.reserve(result.Keys.size() + groups * FShape->ResultLevels);
    result.Cells.reserve(result.Cells.size() + groups * FShape->DoubleFields);
    result.Texts.reserve(result.Texts.size() + groups * FShape->StringFields);
    result.Counters.reserve(result.Counters.size() + groups * FShape->Counters);
    if (FDense) {
        for (uint32_t group = 0; group < target.Slots; ++group)
            if (target.Touched[group]) Emit(target, group, group, result);
    } else {
        std::vector<uint32_t> order(target.Slots);
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return target.Keys[a] < target.Keys[b]; });
        for (const uint32_t slot : order) Emit(target, slot, target.Keys[slot], result);
    }
    for (auto& state : states) FColumns->GiveBackWorker(std::move(state));
    if (exact) FColumns->GiveBackWorker(std::move(exact));
    return !stopped();
}

void TConsolidationScan::AddPairs(const std::vector<std::unique_ptr<TScanWorker>>& states, uint64_t morsels,
                                  TScanWorker& target) {
    // Who read each morsel, and which of its morsels it was.
    constexpr uint32_t kUnread = 0xFFFFFFFFu;
    std::vector<std::pair<uint32_t, uint32_t>> readers(morsels, {kUnread, 0});
    for (size_t worker = 0; worker < states.size(); ++worker) {
        const std::vector<uint64_t>& read = states[worker]->Morsels;
        for (size_t at = 0; at < read.size(); ++at)
            readers[read[at]] = {static_cast<uint32_t>(worker), static_cast<uint32_t>(at)};
    }
    // One task per field and range of groups: it reads that range's pairs morsel after morsel, so
    // each group takes its values in record order, as the walk adds them, and writes only its own
    // groups' sums. A range of a cache line or more starts on a line (the sums' array does, the
    // ranges are powers of two); a narrower one adds into a copy of its own and stores it once.
    constexpr uint32_t kLineSums = 8;
    ForEachPart(FOrdered.size() * FPairRanges, [&](size_t task) {
        const size_t buffer = task;
        double* sums = target.Doubles[FOrdered[task / FPairRanges]].Value.data();
        const uint32_t first = static_cast<uint32_t>(task % FPairRanges) << FPairShift;
        const uint32_t width = std::min<uint32_t>(uint32_t(1) << FPairShift, target.Slots - first);
        double own[kLineSums];
        const bool narrow = width < kLineSums;
        if (narrow) std::copy(sums + first, sums + first + width, own);
        for (const auto& [worker, at] : readers) {
            if (worker == kUnread) continue;
            const TScanWorker::TPairs& pairs = states[worker]->Pairs[buffer];
            for (const TScanWorker::TPairs::TSegment& piece : pairs.MorselSegments(at)) {
                const TScanWorker::TPairs::TBlock& block = pairs.Blocks[piece.Block];
                const double* values = block.Values() + piece.Begin;
                const uint32_t* groups = block.Groups() + piece.Begin;
                const auto value = [&](uint32_t index) { return values[index]; };
                // Runs add in a register; groups that change nearly every pair add straight into
                // their sums, where a run's end would be mispredicted at nearly each. The pairs
                // hold no missing values.
                const uint32_t count = piece.End - piece.Begin;
                double* into = narrow ? own : sums + first;
                if (InRuns(groups, count)) {
                    AddRuns(into, nullptr, groups, count, value, first);
                } else {
                    for (uint32_t index = 0; index < count; ++index) into[groups[index] - first] += values[index];
                }
            }
        }
        if (narrow) std::copy(own, own + width, sums + first);
    });
}

}  // namespace molvex
