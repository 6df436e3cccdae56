/*
 * Consolidates the records of a source storage into one result record per distinct combination of
 * result items, kept ascending by those items. BuildFromSelect first turns the select list into
 * result levels and value fields and writes each select's place back into it. ConsolidateRecords
 * then reads the source by a compiled scan or by a walk, which may be split over threads, while
 * ConsolidateItems collects only the item combinations. Walked records pile up in TPart tables,
 * and Gather sorts these into the flat arrays that GetRecord searches. LoadRows comes last: it
 * lays a row order over the finished records and runs the visual calculations along it.
 */
#include "storage/ConsolidationStorage.h"

#include <algorithm>
#include <numeric>

#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"
#include "storage/ConsolidationScan.h"
#include "storage/ConsolidationSort.h"
#include "storage/ConsolidationVisual.h"
#include "storage/RecordColumns.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

namespace {

// Marks an empty slot in both lookup tables of a part, and a part that has no last record yet.
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// The most combinations a part indexes directly: 4 MB of slots.
constexpr size_t kDirectEntries = size_t(1) << 20;

// Lexicographic, with the first level weighing most. Gather's packed keys sort in this same order,
// and GetRecord's binary search depends on it, so the three must change together.
bool KeysLess(const int32_t* a, const int32_t* b, size_t levels) {
    for (size_t level = 0; level < levels; ++level)
        if (a[level] != b[level]) return a[level] < b[level];
    return false;
}

// The result lies in 0 to count - 1 for negative items too, where % alone would give a negative
// number that matches no part: -1 with 4 parts gives ((-1) + 4) % 4 = 3. The count must be above
// 0.
int32_t Modulo(int32_t number, int32_t count) { return ((number % count) + count) % count; }

}  // namespace

// The records one walk (a part of a parallel fill, or the whole sequential one) makes: their result
// items, found by an open-addressing hash, and their aggregated values, all in arrays in the order
// the records were made.
class TConsolidationStorage::TPart {
public:
    // The four numbers are widths per record: every record owns that many consecutive entries in
    // Keys, Cells, Texts and Counters, so entry f of record r is at r * width + f.
    TPart(size_t levels, size_t doubles, size_t strings, size_t counters)
        : FLevels(levels), FDoubles(doubles), FStrings(strings), FCounters(counters) {}

    uint32_t Count() const { return FCount; }
    // The pointer goes into Keys and is valid only until the next Add, which may move the array.
    const int32_t* Key(uint32_t record) const { return Keys.data() + record * FLevels; }

    // A table indexed by the result items themselves instead of the hash, for results whose
    // items, 0 up to the given bounds (exclusive) per level, span at most kDirectEntries
    // combinations: many groups are then found without a probe through scattered slots. Keys
    // outside the bounds (the default and conversion-error items) still go to the hash, always the
    // same key the same way.
    void UseDirect(const std::vector<uint32_t>& bounds) {
        // Has to run before the first FindOrAdd: the direct table starts out empty, so a record
        // made earlier would not be found in it and its key would get a second record. Returning
        // early leaves FDirect empty, and then every key goes to the hash.
        size_t entries = 1;
        for (const uint32_t bound : bounds) {
            // Dividing instead of multiplying keeps the product from overflowing. Bounds of 1000
            // and 1000 pass, as 1000 is not above 1048576 / 1000 = 1048, and take 1000000 slots;
            // bounds of 1000 and 2000 stop at the second level, as 1000 is above 1048576 / 2000 =
            // 524. A bound of 0 means the level's size is unknown.
            if (bound == 0 || entries > kDirectEntries / bound) return;
            entries *= bound;
        }
        FBounds = bounds;
        FDirect.assign(entries, kNoSlot);
    }

    // The record of the result items, made (with empty values) when it is new. Consecutive source
    // records mostly share their result record, so the last one is tried first.
    uint32_t FindOrAdd(const int32_t* key) {
        if (FLast != kNoSlot && SameKey(key, Key(FLast))) return FLast;
        size_t index = 0;
        if (DirectIndex(key, index)) {
            // The reference stays valid across Add, which grows the record arrays but leaves
            // FDirect alone.
            uint32_t& record = FDirect[index];
            if (record == kNoSlot) record = Add(key);
            return FLast = record;
        }
        // Keeps the hash at most half full, so the probe below always meets an empty slot and
        // ends. It also creates the table on first use, since 0 >= 0 holds while FSlots is empty;
        // without that the mask would be taken from a size of 0.
        if (static_cast<size_t>(FHashed) * 2 >= FSlots.size()) Grow();
        const size_t mask = FSlots.size() - 1;
        // Linear probing. The mask replaces a modulo because the table size is a power of two: it
        // starts at 64 and only doubles.
        for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
            const uint32_t record = FSlots[slot];
            if (record == kNoSlot) {
                FSlots[slot] = FLast = Add(key);
                ++FHashed;
                return FLast;
            }
            if (SameKey(key, Key(record))) return FLast = record;
        }
    }

    // Parallel arrays, record after record, which the fill writes to directly and Gather empties.
    std::vector<int32_t> Keys;
    std::vector<TAggregateDouble> Cells;
    TStringList Texts;
    std::vector<std::vector<int32_t>> Counters;

private:
    // A plain loop: std::equal of a length known only at run time becomes a call to memcmp,
    // twice per source record.
    bool SameKey(const int32_t* a, const int32_t* b) const {
        // Compares exactly FLevels items; both pointers must reach that far.
        for (size_t level = 0; level < FLevels; ++level)
            if (a[level] != b[level]) return false;
        return true;
    }
    // Reads the key as a number with one digit per level, the bound being the base of its digit:
    // with bounds 10 and 20 the key (3, 7) gives 3 * 20 + 7 = 67. The caller passes index as 0,
    // and after a false result its value means nothing.
    bool DirectIndex(const int32_t* key, size_t& index) const {
        if (FDirect.empty()) return false;
        for (size_t level = 0; level < FLevels; ++level) {
            // The unsigned cast turns a negative item into a very large number, so the one
            // comparison with the bound rejects both ends of the range.
            const auto item = static_cast<uint32_t>(key[level]);
            if (item >= FBounds[level]) return false;
            index = index * FBounds[level] + item;
        }
        return true;
    }
    uint64_t Hash(const int32_t* key) const {
        uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (size_t level = 0; level < FLevels; ++level) {
            hash = (hash ^ static_cast<uint32_t>(key[level])) * 0xFF51AFD7ED558CCDull;
            // A multiplication carries only upwards, so the high half is folded down to let the
            // low bits, which the slot mask keeps, depend on the whole item.
            hash ^= hash >> 32;
        }
        return hash;
    }
    // Extends all four arrays by one record, so that they stay in step, and returns its number.
    // Pointers taken from them earlier are no longer valid, and key itself must not point into
    // Keys, which the insert may move.
    uint32_t Add(const int32_t* key) {
        Keys.insert(Keys.end(), key, key + FLevels);
        Cells.resize(Cells.size() + FDoubles);
        Texts.resize(Texts.size() + FStrings);
        Counters.resize(Counters.size() + FCounters);
        return FCount++;
    }
    void Grow() {
        std::vector<uint32_t> slots(std::max<size_t>(64, FSlots.size() * 2), kNoSlot);
        const size_t mask = slots.size() - 1;
        for (uint32_t record = 0; record < FCount; ++record) {
            size_t index = 0;
            // Records with a direct slot were never in the hash; entering them would fill it
            // beyond what FHashed counts.
            if (DirectIndex(Key(record), index)) continue;
            // The records have distinct keys, so the first free slot will do and no keys need
            // comparing.
            size_t slot = Hash(Key(record)) & mask;
            while (slots[slot] != kNoSlot) slot = (slot + 1) & mask;
            slots[slot] = record;
        }
        FSlots.swap(slots);
    }

    size_t FLevels;
    size_t FDoubles;
    size_t FStrings;
    size_t FCounters;
    uint32_t FCount = 0;
    // Records held in the hash only; those with a direct slot count in FCount but not here.
    uint32_t FHashed = 0;
    uint32_t FLast = kNoSlot;
    // Record numbers by hash, either no slots at all or a power of two of them.
    std::vector<uint32_t> FSlots;
    std::vector<uint32_t> FBounds;
    std::vector<uint32_t> FDirect;
};

namespace {

// Whether an item of the partition level belongs to a part: its result item on the first result
// level, modulo the number of parts.
struct TPartition {
    // With -1 no level of the walk matches, so the partition is never asked and the walk takes
    // every item.
    int32_t Level = -1;
    const TItemConversion* Conversion = nullptr;
    int32_t Index = 0;
    int32_t Count = 1;

    // Divides by the converted item, not the source item, so all source items shown as one result
    // item land in the same part. The first item of a result key therefore fixes its part, no key
    // arises in two parts, and Gather has nothing to merge. With 4 parts, result items 3 and 7
    // both belong to part 3.
    bool Admits(int32_t item) const {
        const int32_t result = Conversion != nullptr ? Conversion->Convert(item) : item;
        return Modulo(result, Count) == Index;
    }
};

}  // namespace

// ---- Structure ---------------------------------------------------------------------------------

void TConsolidationStorage::BuildFromSelect(TStorageSelect& selects) {
    // The select list is kept by pointer and read again by IsEmptyRow and LoadRows, so it has to
    // outlive their use. It is also written to: NewActive marks the one select that fills a level
    // or field, and NewStorageIndex tells every select where to read it.
    FSelects = &selects;
    FLevels.clear();
    FDoubles.clear();
    FStrings.clear();
    // One more than the deepest source level a dimension select reads, or 0 without such selects.
    const int32_t sourceLevels = [&] {
        int32_t levels = 0;
        for (const TSelect& select : selects.List())
            if (select.Kind == TSelectKind::skDimension) levels = std::max(levels, select.StorageIndex + 1);
        return levels;
    }();
    const auto levelOf = [&](int32_t dimension) {
        const auto place = std::find(FLevels.begin(), FLevels.end(), dimension);
        return place == FLevels.end() ? -1 : static_cast<int32_t>(place - FLevels.begin());
    };
    // Result levels follow the source levels; a source level gives one result level per distinct
    // dimension its selects show, its own dimension first.
    for (int32_t level = 0; level < sourceLevels; ++level) {
        if (!selects.HasDimension(level)) continue;
        const TSelect* own = selects.FindNoConversionDimension(level);
        if (own != nullptr) {
            TSelect& select = selects.List()[static_cast<size_t>(own->Index)];
            FLevels.push_back(select.Dimension);
            select.NewActive = true;
            select.NewStorageIndex = LevelsCount() - 1;
        }
        // The first select to show a dimension creates its level and becomes active. Later ones of
        // the same dimension get the same index but stay inactive, so the level is filled once.
        for (TSelect& select : selects.List()) {
            if (select.Kind != TSelectKind::skDimension || select.StorageIndex != level || &select == own) continue;
            select.NewStorageIndex = levelOf(select.Dimension);
            select.NewActive = select.NewStorageIndex < 0;
            if (select.NewActive) {
                FLevels.push_back(select.Dimension);
                select.NewStorageIndex = LevelsCount() - 1;
            }
        }
    }
    // Fields: selects of the same source field or counted dimension and kind share one, unless
    // one of them is grouped (its records differ).
    const auto addField = [](TFieldArray& fields, TSelect& select) {
        if (!select.IsGroup) {
            for (size_t field = 0; field < fields.size(); ++field) {
                if (fields[field].IsGroup || fields[field].ValueCalc != select.ValueCalc ||
                    !StrSame(fields[field].Name, select.Name))
                    continue;
                select.NewActive = false;
                select.NewStorageIndex = static_cast<int32_t>(field);
                return;
            }
        }
        fields.push_back({select.Name, select.ValueCalc, select.IsGroup});
        select.NewActive = true;
        select.NewStorageIndex = static_cast<int32_t>(fields.size()) - 1;
    };
    for (TSelect& select : selects.List()) {
        if (select.Kind == TSelectKind::skDimension) continue;
        // A calculated select has no stored field. The index -1 makes SelectDouble and
        // SelectString answer 0 and an empty text for it.
        if (select.IsCalculated()) {
            select.NewActive = false;
            select.NewStorageIndex = -1;
            continue;
        }
        addField(select.Kind == TSelectKind::skDouble ? FDoubles : FStrings, select);
        for (TSelectGroup& group : select.Groups) group.Prepare();
    }
    // Without dimension selects the key still has one level, which the fill leaves at
    // kDefaultItem, so all accepted source records meet in a single result record.
    if (FLevels.empty()) FLevels.push_back(kDefaultDimension);
    // Only fields that count items need a list of items per record, so they get slots of their
    // own. If the first and third of three number fields count items, the slots are 0, -1 and 1
    // and FCounterCount is 2.
    FCounterSlots.assign(FDoubles.size(), -1);
    FCounterCount = 0;
    for (size_t field = 0; field < FDoubles.size(); ++field)
        if (FDoubles[field].ValueCalc == TValueCalc::vcCountItems) FCounterSlots[field] = FCounterCount++;
}

// ---- Filling -----------------------------------------------------------------------------------

int32_t TConsolidationStorage::ParallelParts(const TConsolidationPlan& plan, int32_t& level,
                                             const TItemConversion*& conversion) const {
    // Returns the number of parts, or 0 for a sequential walk. The two output arguments may
    // already be set when 0 comes back, so they mean something only with a result above 0.
    const TStorage& source = *plan.Storage;
    if (!plan.Parallel || plan.Threads <= 1 || source.Count() < plan.ParallelRecords) return 0;
    // The select that owns the first result level: its source level is where the parts divide.
    const TSelect* first = nullptr;
    for (const TSelect& select : FSelects->List())
        if (select.Kind == TSelectKind::skDimension && select.NewActive && select.NewStorageIndex == 0) first = &select;
    if (first == nullptr) return 0;
    level = first->StorageIndex;
    conversion = first->Conversion;
    // Stays -1 when the plan gives no size for the dimension, and the source is then measured
    // instead.
    int32_t items = -1;
    int32_t lastItem = -1;
    for (const TDimensionSize& size : plan.DimensionSizes) {
        if (size.Dimension != first->Dimension) continue;
        items = size.Items;
        lastItem = size.LastItem;
    }
    if (items < 0) {
        // Measured by the items the source level holds, as the select shows them.
        std::vector<int32_t> shown = source.GetItems(level);
        for (int32_t& item : shown) item = first->ConvertItem(item);
        std::sort(shown.begin(), shown.end());
        items = static_cast<int32_t>(std::unique(shown.begin(), shown.end()) - shown.begin());
        lastItem = shown.empty() ? 0 : shown.back();
    }
    // A single item would put all the work into one part.
    if (items <= 1) return 0;
    const int32_t levels = source.DimensionsCount();
    // Each part walks the source itself down to the partition level and is spared only the
    // branches below items it does not admit, so a partition at the bottom would divide next to
    // nothing.
    if (level >= source.LastLevel()) return 0;
    // In a deep source the levels below the partition must leave the parts enough work each:
    // at most 0.8 * levels - 1.
    if (levels >= 9 && level * 5 > levels * 4 - 5) return 0;
    // No more parts than threads, nor than the last item number: 8 threads and a last item of 5
    // give 5 parts.
    return std::max(1, std::min(plan.Threads, lastItem));
}

// Returns false when the plan was stopped, and the records then cover only what was read until
// that point.
bool TConsolidationStorage::ConsolidateRecords(const TConsolidationPlan& plan) {
    TStorageSelect& selects = *plan.Selects;
    BuildFromSelect(selects);
    FParallel = false;
    FParts = 1;
    FPath = TConsolidationPath::cpWalk;
    FRanges = -1;
    const TStorage& source = *plan.Storage;
    const TStorageItemsFilter* filter = plan.ItemsFilter;
    std::vector<TPart> parts;
    // An invalid items filter is not an error: gathering no parts leaves an empty result with its
    // levels and fields in place.
    if (filter != nullptr && !filter->Valid()) {
        Gather(parts);
        return true;
    }
    // Runs on the calling thread before the source is read either way, and so before any parts
    // share it.
    source.Order(plan.Parallel && plan.Threads > 1);

    // The active selects reduced to what reading needs, once for both the scan and the walk.
    TConsolidationColumns columns;
    columns.ResultLevels = FLevels.size();
    columns.DoubleFields = FDoubles.size();
    columns.StringFields = FStrings.size();
    columns.Counters = static_cast<size_t>(FCounterCount);
    for (const TSelect& select : selects.List()) {
        // Inactive selects share the field or level of an active one; taking them too would
        // aggregate the same value into one cell twice.
        if (!select.NewActive) continue;
        if (select.Kind == TSelectKind::skDimension) {
            columns.Levels.push_back({select.NewStorageIndex, select.StorageIndex, select.Conversion});
            continue;
        }
        TConsolidationColumns::TValue value;
        value.Field = select.NewStorageIndex;
        value.Source = select.StorageIndex;
        value.Kind = select.ValueCalc;
        value.Conversion = select.Conversion;
        value.Groups = select.Groups.empty() ? nullptr : &select;
        if (select.Kind == TSelectKind::skDouble) {
            // A field that counts items reads an item of the source level, so for it Source is a
            // level and Column stays unset.
            value.Counter = FCounterSlots[static_cast<size_t>(value.Field)];
            if (value.Counter < 0) value.Column = source.DoubleColumn(value.Source);
            columns.Doubles.push_back(value);
        } else {
            columns.Strings.push_back(value);
        }
    }

    const bool parallel = plan.Parallel && plan.Threads > 1 && source.Count() >= plan.ParallelRecords;
    const bool scan = plan.Method == TConsolidationMethod::cmScan ||
                      (plan.Method == TConsolidationMethod::cmAuto && source.Count() >= kScanRecords);
    if (scan && source.DimensionsCount() > 0) {
        TConsolidationScan scanner;
        // Left to choose, a plan the walk would divide among threads and the scan could only read
        // on one is walked.
        const auto walkDivides = [&] {
            int32_t level = -1;
            const TItemConversion* conversion = nullptr;
            return ParallelParts(plan, level, conversion) > 0;
        };
        if (scanner.Compile(plan, source.Columns(parallel), columns) &&
            (plan.Method == TConsolidationMethod::cmScan || !parallel || scanner.Parallel() || !walkDivides())) {
            TScanResult result;
            // The result is taken over even when the run did not finish. Its keys have to arrive
            // ascending, as Gather leaves them, because GetRecord searches them by halves.
            const bool done = scanner.Run(result);
            FCount = result.Count;
            FKeys.swap(result.Keys);
            FCells.swap(result.Cells);
            FTexts.swap(result.Texts);
            FCounters.swap(result.Counters);
            FRows.clear();
            FPath = result.Path;
            FParts = result.Parts;
            FRanges = result.Ranges;
            FParallel = result.Parts > 1;
            return done;
        }
    }

    const bool fieldsFilter = plan.FieldsFilter != nullptr && plan.FieldsFilter->Count() > 0;
    const bool factors = filter != nullptr && filter->HasFactors();
    const size_t levels = FLevels.size();
    // May run on several threads at once: it writes only to its own part and its own key buffer,
    // and reads everything else.
    const auto fill = [&](TPart& part, const TPartition& partition) {
        std::vector<int32_t> key(levels, kDefaultItem);
        const auto accept = [&](int32_t level, int32_t item) {
            // Asked at the top level only, which keeps the check off the path of each record; once
            // the flag is set, all further top items are refused and the walk runs out. Relaxed
            // order is enough because the flag guards no other data.
            if (level == 0 && plan.Stop != nullptr && plan.Stop->load(std::memory_order_relaxed)) return false;
            if (filter != nullptr && !filter->Admits(level, item)) return false;
            return level != partition.Level || partition.Admits(item);
        };
        source.Walk(accept, [&](const int32_t* items, uint32_t position) {
            // Must come before FindOrAdd, or a rejected record would still create a result record
            // with empty values.
            if (fieldsFilter && !plan.FieldsFilter->Check(items, position)) return;
            for (const TConsolidationColumns::TLevel& column : columns.Levels)
                key[static_cast<size_t>(column.Level)] = column.Conversion != nullptr
                                                             ? column.Conversion->Convert(items[column.Source])
                                                             : items[column.Source];
            const uint32_t record = part.FindOrAdd(key.data());
            double factor = 1;
            if (factors)
                for (const int32_t level : filter->FactorLevels()) factor *= filter->Factor(level, items[level]);
            // Taken after FindOrAdd, which may have moved the array by adding a record.
            TAggregateDouble* cells = part.Cells.data() + record * FDoubles.size();
            for (const TConsolidationColumns::TValue& column : columns.Doubles) {
                const bool admitted = column.Groups == nullptr || column.Groups->AdmitsGroups(items);
                if (column.Counter >= 0) {
                    // A record the select's groups refuse is passed on as item -1. Factors do not
                    // touch counted items, since the loop continues before the scaling.
                    int32_t item = -1;
                    if (admitted)
                        item = column.Conversion != nullptr ? column.Conversion->Convert(items[column.Source])
                                                            : items[column.Source];
                    AggregateCountItems(item,
                                        part.Counters[record * static_cast<size_t>(FCounterCount) +
                                                      static_cast<size_t>(column.Counter)],
                                        cells[column.Field]);
                    continue;
                }
                double value = admitted ? column.Column[position] : NoDoubleValue;
                // The mark for no value is not scaled, so AggregateDouble receives it unchanged.
                if (factor != 1 && !IsNoValue(value)) value *= factor;
                AggregateDouble(column.Kind, value, cells[column.Field]);
            }
            TString* texts = part.Texts.data() + record * FStrings.size();
            for (const TConsolidationColumns::TValue& column : columns.Strings) {
                if (column.Groups != nullptr && !column.Groups->AdmitsGroups(items)) continue;
                AggregateString(column.Kind, source.StringValue(position, column.Source), texts[column.Field]);
            }
        });
    };

    // The result items of each level lie below their dimension's last item number plus one.
    std::vector<uint32_t> bounds(levels, 0);
    for (const TSelect& select : selects.List()) {
        if (select.Kind != TSelectKind::skDimension || !select.NewActive) continue;
        for (const TDimensionSize& size : plan.DimensionSizes)
            if (size.Dimension == select.Dimension && size.LastItem >= 0)
                bounds[static_cast<size_t>(select.NewStorageIndex)] = static_cast<uint32_t>(size.LastItem) + 1;
    }

    TPartition partition;
    const int32_t count = ParallelParts(plan, partition.Level, partition.Conversion);
    if (count == 0) {
        parts.emplace_back(levels, FDoubles.size(), FStrings.size(), static_cast<size_t>(FCounterCount));
        parts.back().UseDirect(bounds);
        // ParallelParts may have set the level before deciding against parts, and a level left
        // here would filter the walk by a partition nobody asked for.
        partition.Level = -1;
        fill(parts.front(), partition);
    } else {
        FParallel = true;
        FParts = count;
        // All parts are made before the threads start, because growing the vector later would move
        // parts in use.
        for (int32_t index = 0; index < count; ++index)
            parts.emplace_back(levels, FDoubles.size(), FStrings.size(), static_cast<size_t>(FCounterCount));
        // Each part makes its own table, on its own thread.
        ForEachPart(static_cast<size_t>(count), [&](size_t index) {
            TPartition own = partition;
            own.Index = static_cast<int32_t>(index);
            own.Count = count;
            parts[index].UseDirect(bounds);
            fill(parts[index], own);
        });
    }
    Gather(parts);
    return plan.Stop == nullptr || !plan.Stop->load();
}

// Collects the combinations that exist without reading values, so number cells and texts stay as
// Add makes them. With find, only combinations whose item of the last dimension is in that set are
// kept. Returns false when stopped.
bool TConsolidationStorage::ConsolidateItems(const TConsolidationPlan& plan, const TItemBits* find) {
    TStorageSelect& selects = *plan.Selects;
    BuildFromSelect(selects);
    FParallel = false;
    FParts = 1;
    const TStorage& source = *plan.Storage;
    const TStorageItemsFilter* filter = plan.ItemsFilter;
    std::vector<TPart> parts;
    parts.emplace_back(FLevels.size(), FDoubles.size(), FStrings.size(), static_cast<size_t>(FCounterCount));
    if ((filter != nullptr && !filter->Valid()) || source.DimensionsCount() == 0) {
        Gather(parts);
        return true;
    }
    // The deepest level that a select shows or a condition narrows: below it nothing changes the
    // combinations.
    int32_t stop = 0;
    // If selects show levels 0 and 1 and a condition narrows level 3, the walk goes down to level
    // 3: a combination counts only if something below it passes the condition. Level 0 is the
    // default and needs no test.
    for (int32_t level = source.LastLevel(); level > 0; --level) {
        if (selects.HasDimension(level) || (filter != nullptr && filter->Active(level))) {
            stop = level;
            break;
        }
    }
    std::vector<const TSelect*> shown;
    std::vector<bool> found;
    for (const TSelect& select : selects.List()) {
        if (select.Kind != TSelectKind::skDimension || !select.NewActive) continue;
        shown.push_back(&select);
        // False for every select when find is null, so the visitor below never reads through a
        // null pointer.
        found.push_back(find != nullptr && select.Dimension == selects.LastDimension());
    }
    std::vector<int32_t> key(FLevels.size(), kDefaultItem);
    source.WalkNodes(
        stop,
        [&](int32_t level, int32_t item) {
            if (level == 0 && plan.Stop != nullptr && plan.Stop->load(std::memory_order_relaxed)) return false;
            return filter == nullptr || filter->Admits(level, item);
        },
        [&](const int32_t* items, uint32_t) {
            for (size_t index = 0; index < shown.size(); ++index) {
                const int32_t item = shown[index]->ConvertItem(items[shown[index]->StorageIndex]);
                // Leaving here with the key half written does no harm, because each visit sets all
                // shown levels again before the key is used.
                if (found[index] && !find->Contains(item)) return;
                key[static_cast<size_t>(shown[index]->NewStorageIndex)] = item;
            }
            parts.front().FindOrAdd(key.data());
        });
    Gather(parts);
    return plan.Stop == nullptr || !plan.Stop->load();
}

// Sorts the records of all parts by key and moves them into the result arrays, after which the
// parts are used up. No parts, or empty ones, give a result without records.
void TConsolidationStorage::Gather(std::vector<TPart>& parts) {
    const size_t levels = FLevels.size();
    struct TEntry {
        uint64_t Key;
        uint32_t Part;
        uint32_t Record;
    };
    std::vector<TEntry> entries;
    for (uint32_t part = 0; part < parts.size(); ++part)
        for (uint32_t record = 0; record < parts[part].Count(); ++record) entries.push_back({0, part, record});
    // By the result items: packed into one number when their ranges fit 64 bits together.
    std::vector<int64_t> low(levels, INT32_MAX);
    std::vector<int64_t> high(levels, INT32_MIN);
    for (const TEntry& entry : entries) {
        const int32_t* key = parts[entry.Part].Key(entry.Record);
        for (size_t level = 0; level < levels; ++level) {
            low[level] = std::min<int64_t>(low[level], key[level]);
            high[level] = std::max<int64_t>(high[level], key[level]);
        }
    }
    std::vector<int> widths(levels, 0);
    int bits = 0;
    // Skipped without entries, when low and high still hold their starting values and their
    // difference is no range.
    for (size_t level = 0; level < levels && !entries.empty(); ++level) {
        const uint64_t range = static_cast<uint64_t>(high[level] - low[level]);
        // The bits needed for an item's offset from the lowest: items -1 to 62 have a range of 63
        // and need 6 bits. __builtin_clzll is undefined for 0, so a level with one item is set
        // apart and takes no bits.
        widths[level] = range == 0 ? 0 : 64 - __builtin_clzll(range);
        bits += widths[level];
    }
    if (bits <= 64) {
        for (TEntry& entry : entries) {
            const int32_t* key = parts[entry.Part].Key(entry.Record);
            uint64_t packed = 0;
            // The first level ends up in the highest bits, so comparing the numbers orders as
            // KeysLess does. With lowest items -1 and 10 and widths 6 and 3, the key (4, 12) packs
            // to 5 << 3 | 2 = 42.
            for (size_t level = 0; level < levels; ++level) {
                packed = widths[level] == 64 ? 0 : packed << widths[level];
                packed |= static_cast<uint64_t>(key[level] - low[level]);
            }
            entry.Key = packed;
        }
        // std::sort does not keep equal entries in order, but keys are distinct across the parts,
        // so the outcome does not depend on how the work was divided.
        std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
    } else {
        std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
            return KeysLess(parts[a.Part].Key(a.Record), parts[b.Part].Key(b.Record), levels);
        });
    }

    const size_t doubles = FDoubles.size();
    const size_t strings = FStrings.size();
    const size_t counters = static_cast<size_t>(FCounterCount);
    FCount = static_cast<int64_t>(entries.size());
    FKeys.resize(entries.size() * levels);
    FCells.resize(entries.size() * doubles);
    FTexts.resize(entries.size() * strings);
    FCounters.resize(entries.size() * counters);
    for (size_t index = 0; index < entries.size(); ++index) {
        TPart& part = parts[entries[index].Part];
        const size_t record = entries[index].Record;
        std::copy_n(part.Key(static_cast<uint32_t>(record)), levels,
                    FKeys.begin() + static_cast<ptrdiff_t>(index * levels));
        std::copy_n(part.Cells.begin() + static_cast<ptrdiff_t>(record * doubles), doubles,
                    FCells.begin() + static_cast<ptrdiff_t>(index * doubles));
        for (size_t field = 0; field < strings; ++field)
            FTexts[index * strings + field] = std::move(part.Texts[record * strings + field]);
        for (size_t counter = 0; counter < counters; ++counter)
            FCounters[index * counters + counter] = std::move(part.Counters[record * counters + counter]);
    }
    // Row numbers of an earlier result would point at the wrong records, so LoadRows has to run
    // again after each fill.
    FRows.clear();
}

// ---- Records -----------------------------------------------------------------------------------

const std::vector<int32_t>& TConsolidationStorage::Counter(uint32_t record, int32_t field) const {
    // Static because a reference is returned; fields that do not count items answer with this
    // empty list.
    static const std::vector<int32_t> kNone;
    const int32_t slot = FCounterSlots[static_cast<size_t>(field)];
    if (slot < 0) return kNone;
    return FCounters[static_cast<size_t>(record) * static_cast<size_t>(FCounterCount) + static_cast<size_t>(slot)];
}

// Binary search over the ascending keys. No items at all stand for the single default item, a
// number of items other than the result's levels finds nothing, and an empty result starts with
// high at -1 and skips the loop.
uint32_t TConsolidationStorage::GetRecord(std::span<const int32_t> items) const {
    const size_t levels = FLevels.size();
    const int32_t defaultKey[] = {kDefaultItem};
    if (items.empty()) items = defaultKey;
    if (items.size() != levels) return kNoRecord;
    int64_t low = 0;
    int64_t high = FCount - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const int32_t* key = Items(static_cast<uint32_t>(middle));
        if (KeysLess(key, items.data(), levels)) {
            low = middle + 1;
        } else if (KeysLess(items.data(), key, levels)) {
            high = middle - 1;
        } else {
            return static_cast<uint32_t>(middle);
        }
    }
    return kNoRecord;
}

// The distinct items of one result level in ascending order; the level is not checked and must
// exist.
std::vector<int32_t> TConsolidationStorage::GetItems(int32_t level) const {
    std::vector<int32_t> items;
    items.reserve(static_cast<size_t>(FCount));
    for (int64_t record = 0; record < FCount; ++record) items.push_back(Items(static_cast<uint32_t>(record))[level]);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

double TConsolidationStorage::SelectDouble(uint32_t record, const TSelect& select) const {
    return select.NewStorageIndex < 0 ? 0.0 : DoubleValue(record, select.NewStorageIndex);
}

const TString& TConsolidationStorage::SelectString(uint32_t record, const TSelect& select) const {
    static const TString kEmpty;
    return select.NewStorageIndex < 0 ? kEmpty : StringValue(record, select.NewStorageIndex);
}

// With a visual a row is judged by the values the visual gives for each number and text select,
// calculated ones included; without one, by the stored fields alone.
bool TConsolidationStorage::IsEmptyRow(uint32_t record, const TConsolidationVisual* visual) const {
    if (visual == nullptr || FSelects == nullptr) return IsEmpty(record);
    for (const TSelect& select : FSelects->List()) {
        if (select.Kind == TSelectKind::skDouble && !IsRoundedZero(visual->Double(record, select))) return false;
        if (select.Kind == TSelectKind::skString && !visual->String(record, select).empty()) return false;
    }
    return true;
}

// A number that rounds to zero counts as empty, and a result without value fields has only empty
// records.
bool TConsolidationStorage::IsEmpty(uint32_t record) const {
    for (int32_t field = 0; field < DoublesCount(); ++field)
        if (!IsRoundedZero(DoubleValue(record, field))) return false;
    for (int32_t field = 0; field < StringsCount(); ++field)
        if (!StringValue(record, field).empty()) return false;
    return true;
}

// ---- Rows --------------------------------------------------------------------------------------

void TConsolidationStorage::LoadRows(const TConsolidationSort* sort, TConsolidationVisual* visual, int32_t limit) {
    // Rows start in record order, which is ascending by items, and stay so without a sort.
    FRows.resize(static_cast<size_t>(FCount));
    std::iota(FRows.begin(), FRows.end(), 0u);
    // The limit lets the sort leave later rows unsorted. That is ruled out when a visual has to
    // run over the rows in order or when a second sort by calculated columns follows.
    const bool limited = limit > 0 && visual == nullptr && sort != nullptr && !sort->HasCalc();
    if (sort != nullptr && sort->HasField()) sort->Sort(*this, FRows, limited ? static_cast<size_t>(limit) : 0);
    const bool running = visual != nullptr && visual->HasGroups() && FSelects != nullptr;
    if (running) {
        std::vector<const TSelect*> columns;
        for (const TSelect& select : FSelects->List())
            if (select.Kind == TSelectKind::skDouble) columns.push_back(&select);
        // Totals need a pass of their own before the first Run, since a calculation on the first
        // row may already use the total over all rows.
        FTotalCount = static_cast<int32_t>(FRows.size());
        FTotalMax.assign(columns.size(), 0);
        FTotalMin.assign(columns.size(), 0);
        FTotalSum.assign(columns.size(), 0);
        for (size_t row = 0; row < FRows.size(); ++row) {
            for (size_t column = 0; column < columns.size(); ++column) {
                const double value = SelectDouble(FRows[row], *columns[column]);
                // The first row sets the extremes; starting from 0 would give a maximum of 0 for
                // the values -5 and -2.
                FTotalMax[column] = row == 0 ? value : std::max(FTotalMax[column], value);
                FTotalMin[column] = row == 0 ? value : std::min(FTotalMin[column], value);
                FTotalSum[column] += value;
            }
        }
        FCumulatedSum.assign(columns.size(), 0);
        for (size_t row = 0; row < FRows.size(); ++row) {
            // The current row is added before Run, so sum and index include it: for values 10, 5
            // and 20, the second row sees a sum of 15, an index of 2 and a total of 35.
            for (size_t column = 0; column < columns.size(); ++column)
                FCumulatedSum[column] += SelectDouble(FRows[row], *columns[column]);
            FCumulatedIndex = static_cast<int32_t>(row) + 1;
            visual->Run(*this, static_cast<uint32_t>(row));
        }
    }
    // Has to follow the runs, which produce the values this sort reads. The cumulated values were
    // formed in the order of the first sort and are not computed anew when the rows move here.
    if (sort != nullptr && sort->HasCalc()) sort->Sort(*this, FRows, 0, running ? visual : nullptr);
}

}  // namespace molvex
