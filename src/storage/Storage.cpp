#include "storage/Storage.h"

#include <algorithm>

#include "foundation/UtilParallel.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilString.h"
#include "storage/RecordCache.h"
#include "storage/RecordColumns.h"
#include "storage/UtilValueCalc.h"

namespace molvex {

namespace {

constexpr int kRadixBits = 11;
constexpr size_t kGatherAhead = 16;
constexpr size_t kRadixBuckets = size_t(1) << kRadixBits;
// An ordering of fewer records than this runs on one thread even where it may use more: the parts'
// start would cost more than they save. Larger ones take a part per half of it, up to one a core.
constexpr size_t kParallelOrderRecords = 131072;
// An ordering keeps the code columns when it merges in at most one record per this many held: the
// codes of a larger delta cost more to find one by one than a build of all of them.
constexpr size_t kKeptColumnsShare = 8;

// A part of a range cut into parts of nearly equal size.
std::pair<size_t, size_t> PartOf(size_t count, size_t parts, size_t part) {
    return {count * part / parts, count * (part + 1) / parts};
}

size_t OrderParts(size_t records) {
    if (records < kParallelOrderRecords) return 1;
    return std::min<size_t>(static_cast<size_t>(std::max(1, GetProcessorCount())),
                            records / (kParallelOrderRecords / 2));
}

bool ItemsLess(const int32_t* a, const int32_t* b, size_t levels) {
    for (size_t level = 0; level < levels; ++level)
        if (a[level] != b[level]) return a[level] < b[level];
    return false;
}

// The live rows of a delta in key order. When the items of every level, less the level's smallest
// one, fit 64 bits together, the rows are sorted by that packed key, which also gives their items
// back without reading the rows again: one pass spreads (key, row) entries by the key's top bits
// into buckets small enough to stay in the cache, which are then sorted one by one (in parallel
// parts where the ordering may), since a least significant digit radix sort over all of them
// would stream the whole array once per digit.
class TSortedDelta {
public:
    TSortedDelta(const TStorageDelta& delta, size_t levels, bool parallel) : FDelta(delta), FLevels(levels) {
        FMin.assign(FLevels, INT32_MAX);
        std::vector<int64_t> max(FLevels, INT32_MIN);
        for (uint32_t row = 0; row < delta.Rows(); ++row) {
            if (delta.Removed(row)) continue;
            ++FCount;
            const int32_t* items = delta.Items(row);
            for (size_t level = 0; level < FLevels; ++level) {
                FMin[level] = std::min<int64_t>(FMin[level], items[level]);
                max[level] = std::max<int64_t>(max[level], items[level]);
            }
        }
        int bits = 0;
        std::vector<int> widths(FLevels);
        for (size_t level = 0; level < FLevels && FCount > 0; ++level) {
            const uint64_t range = static_cast<uint64_t>(max[level] - FMin[level]);
            widths[level] = range == 0 ? 0 : 64 - __builtin_clzll(range);
            bits += widths[level];
        }
        if (FCount < 2 || bits > 64) {
            FRows.reserve(FCount);
            for (uint32_t row = 0; row < delta.Rows(); ++row)
                if (!delta.Removed(row)) FRows.push_back(row);
            std::sort(FRows.begin(), FRows.end(),
                      [this](uint32_t a, uint32_t b) { return ItemsLess(FDelta.Items(a), FDelta.Items(b), FLevels); });
            return;
        }
        FShift.assign(FLevels, 0);
        FMask.assign(FLevels, 0);
        for (size_t level = FLevels, shift = 0; level-- > 0;) {
            FShift[level] = static_cast<int>(shift);
            FMask[level] = widths[level] == 64 ? ~uint64_t(0) : (uint64_t(1) << widths[level]) - 1;
            shift += static_cast<size_t>(widths[level]);
        }
        Sort(bits, parallel);
    }

    size_t Count() const { return FCount; }
    uint32_t Row(size_t index) const { return FEntries.empty() ? FRows[index] : FEntries[index].Row; }
    void Items(size_t index, int32_t* items) const {
        if (FEntries.empty()) {
            const int32_t* row = FDelta.Items(FRows[index]);
            std::copy(row, row + FLevels, items);
            return;
        }
        const uint64_t key = FEntries[index].Key;
        for (size_t level = 0; level < FLevels; ++level)
            items[level] =
                static_cast<int32_t>(FMin[level] + static_cast<int64_t>((key >> FShift[level]) & FMask[level]));
    }

private:
    struct TEntry {
        uint64_t Key;
        uint32_t Row;
    };

    uint64_t KeyOf(uint32_t row) const {
        const int32_t* items = FDelta.Items(row);
        uint64_t key = 0;
        for (size_t level = 0; level < FLevels; ++level)
            key |= static_cast<uint64_t>(items[level] - FMin[level]) << FShift[level];
        return key;
    }

    // The keys are made twice, to count the buckets and to fill them, rather than kept in an
    // array of their own: reading the rows again costs less than writing and reading new memory.
    void Sort(int bits, bool parallel) {
        const int shift = std::max(0, bits - kRadixBits);
        std::vector<size_t> buckets(kRadixBuckets + 1, 0);
        for (uint32_t row = 0; row < FDelta.Rows(); ++row)
            if (!FDelta.Removed(row)) ++buckets[(KeyOf(row) >> shift) + 1];
        for (size_t bucket = 1; bucket <= kRadixBuckets; ++bucket) buckets[bucket] += buckets[bucket - 1];
        const size_t parts = parallel ? OrderParts(FCount) : 1;
        ReserveInParts(FEntries, FCount, parts);
        FEntries.resize(FCount);
        {
            std::vector<size_t> next(buckets.begin(), buckets.end() - 1);
            for (uint32_t row = 0; row < FDelta.Rows(); ++row) {
                if (FDelta.Removed(row)) continue;
                const uint64_t key = KeyOf(row);
                FEntries[next[key >> shift]++] = {key, row};
            }
        }
        const auto sortBuckets = [&](size_t first, size_t end) {
            std::vector<TEntry> buffer;
            for (size_t bucket = first; bucket < end; ++bucket)
                SortBucket(FEntries.data() + buckets[bucket], buckets[bucket + 1] - buckets[bucket], shift, buffer);
        };
        if (parts < 2) {
            sortBuckets(0, kRadixBuckets);
            return;
        }
        // More parts than threads, so that a part of crowded buckets does not hold up the rest.
        ForEachPart(parts * 4, [&](size_t part) {
            const auto [first, end] = PartOf(kRadixBuckets, parts * 4, part);
            sortBuckets(first, end);
        });
    }

    // A bucket by the bits below its own, a byte at a time from the lowest, in the cache.
    static void SortBucket(TEntry* first, size_t size, int bits, std::vector<TEntry>& buffer) {
        if (size < 2) return;
        if (size <= 32) {
            std::sort(first, first + size, [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
            return;
        }
        buffer.resize(size);
        TEntry* from = first;
        TEntry* to = buffer.data();
        for (int digit = 0; digit < bits; digit += 8) {
            size_t counts[257] = {0};
            for (size_t i = 0; i < size; ++i) ++counts[((from[i].Key >> digit) & 255) + 1];
            if (counts[((from[0].Key >> digit) & 255) + 1] == size) continue;
            for (size_t value = 1; value <= 256; ++value) counts[value] += counts[value - 1];
            for (size_t i = 0; i < size; ++i) to[counts[(from[i].Key >> digit) & 255]++] = from[i];
            std::swap(from, to);
        }
        if (from != first) std::copy(from, from + size, first);
    }

    const TStorageDelta& FDelta;
    size_t FLevels;
    size_t FCount = 0;
    // Either the entries sorted by their packed keys or, when the keys do not fit, the rows sorted.
    TLargeVector<TEntry> FEntries;
    TLargeVector<uint32_t> FRows;
    std::vector<int64_t> FMin;
    std::vector<int> FShift;
    std::vector<uint64_t> FMask;
};

// A vector grown to an upper bound of its size gives back what it does not use when that is much
// (more than the room left for appends).
template <typename T>
void Fit(TLargeVector<T>& values) {
    if (values.capacity() > values.size() + values.size() / 4 + 64) values.shrink_to_fit();
}

}  // namespace

TStorage::TStorage() : FColumns(std::make_unique<TRecordColumns>()) { Clear(); }

TStorage::~TStorage() = default;

// ---- Structure ---------------------------------------------------------------------------------

void TStorage::UpdateInfos() {
    FDateDimension = FindDateDimension(true);
    FTimeDimension = FindTimeDimension(true);
}

void TStorage::Changed() { ++FVersion; }

void TStorage::ReshapeRecords() {
    Order();
    FDelta.Reset(DimensionsCount(), DoublesCount(), StringsCount(), FHasDerivation);
    // The facts are per field.
    FColumnsKept = false;
    Changed();
}

int32_t TStorage::AddDimension(const TStorageDimension& dimension) {
    if (FCount != 0) return -1;
    FDimensions.push_back(dimension);
    UpdateInfos();
    Clear();
    return LastLevel();
}

int32_t TStorage::DeleteDimension(int32_t number) {
    const int32_t level = FindDimension(number);
    if (level < 0 || FCount != 0) return -1;
    FDimensions.erase(FDimensions.begin() + level);
    UpdateInfos();
    Clear();
    return level;
}

bool TStorage::MoveDimension(bool up, int32_t level) {
    if (FCount != 0 || level < 0 || level > LastLevel()) return false;
    if ((up && level == 0) || (!up && level == LastLevel())) return false;
    std::swap(FDimensions[static_cast<size_t>(level)], FDimensions[static_cast<size_t>(up ? level - 1 : level + 1)]);
    UpdateInfos();
    Clear();
    return true;
}

int32_t TStorage::AddDouble(TString name, TValueCalc kind, bool isGroup) {
    Order();
    FDoubles.push_back({std::move(name), kind, isGroup});
    FDoubleColumns.emplace_back(OrderedCount(), 0.0);
    ReshapeRecords();
    return DoublesCount() - 1;
}

void TStorage::AddDoubles(const TStringList& names, TValueCalc kind, bool isGroup) {
    for (const TString& name : names) AddDouble(name, kind, isGroup);
}

int32_t TStorage::AddString(TString name, TValueCalc kind, bool isGroup) {
    Order();
    FStrings.push_back({std::move(name), kind, isGroup});
    FStringColumns.emplace_back(OrderedCount(), 0);
    FStringPools.emplace_back();
    ReshapeRecords();
    return StringsCount() - 1;
}

void TStorage::AddStrings(const TStringList& names, TValueCalc kind, bool isGroup) {
    for (const TString& name : names) AddString(name, kind, isGroup);
}

void TStorage::MoveDouble(bool up, int32_t index) {
    if (index < 0 || index >= DoublesCount() || (up && index == 0) || (!up && index == DoublesCount() - 1)) return;
    Order();
    const size_t a = static_cast<size_t>(index), b = static_cast<size_t>(up ? index - 1 : index + 1);
    std::swap(FDoubles[a], FDoubles[b]);
    FDoubleColumns[a].swap(FDoubleColumns[b]);
    ReshapeRecords();
}

void TStorage::MoveString(bool up, int32_t index) {
    if (index < 0 || index >= StringsCount() || (up && index == 0) || (!up && index == StringsCount() - 1)) return;
    Order();
    const size_t a = static_cast<size_t>(index), b = static_cast<size_t>(up ? index - 1 : index + 1);
    std::swap(FStrings[a], FStrings[b]);
    FStringColumns[a].swap(FStringColumns[b]);
    std::swap(FStringPools[a], FStringPools[b]);
    ReshapeRecords();
}

void TStorage::DeleteDoubles(const std::vector<int32_t>& indexes) {
    if (indexes.empty()) return;
    Order();
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
        FDoubles.erase(FDoubles.begin() + *index);
        FDoubleColumns.erase(FDoubleColumns.begin() + *index);
    }
    ReshapeRecords();
}

void TStorage::DeleteStrings(const std::vector<int32_t>& indexes) {
    if (indexes.empty()) return;
    Order();
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
        FStrings.erase(FStrings.begin() + *index);
        FStringColumns.erase(FStringColumns.begin() + *index);
        FStringPools.erase(FStringPools.begin() + *index);
    }
    ReshapeRecords();
}

void TStorage::KeepDerivationCounts(bool keep) {
    if (keep == FHasDerivation) return;
    Order();
    FHasDerivation = keep;
    FDerivation.assign(keep ? OrderedCount() : 0, 0);
    FDerivation.shrink_to_fit();
    ReshapeRecords();
}

void TStorage::Assign(const TStorage& source) {
    FDimensions = source.FDimensions;
    FDoubles = source.FDoubles;
    FStrings = source.FStrings;
    FStringPools.assign(FStrings.size(), TStringPool());
    UpdateInfos();
    Clear();
}

int64_t TStorage::Clear() {
    const int64_t count = FCount;
    FLevels.assign(FDimensions.size(), TLevel{});
    for (size_t level = 0; level + 1 < FLevels.size(); ++level) FLevels[level].Begin.assign(1, 0);
    FDoubleColumns.assign(FDoubles.size(), {});
    FStringColumns.assign(FStrings.size(), {});
    FStringPools.resize(FStrings.size());
    for (TStringPool& pool : FStringPools) pool.Clear();
    FDerivation.clear();
    FRemoved.clear();
    FRemovedCount = 0;
    FDelta.Reset(DimensionsCount(), DoublesCount(), StringsCount(), FHasDerivation);
    FCount = 0;
    FOrdered.store(true, std::memory_order_release);
    FColumnsKept = false;
    Changed();
    return count;
}

// ---- Lookups -----------------------------------------------------------------------------------

int32_t TStorage::FindDimension(int32_t number) const {
    for (size_t level = 0; level < FDimensions.size(); ++level)
        if (FDimensions[level].Number == number) return static_cast<int32_t>(level);
    return -1;
}

int32_t TStorage::FindDateDimension(bool number) const {
    for (size_t level = 0; level < FDimensions.size(); ++level)
        if (FDimensions[level].IsDate && (number || !FDimensions[level].IsDateNumber))
            return static_cast<int32_t>(level);
    return -1;
}

int32_t TStorage::FindTimeDimension(bool number) const {
    for (size_t level = 0; level < FDimensions.size(); ++level)
        if (FDimensions[level].IsTime && (number || !FDimensions[level].IsTimeNumber))
            return static_cast<int32_t>(level);
    return -1;
}

namespace {

int32_t FindFieldIn(const TFieldArray& fields, TStringView name, const TValueCalc* kind, bool noGroup) {
    for (size_t index = 0; index < fields.size(); ++index) {
        const TField& field = fields[index];
        if (kind != nullptr && field.ValueCalc != *kind) continue;
        if (noGroup && field.IsGroup) continue;
        if (StrSame(field.Name, name)) return static_cast<int32_t>(index);
    }
    return -1;
}

}  // namespace

int32_t TStorage::FindDouble(TStringView name) const { return FindFieldIn(FDoubles, name, nullptr, false); }
int32_t TStorage::FindDouble(TStringView name, TValueCalc kind) const {
    return FindFieldIn(FDoubles, name, &kind, false);
}
int32_t TStorage::FindNoGroupDouble(TStringView name, TValueCalc kind) const {
    return FindFieldIn(FDoubles, name, &kind, true);
}
int32_t TStorage::FindString(TStringView name) const { return FindFieldIn(FStrings, name, nullptr, false); }
int32_t TStorage::FindString(TStringView name, TValueCalc kind) const {
    return FindFieldIn(FStrings, name, &kind, false);
}
int32_t TStorage::FindNoGroupString(TStringView name, TValueCalc kind) const {
    return FindFieldIn(FStrings, name, &kind, true);
}

bool TStorage::FindField(TStringView name, TStorageFieldKind& kind, int32_t& index) const {
    index = FindDouble(name);
    if (index >= 0) {
        kind = TStorageFieldKind::fkDouble;
        return true;
    }
    index = FindString(name);
    kind = TStorageFieldKind::fkString;
    return index >= 0;
}

// ---- The write path ----------------------------------------------------------------------------

uint32_t TStorage::FindNode(int32_t level, uint32_t begin, uint32_t end, int32_t item) const {
    const int32_t* items = LevelItems(level);
    const int32_t* found = std::lower_bound(items + begin, items + end, item);
    if (found == items + end || *found != item) return kNoNode;
    return static_cast<uint32_t>(found - items);
}

uint32_t TStorage::FindOrdered(const int32_t* items) const {
    const int32_t last = LastLevel();
    uint32_t begin = 0, end = LevelSize(0);
    for (int32_t level = 0;; ++level) {
        const uint32_t node = FindNode(level, begin, end, items[level]);
        if (node == kNoNode || level == last) return node;
        begin = ChildBegin(level, node);
        end = ChildEnd(level, node);
    }
}

void TStorage::MarkRemoved(uint32_t position) {
    if (FRemoved.empty()) FRemoved.assign((static_cast<size_t>(OrderedCount()) + 63) / 64, 0);
    FRemoved[position >> 6] |= uint64_t(1) << (position & 63);
    ++FRemovedCount;
    --FCount;
    FOrdered.store(false, std::memory_order_release);
    Changed();
}

void TStorage::Revive(uint32_t position) {
    FRemoved[position >> 6] &= ~(uint64_t(1) << (position & 63));
    --FRemovedCount;
    ++FCount;
    // A record that comes back is a new record: nothing of the removed one stays.
    for (auto& column : FDoubleColumns) column[position] = 0;
    for (auto& column : FStringColumns) column[position] = 0;
    // The facts still count the removed values: conservative now, computed again at the next merge.
    for (int32_t field = 0; field < DoublesCount(); ++field) FColumns->NoteDouble(field, 0.0);
    if (FHasDerivation) FDerivation[position] = 0;
    if (FRemovedCount == 0 && FDelta.Rows() == 0) FOrdered.store(true, std::memory_order_release);
}

TRecordRef TStorage::AddDeltaRecord(const int32_t* items, bool& isNew) {
    const uint32_t row = FDelta.FindOrAdd(items, isNew);
    if (isNew) {
        ++FCount;
        FOrdered.store(false, std::memory_order_release);
    }
    return row | kDeltaRecord;
}

TRecordRef TStorage::FindOrAddRecord(const int32_t* items, bool& isNew) {
    const uint32_t position = OrderedCount() == 0 ? kNoNode : FindOrdered(items);
    if (position == kNoNode) return AddDeltaRecord(items, isNew);
    isNew = IsRemoved(position);
    if (isNew) Revive(position);
    return position;
}

double& TStorage::DoubleCell(TRecordRef record, int32_t field) {
    if (record & kDeltaRecord) return FDelta.Doubles(record & ~kDeltaRecord)[field];
    return FDoubleColumns[static_cast<size_t>(field)][record];
}

int32_t& TStorage::StringCell(TRecordRef record, int32_t field) {
    if (record & kDeltaRecord) return FDelta.Strings(record & ~kDeltaRecord)[field];
    return FStringColumns[static_cast<size_t>(field)][record];
}

void TStorage::WriteRecord(TRecordRef record, std::span<const TStorageDouble> doubles,
                           std::span<const TStorageString> strings, bool add, bool isNew, TStorageValue* oldValue) {
    if (oldValue != nullptr) GetValue(record, *oldValue);
    for (const TStorageDouble& entry : doubles) {
        double& cell = DoubleCell(record, entry.Index);
        if (add) {
            AddToDouble(entry.Value, cell);
        } else {
            WriteDouble(FDoubles[static_cast<size_t>(entry.Index)].ValueCalc, entry.Value, isNew, cell);
        }
        if (!(record & kDeltaRecord)) FColumns->NoteDouble(entry.Index, cell);
    }
    for (const TStorageString& entry : strings) {
        if (IsNoValue(entry.Value)) continue;
        TStringPool& pool = FStringPools[static_cast<size_t>(entry.Index)];
        int32_t& cell = StringCell(record, entry.Index);
        const TValueCalc kind = FStrings[static_cast<size_t>(entry.Index)].ValueCalc;
        if (!add && kind == TValueCalc::vcSet) {
            cell = pool.Intern(entry.Value);
            continue;
        }
        TString text = pool.Text(cell);
        if (add) {
            AddToString(entry.Value, text);
        } else {
            WriteString(kind, entry.Value, isNew, text);
        }
        cell = pool.Intern(text);
    }
}

TRecordRef TStorage::SetRecord(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                               std::span<const TStorageString> strings, bool add, bool& isNew,
                               TStorageValue* oldValue) {
    isNew = false;
    if (FDimensions.empty()) return kNoRecord;
    const TRecordRef record = FindOrAddRecord(items.data(), isNew);
    WriteRecord(record, doubles, strings, add, isNew, oldValue);
    return record;
}

TRecordRef TStorage::SetRecordCache(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                                    std::span<const TStorageString> strings, TRecordCache& cache, bool add, bool& isNew,
                                    TStorageValue* oldValue) {
    isNew = false;
    if (FDimensions.empty()) return kNoRecord;
    const int32_t last = LastLevel();
    if (!cache.Serves(this, FVersion) || cache.Size() != DimensionsCount()) cache.Bind(this, FVersion, last + 1);
    // Down the ordered records as far as the items lead; kNoNode once a level has no node of its
    // item, and then the record can only be in the delta.
    uint32_t begin = 0, end = OrderedCount() == 0 ? 0 : LevelSize(0), node = end == 0 ? kNoNode : 0;
    for (int32_t level = 0; level < last; ++level) {
        const int32_t item = items[static_cast<size_t>(level)];
        if (!cache.Check(level, item, node)) {
            node = end == 0 ? kNoNode : FindNode(level, begin, end, item);
            cache.Add(level, item, node);
        }
        if (node == kNoNode) {
            begin = end = 0;
        } else {
            begin = ChildBegin(level, node);
            end = ChildEnd(level, node);
        }
    }
    const int32_t item = items[static_cast<size_t>(last)];
    TRecordRef record = kNoRecord;
    if (cache.Check(last, item, record)) {
        isNew = false;
    } else {
        const uint32_t position = end == 0 ? kNoNode : FindNode(last, begin, end, item);
        if (position == kNoNode) {
            record = AddDeltaRecord(items.data(), isNew);
        } else {
            record = position;
            isNew = IsRemoved(position);
            if (isNew) Revive(position);
        }
        cache.Add(last, item, record);
    }
    WriteRecord(record, doubles, strings, add, isNew, oldValue);
    return record;
}

void TStorage::Prefetch(std::span<const int32_t> items) const { FDelta.Prefetch(items.data()); }

void TStorage::SetDoubleValue(TRecordRef record, int32_t field, double value) {
    DoubleCell(record, field) = value;
    if (!(record & kDeltaRecord)) FColumns->NoteDouble(field, value);
}

void TStorage::SetStringValue(TRecordRef record, int32_t field, TStringView value) {
    StringCell(record, field) = FStringPools[static_cast<size_t>(field)].Intern(value);
}

void TStorage::SetDerivationCount(TRecordRef record, int64_t count) {
    if (record & kDeltaRecord) {
        FDelta.DerivationCount(record & ~kDeltaRecord) = count;
    } else {
        FDerivation[record] = count;
    }
}

bool TStorage::DeleteRecord(std::span<const int32_t> items) {
    if (FDimensions.empty()) return false;
    const uint32_t position = OrderedCount() == 0 ? kNoNode : FindOrdered(items.data());
    if (position != kNoNode && !IsRemoved(position)) {
        MarkRemoved(position);
        return true;
    }
    if (!FDelta.Remove(items.data())) return false;
    --FCount;
    Changed();
    return true;
}

bool TStorage::AppendRecord(std::span<const int32_t> items, std::span<const double> doubles,
                            std::span<const TString> strings, int64_t derivationCount) {
    if (FDimensions.empty() || !Ordered() || FDelta.Rows() != 0 || FRemovedCount != 0) return false;
    const size_t levels = FDimensions.size();
    const uint32_t ordered = OrderedCount();
    if (ordered >= kDeltaRecord - 1) return false;
    // The last record's path is the last node of every level; the new record branches off it at
    // the first level whose item differs, and must lie above it there.
    size_t first = 0;
    if (ordered > 0) {
        while (first < levels && items[first] == FLevels[first].Items.back()) ++first;
        if (first == levels || items[first] < FLevels[first].Items.back()) return false;
    }
    for (size_t level = first; level < levels; ++level) {
        // A new upper node's first child is where its level's end mark pointed: the mark stays as
        // its entry, and a new mark follows.
        if (level + 1 < levels) FLevels[level].Begin.push_back(0);
        FLevels[level].Items.push_back(items[level]);
    }
    for (size_t level = first == 0 ? 0 : first - 1; level + 1 < levels; ++level)
        FLevels[level].Begin.back() = static_cast<uint32_t>(FLevels[level + 1].Items.size());
    for (size_t field = 0; field < FDoubleColumns.size(); ++field) FDoubleColumns[field].push_back(doubles[field]);
    for (size_t field = 0; field < FStringColumns.size(); ++field)
        FStringColumns[field].push_back(FStringPools[field].Intern(strings[field]));
    if (FHasDerivation) FDerivation.push_back(derivationCount);
    // Marks of removed records that came back are sized for fewer records.
    if (!FRemoved.empty()) FRemoved.clear();
    ++FCount;
    // Only a load appends, after a clear, and builds the columns once at its end.
    FColumnsKept = false;
    Changed();
    return true;
}

// ---- Reading records ---------------------------------------------------------------------------

TRecordRef TStorage::GetRecord(std::span<const int32_t> items) const {
    if (FDimensions.empty()) return kNoRecord;
    // A lookup between writes leaves the delta where it is: ordering a large storage for every
    // lookup would make each of them as dear as a walk. The lock only keeps it apart from a reader
    // that orders the records meanwhile.
    std::unique_lock<std::mutex> lock(FOrderMutex, std::defer_lock);
    if (!Ordered()) lock.lock();
    const uint32_t position = OrderedCount() == 0 ? kNoNode : FindOrdered(items.data());
    if (position != kNoNode && !IsRemoved(position)) return position;
    const uint32_t row = FDelta.Find(items.data());
    return row == TStorageDelta::kNone ? kNoRecord : row | kDeltaRecord;
}

double TStorage::DeltaDoubleValue(TRecordRef record, int32_t field) const {
    return FDelta.Doubles(record & ~kDeltaRecord)[field];
}

int32_t TStorage::StringId(TRecordRef record, int32_t field) const {
    if (record & kDeltaRecord) return FDelta.Strings(record & ~kDeltaRecord)[field];
    return FStringColumns[static_cast<size_t>(field)][record];
}

int64_t TStorage::DerivationCount(TRecordRef record) const {
    if (!FHasDerivation) return 0;
    if (record & kDeltaRecord) return FDelta.DerivationCount(record & ~kDeltaRecord);
    return FDerivation[record];
}

void TStorage::GetValue(TRecordRef record, TStorageValue& value) const {
    value.Doubles.resize(FDoubles.size());
    for (int32_t field = 0; field < DoublesCount(); ++field)
        value.Doubles[static_cast<size_t>(field)] = DoubleValue(record, field);
    value.Strings.resize(FStrings.size());
    for (int32_t field = 0; field < StringsCount(); ++field)
        value.Strings[static_cast<size_t>(field)] = StringValue(record, field);
    value.DerivationCount = DerivationCount(record);
}

void TStorage::WrittenValue(TRecordRef record, std::span<const TStorageDouble> doubles,
                            std::span<const TStorageString> strings, bool add, TStorageValue& value) const {
    const bool isNew = record == kNoRecord;
    if (isNew) {
        value.Doubles.assign(FDoubles.size(), 0);
        value.Strings.resize(FStrings.size());
        for (TString& text : value.Strings) text.clear();
        value.DerivationCount = 0;
    } else {
        GetValue(record, value);
    }
    for (const TStorageDouble& entry : doubles) {
        double& cell = value.Doubles[static_cast<size_t>(entry.Index)];
        if (add)
            AddToDouble(entry.Value, cell);
        else
            WriteDouble(FDoubles[static_cast<size_t>(entry.Index)].ValueCalc, entry.Value, isNew, cell);
    }
    for (const TStorageString& entry : strings) {
        if (IsNoValue(entry.Value)) continue;
        TString& cell = value.Strings[static_cast<size_t>(entry.Index)];
        if (add)
            AddToString(entry.Value, cell);
        else
            WriteString(FStrings[static_cast<size_t>(entry.Index)].ValueCalc, entry.Value, isNew, cell);
    }
}

bool TStorage::IsEmpty(TRecordRef record) const {
    for (int32_t field = 0; field < DoublesCount(); ++field)
        if (DoubleValue(record, field) != 0) return false;
    for (int32_t field = 0; field < StringsCount(); ++field)
        if (StringId(record, field) != 0) return false;
    return true;
}

// ---- The ordered records -----------------------------------------------------------------------

void TStorage::Order(bool parallel) const {
    if (Ordered()) return;
    std::lock_guard<std::mutex> lock(FOrderMutex);
    if (FOrdered.load(std::memory_order_relaxed)) return;
    Rebuild(parallel);
    FOrdered.store(true, std::memory_order_release);
}

void TStorage::Rebuild(bool parallel) const {
    const size_t levels = FDimensions.size();
    const TSortedDelta delta(FDelta, levels, parallel);
    const uint32_t ordered = OrderedCount();
    const size_t total = static_cast<size_t>(FCount);
    std::vector<int32_t> items(levels), previous(levels);
    bool hasPrevious = false;

    // Records that all come after the ordered ones, with none removed, are appended to the arrays
    // as they stand; otherwise both are merged into new ones.
    bool append = FRemovedCount == 0;
    if (append && ordered > 0 && delta.Count() > 0) {
        for (size_t level = 0; level < levels; ++level) previous[level] = FLevels[level].Items.back();
        delta.Items(0, items.data());
        append = ItemsLess(previous.data(), items.data(), levels);
    }
    // The code columns, current for the records held, are kept when few records come in: the
    // dictionaries take the new items first; appended records get their codes as they are emitted,
    // and a merge notes where each record of the new order came from and writes the codes after.
    const bool keep = FColumnsKept && levels > 0 && ordered > 0 && delta.Count() <= ordered / kKeptColumnsShare;
    FColumnsKept = false;
    std::vector<int32_t> newItems;
    std::vector<TDoubleFacts> newFacts;
    TLargeVector<uint32_t> sources;
    if (keep) {
        std::vector<std::vector<int32_t>> added(levels);
        for (auto& level : added) level.reserve(delta.Count());
        if (!append) newItems.reserve(delta.Count() * levels);
        newFacts.resize(FDoubles.size());
        for (size_t index = 0; index < delta.Count(); ++index) {
            delta.Items(index, items.data());
            for (size_t level = 0; level < levels; ++level) added[level].push_back(items[level]);
            if (!append) newItems.insert(newItems.end(), items.begin(), items.end());
            const double* values = FDelta.Doubles(delta.Row(index));
            for (size_t field = 0; field < newFacts.size(); ++field) newFacts[field].Note(values[field]);
        }
        for (auto& level : added) {
            std::sort(level.begin(), level.end());
            level.erase(std::unique(level.begin(), level.end()), level.end());
        }
        FColumns->AddItems(added);
        if (append) {
            FColumns->Append(static_cast<uint32_t>(total));
        } else {
            sources.reserve(total);
        }
    }

    std::vector<TLevel> target;
    std::vector<TLargeVector<double>> doubles;
    std::vector<TLargeVector<int32_t>> strings;
    TLargeVector<int64_t> derivation;
    if (append) {
        target.swap(FLevels);
        doubles.swap(FDoubleColumns);
        strings.swap(FStringColumns);
        derivation.swap(FDerivation);
        for (size_t level = 0; level + 1 < levels; ++level) target[level].Begin.pop_back();
        hasPrevious = ordered > 0;
    } else {
        target.resize(levels);
        doubles.resize(FDoubleColumns.size());
        strings.resize(FStringColumns.size());
    }
    // Room for the records: no level has more nodes than records, nor more than it had plus the
    // new records. Arrays that are appended to get an eighth more than they need, so that a run of
    // small appends does not copy them each time. An ordering in parts counts the nodes of each
    // level first, so that it takes the pages of exactly the room it fills, in parts.
    const size_t parts = parallel && append ? OrderParts(delta.Count()) : 1;
    std::vector<size_t> bounds(levels);
    for (size_t level = 0; level < levels; ++level) {
        const size_t before = append ? target[level].Items.size() : FLevels[level].Items.size();
        bounds[level] = parts > 1 ? before : std::min(total, before + delta.Count());
    }
    if (parts > 1) {
        bool counted = hasPrevious;
        for (size_t index = 0; index < delta.Count(); ++index) {
            delta.Items(index, items.data());
            size_t first = 0;
            if (counted)
                while (first < levels && previous[first] == items[first]) ++first;
            for (size_t level = first; level < levels; ++level) {
                ++bounds[level];
                previous[level] = items[level];
            }
            counted = true;
        }
        // The counting walked from the last ordered record as the emitting will.
        for (size_t level = 0; level < levels && hasPrevious; ++level) previous[level] = target[level].Items.back();
    }
    const auto reserve = [append, parts](auto& values, size_t needed) {
        if (parts > 1) return ReserveInParts(values, needed, parts);
        if (values.capacity() >= needed) return;
        values.reserve(append && !values.empty() ? needed + needed / 8 : needed);
    };
    for (size_t level = 0; level < levels; ++level) {
        reserve(target[level].Items, bounds[level]);
        if (level + 1 < levels) reserve(target[level].Begin, bounds[level] + 1);
    }
    for (auto& column : doubles) reserve(column, total);
    for (auto& column : strings) reserve(column, total);
    if (FHasDerivation) reserve(derivation, total);

    const auto emit = [&](const int32_t* key) {
        size_t first = 0;
        if (hasPrevious)
            while (first < levels && previous[first] == key[first]) ++first;
        for (size_t level = first; level < levels; ++level) {
            if (level + 1 < levels)
                target[level].Begin.push_back(static_cast<uint32_t>(target[level + 1].Items.size()));
            target[level].Items.push_back(key[level]);
            previous[level] = key[level];
        }
        hasPrevious = true;
    };
    const auto emitDelta = [&](size_t index) {
        // The rows come in key order, which is random in the delta: their values are fetched
        // ahead, so that the misses of several rows overlap.
        if (index + kGatherAhead < delta.Count()) __builtin_prefetch(FDelta.Doubles(delta.Row(index + kGatherAhead)));
        delta.Items(index, items.data());
        emit(items.data());
        if (keep && append) FColumns->SetCodes(ordered + static_cast<uint32_t>(index), items.data());
        if (keep && !append) sources.push_back(TRecordColumns::kNewRecord | static_cast<uint32_t>(index));
        const uint32_t row = delta.Row(index);
        const double* rowDoubles = FDelta.Doubles(row);
        for (size_t field = 0; field < doubles.size(); ++field) doubles[field].push_back(rowDoubles[field]);
        const int32_t* rowStrings = FDelta.Strings(row);
        for (size_t field = 0; field < strings.size(); ++field) strings[field].push_back(rowStrings[field]);
        if (FHasDerivation) derivation.push_back(FDelta.DerivationCount(row));
    };

    if (parts > 1) {
        // The levels in turn, as each node depends on the one before; then the values, which are
        // the rows' own, gathered in parts.
        for (size_t index = 0; index < delta.Count(); ++index) {
            delta.Items(index, items.data());
            emit(items.data());
            if (keep) FColumns->SetCodes(ordered + static_cast<uint32_t>(index), items.data());
        }
        const size_t base = ordered;
        for (auto& column : doubles) column.resize(base + delta.Count());
        for (auto& column : strings) column.resize(base + delta.Count());
        if (FHasDerivation) derivation.resize(base + delta.Count());
        ForEachPart(parts, [&](size_t part) {
            const auto [first, end] = PartOf(delta.Count(), parts, part);
            for (size_t index = first; index < end; ++index) {
                if (index + kGatherAhead < end) __builtin_prefetch(FDelta.Doubles(delta.Row(index + kGatherAhead)));
                const uint32_t row = delta.Row(index);
                const double* rowDoubles = FDelta.Doubles(row);
                for (size_t field = 0; field < doubles.size(); ++field)
                    doubles[field][base + index] = rowDoubles[field];
                const int32_t* rowStrings = FDelta.Strings(row);
                for (size_t field = 0; field < strings.size(); ++field)
                    strings[field][base + index] = rowStrings[field];
                if (FHasDerivation) derivation[base + index] = FDelta.DerivationCount(row);
            }
        });
    } else if (append) {
        for (size_t index = 0; index < delta.Count(); ++index) emitDelta(index);
    } else {
        // The ordered records one by one with the node of each level on their path.
        std::vector<uint32_t> node(levels, 0);
        std::vector<int32_t> key(levels);
        size_t next = 0;
        for (uint32_t position = 0; position < ordered; ++position) {
            node[levels - 1] = position;
            for (size_t level = levels - 1; level-- > 0;)
                while (FLevels[level].Begin[node[level] + 1] <= node[level + 1]) ++node[level];
            if (IsRemoved(position)) continue;
            for (size_t level = 0; level < levels; ++level) key[level] = FLevels[level].Items[node[level]];
            for (; next < delta.Count(); ++next) {
                delta.Items(next, items.data());
                if (!ItemsLess(items.data(), key.data(), levels)) break;
                emitDelta(next);
            }
            emit(key.data());
            if (keep) sources.push_back(position);
            for (size_t field = 0; field < doubles.size(); ++field)
                doubles[field].push_back(FDoubleColumns[field][position]);
            for (size_t field = 0; field < strings.size(); ++field)
                strings[field].push_back(FStringColumns[field][position]);
            if (FHasDerivation) derivation.push_back(FDerivation[position]);
        }
        for (; next < delta.Count(); ++next) emitDelta(next);
    }
    for (size_t level = 0; level + 1 < levels; ++level)
        target[level].Begin.push_back(static_cast<uint32_t>(target[level + 1].Items.size()));
    for (TLevel& level : target) {
        Fit(level.Items);
        Fit(level.Begin);
    }

    FLevels.swap(target);
    FDoubleColumns.swap(doubles);
    FStringColumns.swap(strings);
    FDerivation.swap(derivation);
    const bool removals = FRemovedCount != 0;
    FRemoved.clear();
    FRemoved.shrink_to_fit();
    FRemovedCount = 0;
    FDelta.Reset(static_cast<int32_t>(levels), DoublesCount(), StringsCount(), FHasDerivation);
    ++FVersion;
    if (keep) {
        if (!append) FColumns->Merge(sources, newItems, removals, parallel);
        FColumns->NoteFacts(*this, newFacts, removals, parallel);
        FColumns->SetVersion(FVersion);
        FColumnsKept = true;
        FColumnsVersion.store(FVersion, std::memory_order_release);
    }
}

const TRecordColumns& TStorage::Columns(bool parallel) const {
    Order(parallel);
    // Ordered, the version stands still until the next write, which waits for the readers.
    if (FColumnsVersion.load(std::memory_order_acquire) == FVersion) return *FColumns;
    std::lock_guard<std::mutex> lock(FOrderMutex);
    if (FColumnsVersion.load(std::memory_order_relaxed) != FVersion) {
        if (FColumnsKept) {
            FColumns->SetVersion(FVersion);
        } else {
            FColumns->Build(*this, parallel);
            FColumnsKept = true;
        }
        FColumnsVersion.store(FVersion, std::memory_order_release);
    }
    return *FColumns;
}

int64_t TStorage::Clean() {
    return DeleteRecords([](int32_t, int32_t) { return true; },
                         [this](const int32_t*, uint32_t position) { return IsEmpty(position); });
}

std::vector<int32_t> TStorage::GetItems(int32_t level) const {
    std::vector<int32_t> items;
    WalkNodes(
        level, [](int32_t, int32_t) { return true; },
        [&](const int32_t* path, uint32_t) { items.push_back(path[level]); });
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

}  // namespace molvex
