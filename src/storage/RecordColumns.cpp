#include "storage/RecordColumns.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "foundation/UtilParallel.h"
#include "foundation/UtilProcess.h"
#include "storage/ConsolidationScan.h"
#include "storage/Storage.h"

namespace molvex {

namespace {

// A build of fewer records than this runs on one thread: the parts' start would cost more than
// they save.
constexpr uint32_t kPartRecords = 65536;
// A level whose items span at most this many numbers per node (and at most kRankSpan in all) is
// ranked through an array over its span; a wider one sorts its distinct items.
constexpr int64_t kRankSpanPerNode = 8;
constexpr int64_t kMinRankSpan = int64_t(1) << 16;
constexpr int64_t kRankSpan = int64_t(1) << 26;
// The scratch kept for the scan's workers: at most this many bytes per record of the storage (and
// at least kMinWorkerBytes), and at most one worker per processor and a half. Room for the pair
// buffers of two sums added in record order (12 bytes per record each), with their growth.
constexpr size_t kWorkerBytesPerRecord = 40;
constexpr size_t kMinWorkerBytes = size_t(4) << 20;
// The spare pair blocks: at most this share of those bytes.
constexpr size_t kSpareShare = 8;

std::pair<size_t, size_t> PartOf(size_t count, size_t parts, size_t part) {
    return {count * part / parts, count * (part + 1) / parts};
}

template <typename F>
void InParts(size_t parts, F&& work) {
    if (parts < 2) {
        work(0);
        return;
    }
    ForEachPart(parts, work);
}

// The dictionary of a level's items and the rank of an item in it.
class TRanks {
public:
    TRanks(const int32_t* items, size_t count, std::vector<int32_t>& dictionary) {
        dictionary.clear();
        if (count == 0) return;
        const auto [low, high] = std::minmax_element(items, items + count);
        FFirst = *low;
        const int64_t span = static_cast<int64_t>(*high) - *low + 1;
        if (span <= std::min(kRankSpan, std::max(kMinRankSpan, kRankSpanPerNode * static_cast<int64_t>(count)))) {
            FRanks.assign(static_cast<size_t>(span), 0);
            for (size_t index = 0; index < count; ++index) FRanks[static_cast<size_t>(items[index] - FFirst)] = 1;
            uint32_t rank = 0;
            for (size_t offset = 0; offset < FRanks.size(); ++offset) {
                if (FRanks[offset] == 0) continue;
                dictionary.push_back(static_cast<int32_t>(FFirst + static_cast<int64_t>(offset)));
                FRanks[offset] = rank++;
            }
            return;
        }
        dictionary.assign(items, items + count);
        std::sort(dictionary.begin(), dictionary.end());
        dictionary.erase(std::unique(dictionary.begin(), dictionary.end()), dictionary.end());
        FDictionary = &dictionary;
    }

    uint32_t Rank(int32_t item) const {
        if (FDictionary == nullptr) return FRanks[static_cast<size_t>(item - FFirst)];
        return static_cast<uint32_t>(std::lower_bound(FDictionary->begin(), FDictionary->end(), item) -
                                     FDictionary->begin());
    }

private:
    int32_t FFirst = 0;
    std::vector<uint32_t> FRanks;
    const std::vector<int32_t>* FDictionary = nullptr;
};

int32_t WidthOf(size_t size) { return size <= 0x100 ? 1 : size <= 0x10000 ? 2 : 4; }

size_t PartsOf(size_t count, bool parallel) {
    return parallel && count >= 2 * kPartRecords
               ? std::min<size_t>(static_cast<size_t>(std::max(1, GetProcessorCount())), count / kPartRecords)
               : 1;
}

template <typename TLevelOf, typename F>
decltype(auto) WithCodesOf(TLevelOf& entry, F&& f) {
    if (entry.Width == 1) return f(entry.Codes8.data());
    if (entry.Width == 2) return f(entry.Codes16.data());
    return f(entry.Codes32.data());
}

// Sizes the array of the width to count codes and empties the others.
void ResizeCodes(int32_t width, TLargeVector<uint8_t>& codes8, TLargeVector<uint16_t>& codes16,
                 TLargeVector<uint32_t>& codes32, uint32_t count) {
    codes8.resize(width == 1 ? count : 0);
    codes16.resize(width == 2 ? count : 0);
    codes32.resize(width == 4 ? count : 0);
}

void StoreCode(int32_t width, TLargeVector<uint8_t>& codes8, TLargeVector<uint16_t>& codes16,
               TLargeVector<uint32_t>& codes32, uint32_t position, uint32_t code) {
    if (width == 1) {
        codes8[position] = static_cast<uint8_t>(code);
    } else if (width == 2) {
        codes16[position] = static_cast<uint16_t>(code);
    } else {
        codes32[position] = code;
    }
}

// Gives a level count new codes of the width: fill writes them (it may still read the old ones).
template <typename TLevelOf, typename TFill>
void WriteCodes(TLevelOf& entry, int32_t width, uint32_t count, TFill fill) {
    TLargeVector<uint8_t> codes8;
    TLargeVector<uint16_t> codes16;
    TLargeVector<uint32_t> codes32;
    ResizeCodes(width, codes8, codes16, codes32, count);
    if (width == 1) {
        fill(codes8.data());
    } else if (width == 2) {
        fill(codes16.data());
    } else {
        fill(codes32.data());
    }
    entry.Width = width;
    entry.Codes8.swap(codes8);
    entry.Codes16.swap(codes16);
    entry.Codes32.swap(codes32);
}

// Rewrites the first count codes of a level in a width, each through map unless it is empty.
template <typename TLevelOf>
void Recode(TLevelOf& entry, int32_t width, uint32_t count, const std::vector<uint32_t>& map) {
    if (map.empty() && width == entry.Width) return;
    WriteCodes(entry, width, count, [&](auto* out) {
        using TCode = std::remove_pointer_t<decltype(out)>;
        WithCodesOf(entry, [&](const auto* in) {
            if (map.empty()) {
                for (uint32_t position = 0; position < count; ++position)
                    out[position] = static_cast<TCode>(in[position]);
            } else {
                for (uint32_t position = 0; position < count; ++position)
                    out[position] = static_cast<TCode>(map[in[position]]);
            }
        });
    });
}

}  // namespace

int32_t GridExponent(double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biased != 0) mantissa |= uint64_t(1) << 52;
    return (biased == 0 ? -1074 : biased - 1075) + std::countr_zero(mantissa);
}

namespace {

// a + b rounded up: exact when the addition is, else the next number above the rounded sum.
long double AddUp(long double a, long double b) {
    const long double sum = a + b;
    const long double back = sum - a;
    const long double error = (a - (sum - back)) + (b - back);
    return error > 0 ? std::nextafter(sum, HUGE_VALL) : sum;
}

}  // namespace

void TDoubleFacts::Note(double value) {
    if (value == -HUGE_VAL) return;
    if (!std::isfinite(value)) {
        Finite = false;
        return;
    }
    if (value == 0) {
        if (std::signbit(value)) NegativeZero = true;
        return;
    }
    Exponent = std::min(Exponent, GridExponent(value));
    // Rounded up, so that no number of notes makes the bound too small.
    Bound = AddUp(Bound, std::fabs(static_cast<long double>(value)));
}

void TDoubleFacts::Merge(const TDoubleFacts& other) {
    Finite = Finite && other.Finite;
    NegativeZero = NegativeZero || other.NegativeZero;
    Exponent = std::min(Exponent, other.Exponent);
    Bound = AddUp(Bound, other.Bound);
}

namespace {

// The columns alive, for ReleaseScratch.
std::mutex& ColumnsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<const TRecordColumns*>& AllColumns() {
    static std::vector<const TRecordColumns*> columns;
    return columns;
}

}  // namespace

TRecordColumns::TRecordColumns() : FPairBlocks(std::make_unique<TPairBlocks>()) {
    std::lock_guard<std::mutex> lock(ColumnsMutex());
    AllColumns().push_back(this);
}

TRecordColumns::~TRecordColumns() {
    std::lock_guard<std::mutex> lock(ColumnsMutex());
    std::erase(AllColumns(), this);
}

void TRecordColumns::ReleaseScratch() {
    std::vector<std::unique_ptr<TScanWorker>> released;
    std::lock_guard<std::mutex> lock(ColumnsMutex());
    for (const TRecordColumns* columns : AllColumns()) {
        std::lock_guard<std::mutex> workers(columns->FWorkersMutex);
        for (auto& worker : columns->FWorkers) released.push_back(std::move(worker));
        columns->FWorkers.clear();
        columns->FPairBlocks->Trim(0);
    }
}

uint32_t TRecordColumns::Code(int32_t level, uint32_t position) const {
    return WithCodes(level, [position](const auto* codes) { return static_cast<uint32_t>(codes[position]); });
}

size_t TRecordColumns::Bytes() const {
    size_t bytes = FFacts.size() * sizeof(TDoubleFacts);
    for (const TLevel& level : FLevels)
        bytes += level.Dictionary.capacity() * sizeof(int32_t) + level.Codes8.capacity() +
                 level.Codes16.capacity() * 2 + level.Codes32.capacity() * 4;
    return bytes;
}

void TRecordColumns::Build(const TStorage& storage, bool parallel) {
    const int32_t levels = storage.DimensionsCount();
    const uint32_t count = levels == 0 ? 0 : storage.LevelSize(storage.LastLevel());
    const size_t parts = PartsOf(count, parallel);
    FCount = count;
    FLevels.resize(static_cast<size_t>(levels));
    // The first record of every node of the level below the one being built, with one entry past
    // the end; empty below the last level (a record is its own node there).
    std::vector<uint32_t> below;
    for (int32_t level = levels - 1; level >= 0; --level) {
        TLevel& entry = FLevels[static_cast<size_t>(level)];
        const uint32_t nodes = storage.LevelSize(level);
        const int32_t* items = storage.LevelItems(level);
        const TRanks ranks(items, nodes, entry.Dictionary);
        const size_t size = entry.Dictionary.size();
        entry.Width = WidthOf(size);
        entry.Map.clear();
        entry.Codes8.clear();
        entry.Codes16.clear();
        entry.Codes32.clear();
        // The first record of each node of this level.
        std::vector<uint32_t> first;
        if (level < levels - 1) {
            first.resize(static_cast<size_t>(nodes) + 1);
            InParts(parts, [&](size_t part) {
                const auto [begin, end] = PartOf(static_cast<size_t>(nodes) + 1, parts, part);
                for (size_t node = begin; node < end; ++node) {
                    // The entry past the last node is the level's end mark.
                    const uint32_t child = storage.ChildBegin(level, static_cast<uint32_t>(node));
                    first[node] = below.empty() ? child : below[child];
                }
            });
        }
        const auto fill = [&](auto& codes) {
            using TCode = typename std::remove_reference_t<decltype(codes)>::value_type;
            codes.resize(count);
            TCode* out = codes.data();
            InParts(parts, [&](size_t part) {
                const auto [begin, end] = PartOf(nodes, parts, part);
                if (first.empty()) {
                    for (size_t node = begin; node < end; ++node)
                        out[node] = static_cast<TCode>(ranks.Rank(items[node]));
                    return;
                }
                for (size_t node = begin; node < end; ++node)
                    std::fill(out + first[node], out + first[node + 1], static_cast<TCode>(ranks.Rank(items[node])));
            });
        };
        if (entry.Width == 1) {
            fill(entry.Codes8);
        } else if (entry.Width == 2) {
            fill(entry.Codes16);
        } else {
            fill(entry.Codes32);
        }
        below.swap(first);
    }

    NoteFacts(storage, {}, true, parallel);
    FVersion = storage.Version();
}

void TRecordColumns::NoteFacts(const TStorage& storage, std::span<const TDoubleFacts> added, bool all, bool parallel) {
    const auto doubles = static_cast<size_t>(storage.DoublesCount());
    FFacts.resize(doubles);
    FExact.resize(doubles, false);
    const size_t parts = PartsOf(FCount, parallel);
    for (size_t field = 0; field < doubles; ++field) {
        // Facts a write left conservative are not made exact by adding to them.
        if (!all && FExact[field] && field < added.size()) {
            FFacts[field].Merge(added[field]);
            continue;
        }
        const double* column = storage.DoubleColumn(static_cast<int32_t>(field));
        std::vector<TDoubleFacts> partial(parts);
        InParts(parts, [&](size_t part) {
            const auto [begin, end] = PartOf(FCount, parts, part);
            TDoubleFacts facts;
            for (size_t position = begin; position < end; ++position) facts.Note(column[position]);
            partial[part] = facts;
        });
        FFacts[field] = TDoubleFacts();
        for (const TDoubleFacts& facts : partial) FFacts[field].Merge(facts);
        FExact[field] = true;
    }
}

void TRecordColumns::AddItems(const std::vector<std::vector<int32_t>>& items) {
    for (size_t level = 0; level < FLevels.size(); ++level) {
        TLevel& entry = FLevels[level];
        std::vector<int32_t>& dictionary = entry.Dictionary;
        entry.Map.clear();
        std::vector<int32_t> fresh;
        for (const int32_t item : items[level])
            if (!std::binary_search(dictionary.begin(), dictionary.end(), item)) fresh.push_back(item);
        if (fresh.empty()) continue;
        // Items above every one held take the next ranks and leave the old ones as they are.
        if (dictionary.empty() || fresh.front() > dictionary.back()) {
            dictionary.insert(dictionary.end(), fresh.begin(), fresh.end());
            continue;
        }
        std::vector<int32_t> merged(dictionary.size() + fresh.size());
        std::merge(dictionary.begin(), dictionary.end(), fresh.begin(), fresh.end(), merged.begin());
        entry.Map.resize(dictionary.size());
        size_t at = 0;
        for (size_t code = 0; code < dictionary.size(); ++code) {
            while (merged[at] != dictionary[code]) ++at;
            entry.Map[code] = static_cast<uint32_t>(at++);
        }
        dictionary.swap(merged);
    }
}

void TRecordColumns::Append(uint32_t count) {
    for (TLevel& entry : FLevels) {
        Recode(entry, WidthOf(entry.Dictionary.size()), FCount, entry.Map);
        entry.Map.clear();
        ResizeCodes(entry.Width, entry.Codes8, entry.Codes16, entry.Codes32, count);
    }
    FCount = count;
}

void TRecordColumns::SetCodes(uint32_t position, const int32_t* items) {
    for (size_t level = 0; level < FLevels.size(); ++level) {
        TLevel& entry = FLevels[level];
        const std::vector<int32_t>& dictionary = entry.Dictionary;
        const auto code = static_cast<uint32_t>(std::lower_bound(dictionary.begin(), dictionary.end(), items[level]) -
                                                dictionary.begin());
        StoreCode(entry.Width, entry.Codes8, entry.Codes16, entry.Codes32, position, code);
    }
}

void TRecordColumns::Merge(std::span<const uint32_t> sources, std::span<const int32_t> items, bool removals,
                           bool parallel) {
    const auto count = static_cast<uint32_t>(sources.size());
    const size_t levels = FLevels.size();
    const size_t added = levels == 0 ? 0 : items.size() / levels;
    const size_t parts = PartsOf(count, parallel);
    for (size_t level = 0; level < levels; ++level) {
        TLevel& entry = FLevels[level];
        const std::vector<int32_t>& dictionary = entry.Dictionary;
        std::vector<uint32_t> fresh(added);
        for (size_t index = 0; index < added; ++index)
            fresh[index] = static_cast<uint32_t>(
                std::lower_bound(dictionary.begin(), dictionary.end(), items[index * levels + level]) -
                dictionary.begin());
        WriteCodes(entry, WidthOf(dictionary.size()), count, [&](auto* out) {
            using TCode = std::remove_pointer_t<decltype(out)>;
            WithCodesOf(entry, [&](const auto* in) {
                InParts(parts, [&](size_t part) {
                    const auto [begin, end] = PartOf(count, parts, part);
                    const std::vector<uint32_t>& map = entry.Map;
                    for (size_t position = begin; position < end; ++position) {
                        const uint32_t source = sources[position];
                        uint32_t code = 0;
                        if (source & kNewRecord) {
                            code = fresh[source & ~kNewRecord];
                        } else {
                            code = in[source];
                            if (!map.empty()) code = map[code];
                        }
                        out[position] = static_cast<TCode>(code);
                    }
                });
            });
        });
        entry.Map.clear();
    }
    FCount = count;
    if (!removals) return;
    // Items whose every record went leave the dictionary, and the ranks above them move down.
    for (TLevel& entry : FLevels) {
        std::vector<uint8_t> used(entry.Dictionary.size(), 0);
        WithCodesOf(entry, [&](const auto* codes) {
            for (uint32_t position = 0; position < FCount; ++position) used[codes[position]] = 1;
        });
        if (std::find(used.begin(), used.end(), 0) == used.end()) continue;
        std::vector<uint32_t> map(used.size());
        size_t kept = 0;
        for (size_t code = 0; code < used.size(); ++code) {
            map[code] = static_cast<uint32_t>(kept);
            if (used[code]) entry.Dictionary[kept++] = entry.Dictionary[code];
        }
        entry.Dictionary.resize(kept);
        Recode(entry, WidthOf(kept), FCount, map);
    }
}

std::unique_ptr<TScanWorker> TRecordColumns::TakeWorker() const {
    std::lock_guard<std::mutex> lock(FWorkersMutex);
    if (FWorkers.empty()) return std::make_unique<TScanWorker>();
    std::unique_ptr<TScanWorker> worker = std::move(FWorkers.back());
    FWorkers.pop_back();
    return worker;
}

void TRecordColumns::GiveBackWorker(std::unique_ptr<TScanWorker> worker) const {
    const size_t limit = std::max(kMinWorkerBytes, static_cast<size_t>(FCount) * kWorkerBytesPerRecord);
    const size_t most = static_cast<size_t>(std::max(1, GetProcessorCount())) * 3 / 2 + 1;
    std::lock_guard<std::mutex> lock(FWorkersMutex);
    for (TScanWorker::TPairs& pairs : worker->Pairs) pairs.GiveUnused(*FPairBlocks);
    size_t kept = worker->Bytes();
    for (const auto& other : FWorkers) kept += other->Bytes();
    // The spare blocks go first: a worker dropped takes its group states along. They only even
    // out the workers' shares, so a few suffice; more would hold memory the answer could reuse.
    FPairBlocks->Trim(std::min(kept < limit ? limit - kept : 0, limit / kSpareShare));
    if (kept <= limit && FWorkers.size() < most) FWorkers.push_back(std::move(worker));
}

}  // namespace molvex
