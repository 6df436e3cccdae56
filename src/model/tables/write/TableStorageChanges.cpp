/*
 * Creates, updates, deletes and refreshes whole sets of table records, as chosen by a loaded
 * record selection. Creation and update run in phases: sums are turned into per-record numbers,
 * the change is rehearsed on scratch values (FDoubles for finiteness, FValue for the visuals), and
 * only then are cells written. The arithmetic stands twice, in ChangeDoubles and ChangeValues for
 * a copied value and in ChangeRecord for stored cells. Both must keep the same order and formulas,
 * or the rehearsal no longer predicts the write. The scratch members are shared by the checks, so
 * they hold one record at a time.
 */
#include "model/tables/write/TableStorageChanges.h"

#include <cmath>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/tables/TableChangeVisual.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/write/RecordValues.h"
#include "storage/RecordCache.h"
#include "storage/UtilValueCalc.h"

namespace molvex {

namespace {

// The COPY pairs on values, as ChangeRecord makes them on a record's cells.
void CopyFields(const TFieldCopyArray& copies, TStorageValue& value) {
    // The pairs run in order on the same value, so a later pair reads what an earlier one wrote:
    // with A copied to B and then B to C, C ends with the content of A.
    for (const TFieldCopy& copy : copies) {
        const auto to = static_cast<size_t>(copy.Index1), from = static_cast<size_t>(copy.Index2);
        if (copy.Kind1 == TStorageFieldKind::fkDouble) {
            double number = 0;
            if (copy.Kind2 == TStorageFieldKind::fkDouble)
                number = value.Doubles[from];
            else if (!StrTryNumber(value.Strings[from], number))
                number = 0;
            value.Doubles[to] = number;
        } else if (copy.Kind2 == TStorageFieldKind::fkDouble) {
            value.Strings[to] = FloatToStr(value.Doubles[from]);
        } else {
            value.Strings[to] = value.Strings[from];
        }
    }
}

}  // namespace

TTableStorageChanges::TTableStorageChanges(TTableStorage& storage, TWriteStop* stop, TTableChangeVisual* visual)
    : FStorage(storage), FStop(stop), FVisual(visual != nullptr && visual->HasGroups() ? visual : nullptr) {}

// Each step reads what the one before left, so the order of the three loops is part of the result.
// A field holding 10, with a VALUE of 4 and a factor of 0.5, becomes 4 and then 2 when setting;
// when adding it becomes 14 and then 21. A field listed twice is changed twice. The span must
// cover every index in the lists.
void TTableStorageChanges::ChangeDoubles(const TRecordValues& values, const TStorageSumArray& sums, bool add,
                                         std::span<double> doubles) {
    const auto cell = [doubles](int32_t index) -> double& { return doubles[static_cast<size_t>(index)]; };
    for (const TStorageDouble& entry : values.Doubles())
        cell(entry.Index) = add ? cell(entry.Index) + entry.Value : entry.Value;
    for (const TStorageDouble& entry : values.Factors()) {
        double& number = cell(entry.Index);
        number = add ? number + number * entry.Value : number * entry.Value;
    }
    // New is already what one record receives, worked out by LoadSums: a share for a distribution,
    // a factor for a target. The requested totals must not be passed in here.
    for (const TStorageSum& sum : sums) {
        double& number = cell(sum.FieldIndex);
        if (sum.Kind == TStorageSumKind::skDistribution)
            number = add ? number + sum.New : sum.New;
        else
            number = add ? number + number * sum.New : number * sum.New;
    }
}

void TTableStorageChanges::ChangeValues(const TRecordValues& values, const TStorageSumArray& sums, bool add,
                                        TStorageValue& value) {
    ChangeDoubles(values, sums, add, value.Doubles);
    for (const TStorageString& entry : values.Strings()) {
        TString& text = value.Strings[static_cast<size_t>(entry.Index)];
        text = add ? text + entry.Value : entry.Value;
    }
}

bool TTableStorageChanges::MayLeaveFinite(const TRecordValues& values, const TStorageSumArray& sums, bool add) {
    // Any addition can overflow, since two finite numbers near the largest Double may add up to
    // infinity. Strings play no part in this.
    if (add) return !values.Doubles().empty() || !values.Factors().empty() || !sums.empty();
    // A VALUE number is finite as it was read, a factor of at most 1 in size keeps a finite value
    // finite, and a distribution sets its share.
    const auto scales = [](double factor) { return !(std::fabs(factor) <= 1); };
    for (const TStorageDouble& entry : values.Factors())
        if (scales(entry.Value)) return true;
    // A target is judged by its ratio and not by its size: 50 over a sum of 200 gives the factor
    // 0.25, which needs no check.
    for (const TStorageSum& sum : sums)
        if (sum.Kind == TStorageSumKind::skDistribution ? !std::isfinite(sum.New) : scales(sum.New)) return true;
    return false;
}

void TTableStorageChanges::ReadDoubles(TRecordRef record) {
    // Sizes the buffer and clears what the previous record left in it. All the Doubles are loaded,
    // not just those about to change, so that any field index of the change can be used on the
    // buffer directly.
    FDoubles.assign(static_cast<size_t>(FStorage.DoublesCount()), 0);
    if (record == kNoRecord) return;
    for (int32_t field = 0; field < FStorage.DoublesCount(); ++field)
        FDoubles[static_cast<size_t>(field)] = FStorage.DoubleValue(record, field);
}

// Tests the result held in FDoubles and not the stored cell, so ReadDoubles and the change itself
// must have run for this record first.
bool TTableStorageChanges::CheckFinite(int32_t field, THttpCommandStrings& output) const {
    const double number = FDoubles[static_cast<size_t>(field)];
    if (std::isfinite(number)) return true;
    output.Error(u"Invalid number.");
    output.Value(u"Field", FStorage.Doubles()[static_cast<size_t>(field)].Name);
    output.Value(u"Number", FloatToStr(number));
    return false;
}

bool TTableStorageChanges::CheckAdd(TRecordRef record, std::span<const TStorageDouble> doubles,
                                    THttpCommandStrings& output) {
    ReadDoubles(record);
    // All entries are added before any field is tested, so a field listed twice is reported with
    // its final number. An overflow on the way cannot hide, because adding finite numbers to an
    // infinity never makes it finite again.
    for (const TStorageDouble& entry : doubles)
        if (!IsNoValue(entry.Value)) FDoubles[static_cast<size_t>(entry.Index)] += entry.Value;
    for (const TStorageDouble& entry : doubles)
        if (!CheckFinite(entry.Index, output)) return false;
    return true;
}

bool TTableStorageChanges::CheckChange(TRecordRef record, const TRecordValues& values, const TStorageSumArray& sums,
                                       bool add, THttpCommandStrings& output) {
    ReadDoubles(record);
    // Only the end result counts. When setting, a factor may overflow a field that a distribution
    // then sets to a finite share, and the change passes because the field ends finite.
    ChangeDoubles(values, sums, add, FDoubles);
    // Only the Doubles the change writes: a value the record held before is not the request's.
    for (const TStorageDouble& entry : values.Doubles())
        if (!CheckFinite(entry.Index, output)) return false;
    for (const TStorageDouble& entry : values.Factors())
        if (!CheckFinite(entry.Index, output)) return false;
    for (const TStorageSum& sum : sums)
        if (!CheckFinite(sum.FieldIndex, output)) return false;
    return true;
}

// Opens the check on both visuals. Each call needs one EndVisuals after the last record, also when
// a record failed and the pass was cut short.
void TTableStorageChanges::BeginVisuals() {
    if (FVisual) FVisual->BeginCheck();
    if (FStorage.ChecksVisual()) FStorage.Visual()->BeginCheck();
}

bool TTableStorageChanges::CheckVisuals(std::span<const int32_t> key, TRecordRef record, const TRecordValues& values,
                                        const TStorageSumArray& sums, const TFieldCopyArray& copies, bool add,
                                        THttpCommandStrings& output) {
    // FValue is reused for every record, so it is filled from this record before the change is
    // laid over it. The copies come last, as in ChangeRecord, and so read the changed fields.
    FStorage.WrittenValue(record, {}, {}, false, FValue);
    ChangeValues(values, sums, add, FValue);
    CopyFields(copies, FValue);
    // As the write runs them: the request's fields, then the table's on what they left.
    if (FVisual && !FVisual->Check(key, FValue, output)) return false;
    // The third argument tells the table's visual whether the write would make the record or
    // change one already held.
    if (FStorage.ChecksVisual() && !FStorage.Visual()->Check(key, FValue, record == kNoRecord, output)) return false;
    // The stop is polled once per record, after both visuals have passed it, so a long rehearsal
    // can still be given up before anything is written.
    if (FStop == nullptr || !FStop->PollUnwritten()) return true;
    TWriteStop::Answer(output);
    return false;
}

// Both checks are closed whatever passed says. The request's visual has the last word and can turn
// a pass into a failure; without one, passed is handed back as it came.
bool TTableStorageChanges::EndVisuals(bool passed, THttpCommandStrings& output) {
    if (FStorage.ChecksVisual()) FStorage.Visual()->EndCheck();
    return FVisual ? FVisual->EndCheck(passed, output) : passed;
}

// New has two meanings here: it starts as the number the request gave and is replaced by what each
// record receives before the sums are returned. Everything that takes the sums relies on the
// second meaning.
TStorageSumArray TTableStorageChanges::LoadSums(const TRecordSelection& selection, const TRecordValues& values,
                                                bool fields, int64_t count) const {
    TStorageSumArray sums;
    int32_t kindIndex = 0;
    for (const TStorageDouble& entry : values.Distributions())
        sums.push_back({TStorageSumKind::skDistribution, kindIndex++, entry.Index, 0, 0, entry.Value});
    // The numbering restarts, so each entry carries its position among the entries of its own kind
    // and not in the combined list.
    kindIndex = 0;
    for (const TStorageDouble& entry : values.Targets())
        sums.push_back({TStorageSumKind::skTarget, kindIndex++, entry.Index, 0, 0, entry.Value});
    // A creation knows its count beforehand: only a target needs the records' sums then.
    if (sums.empty() || (count >= 0 && values.Targets().empty())) {
        // With the count known, a distribution needs no pass over the records: 1000 over 8 records
        // gives each 125.
        for (TStorageSum& sum : sums) sum.New = count != 0 ? sum.New / static_cast<double>(count) : 0;
        return sums;
    }
    // With fields false the fields filter is not asked, and every record at the admitted items
    // enters the sums.
    FStorage.LoadSums(
        [&selection](int32_t level, int32_t item) { return selection.Admits(level, item); },
        [&](const int32_t* items, uint32_t record) { return !fields || selection.CheckFields(items, record); }, sums);
    // A target of 300 over a field sum of 200 gives the factor 1.5: a record holding 40 becomes 60
    // when setting, and 100 when adding, which takes the sum from 200 to 500. Where the sum is 0
    // the factor is 0, so setting leaves each record 0 and adding leaves it as it was.
    for (TStorageSum& sum : sums) {
        const int64_t records = count < 0 ? sum.Count : count;
        if (sum.Kind == TStorageSumKind::skDistribution)
            sum.New = records != 0 ? sum.New / static_cast<double>(records) : 0;
        else
            sum.New = sum.Sum != 0 ? sum.New / sum.Sum : 0;
    }
    return sums;
}

// Works out the full product of keys first, then passes over it up to three times: for finiteness,
// for the visuals and for the write. Each rehearsal covers every key before the write begins, so
// an error at the last key still leaves the table untouched. True with records at 0 means there
// was nothing to visit; false means an error was written.
bool TTableStorageChanges::CreateRecords(TRecordSelection& selection, const TRecordValues& values,
                                         const TCreateRecordsOptions& options, THttpCommandStrings& output,
                                         int64_t& records, int64_t& newRecords) {
    records = 0;
    newRecords = 0;
    TItemsFilterPlanner& filter = selection.ItemsFilter();
    // The subtable's items count as given: a level it names is not filled with every item, and a
    // date level it narrows through another date dimension takes the days that filter admits.
    filter.ApplySubtable();
    filter.FillEmpty();
    filter.ReplaceDateTimeItems();
    if (!filter.Valid()) return true;
    selection.Load(true);
    // The items of each level in the filter's order; the permissions and a subtable may have left
    // a level without any, and then nothing is visited.
    const int32_t levels = FStorage.DimensionsCount();
    // These are pointers into the filter's own item lists, so the filter must not be changed until
    // the last pass over the keys has ended.
    std::vector<const std::vector<int32_t>*> items;
    int64_t count = 1;
    // Kept beside the exact count because that is useless once it overflows. Three levels of
    // 3,000,000 items make 2.7e19 records, past the 9.2e18 a signed 64-bit count can hold, and the
    // error then shows this number.
    double approximate = 1;
    bool overflow = false;
    for (int32_t level = 0; level < levels; ++level) {
        const TItemsFilterPlanner::TFilterArray& filters = filter.Filters(level);
        if (filters.size() != 1 || filters[0].Items.empty()) return true;
        items.push_back(&filters[0].Items);
        const auto size = static_cast<int64_t>(filters[0].Items.size());
        approximate *= static_cast<double>(size);
        // The flag is tested first, so after an overflow no further level is multiplied in and a
        // later product cannot clear it.
        overflow = overflow || __builtin_mul_overflow(count, size, &count);
    }
    // A table without levels ends here, so the odometer below has at least one position to turn.
    if (items.empty()) return true;
    if (overflow || (!options.Check && count > options.MaxRecords)) {
        output.Error(u"Too many records to create.");
        output.Value(u"Records", overflow ? FloatToStr(approximate) : IntToStr(count));
        output.Value(u"MaxRecords", options.MaxRecords);
        return false;
    }
    // Answered before the sums and the rehearsals, so the count does not tell whether the numbers
    // would stay finite or the visuals would pass.
    if (options.Check) {
        records = count;
        return true;
    }

    const TStorageSumArray sums = LoadSums(selection, values, false, count);
    // An odometer over the levels' items: the last level turns fastest, so the records come in
    // key order and the record cache finds the shared leading levels without a search. Stops at
    // the first key visit answers false for.
    std::vector<int32_t> key(static_cast<size_t>(levels));
    // For two levels with the items 1, 2 and 5, 6 the keys come as (1,5), (1,6), (2,5), (2,6). The
    // key vector is shared and overwritten at each step, so a visitor must use it at once or copy
    // it.
    const auto visitKeys = [&](auto&& visit) {
        std::vector<size_t> positions(static_cast<size_t>(levels), 0);
        for (;;) {
            for (size_t level = 0; level < key.size(); ++level) key[level] = (*items[level])[positions[level]];
            if (!visit()) return false;
            int32_t level = levels - 1;
            // A position that reaches the end of its list goes back to 0 and carries to the level
            // on its left. A carry past the first level means that every combination has been
            // visited. Each list has at least one item, as checked above, so position 0 exists.
            while (level >= 0 && ++positions[static_cast<size_t>(level)] == items[static_cast<size_t>(level)]->size()) {
                positions[static_cast<size_t>(level)] = 0;
                --level;
            }
            if (level < 0) return true;
        }
    };
    if (MayLeaveFinite(values, sums, options.Add) &&
        !visitKeys([&] { return CheckChange(FStorage.GetRecord(key), values, sums, options.Add, output); }))
        return false;
    if (RunsVisuals()) {
        BeginVisuals();
        // The result is kept and not returned at once, because EndVisuals has to run after a
        // failed record too.
        const bool passed = visitKeys(
            [&] { return CheckVisuals(key, FStorage.GetRecord(key), values, sums, {}, options.Add, output); });
        if (!EndVisuals(passed, output)) return false;
    }
    TRecordCache cache(levels);
    // Only the source links are sent the difference to the values before: without them the
    // record's values need no copy.
    TStorageValue old;
    TStorageValue* before = FStorage.SourceLinksCount() != 0 ? &old : nullptr;
    return visitKeys([&] {
        bool isNew = false;
        const TRecordRef record = FStorage.SetRecordCache(key, {}, {}, cache, false, isNew, before);
        ChangeRecord(record, values, sums, {}, options.Add);
        // The request's visual must run before the propagation, so that the table's visual and the
        // links work on the values it computed.
        if (FVisual) FVisual->Run(key, record);
        FStorage.AfterSetTableRecord(nullptr, key, before, record, isNew);
        // Counted before the stop is polled: when the write gives up, records and newRecords
        // include the record just written. The records written until then stay, although the
        // method answers false.
        ++records;
        if (isNew) ++newRecords;
        if (Stopping()) {
            TWriteStop::Answer(output);
            return false;
        }
        return true;
    });
}

int64_t TTableStorageChanges::DeleteRecords(TRecordSelection& selection) {
    selection.Load(false);
    if (!selection.Plan().Valid()) return 0;
    // The first function turns away an item at its level, and with it all records below; the
    // second looks at the fields of a record whose items were all admitted.
    return FStorage.SaveAndDeleteRecords(
        [&selection](int32_t level, int32_t item) { return selection.Admits(level, item); },
        [&selection](const int32_t* items, uint32_t record) { return selection.CheckFields(items, record); }, nullptr);
}

// The keys lie end to end in one vector: with 3 levels, the second record's items are at positions
// 3 to 5. Callers must therefore step by the number of levels. The items are copied, so the keys
// stay usable after the walk, when records may move.
std::vector<int32_t> TTableStorageChanges::SelectedKeys(const TRecordSelection& selection) const {
    const size_t levels = static_cast<size_t>(FStorage.DimensionsCount());
    std::vector<int32_t> keys;
    FStorage.Walk([&selection](int32_t level, int32_t item) { return selection.Admits(level, item); },
                  [&](const int32_t* items, uint32_t record) {
                      if (selection.CheckFields(items, record)) keys.insert(keys.end(), items, items + levels);
                  });
    return keys;
}

// Works straight on the stored cells, with no way back, so the checks must have passed before the
// first call. Each step reads the cell again and so sees what the step before stored, as
// ChangeDoubles does on its buffer.
void TTableStorageChanges::ChangeRecord(TRecordRef record, const TRecordValues& values, const TStorageSumArray& sums,
                                        const TFieldCopyArray& copies, bool add) {
    for (const TStorageDouble& entry : values.Doubles())
        FStorage.SetDoubleValue(record, entry.Index,
                                add ? FStorage.DoubleValue(record, entry.Index) + entry.Value : entry.Value);
    for (const TStorageString& entry : values.Strings()) {
        if (add)
            FStorage.SetStringValue(record, entry.Index, FStorage.StringValue(record, entry.Index) + entry.Value);
        else
            FStorage.SetStringValue(record, entry.Index, entry.Value);
    }
    for (const TStorageDouble& entry : values.Factors()) {
        const double number = FStorage.DoubleValue(record, entry.Index);
        FStorage.SetDoubleValue(record, entry.Index, add ? number + number * entry.Value : number * entry.Value);
    }
    for (const TStorageSum& sum : sums) {
        const double number = FStorage.DoubleValue(record, sum.FieldIndex);
        if (sum.Kind == TStorageSumKind::skDistribution)
            FStorage.SetDoubleValue(record, sum.FieldIndex, add ? number + sum.New : sum.New);
        else
            FStorage.SetDoubleValue(record, sum.FieldIndex, add ? number + number * sum.New : number * sum.New);
    }
    // Last, so that a copy takes the source field after its VALUE, factor and sum have been
    // applied.
    for (const TFieldCopy& copy : copies) {
        if (copy.Kind1 == TStorageFieldKind::fkDouble) {
            double number = 0;
            if (copy.Kind2 == TStorageFieldKind::fkDouble)
                number = FStorage.DoubleValue(record, copy.Index2);
            else if (!StrTryNumber(FStorage.StringValue(record, copy.Index2), number))
                number = 0;
            FStorage.SetDoubleValue(record, copy.Index1, number);
        } else if (copy.Kind2 == TStorageFieldKind::fkDouble) {
            FStorage.SetStringValue(record, copy.Index1, FloatToStr(FStorage.DoubleValue(record, copy.Index2)));
        } else {
            // Each String field interns into a pool of its own, so the source's text stays where it
            // is while the destination's pool grows.
            FStorage.SetStringValue(record, copy.Index1, FStorage.StringValue(record, copy.Index2));
        }
    }
}

int64_t TTableStorageChanges::UpdateRecords(TRecordSelection& selection, const TRecordValues& values,
                                            const TFieldCopyArray& copies, bool add, THttpCommandStrings& output) {
    selection.Load(false);
    if (!selection.Plan().Valid()) return 0;
    // The count of -1 makes LoadSums divide by the number of records it finds. This has to happen
    // before the first change, since each changed record would shift the sum that a target is
    // measured against.
    const TStorageSumArray sums = LoadSums(selection, values, true, -1);
    const auto accept = [&selection](int32_t level, int32_t item) { return selection.Admits(level, item); };
    if (MayLeaveFinite(values, sums, add)) {
        bool finite = true;
        // The first failure turns away every further node, which ends the walk early and keeps the
        // error from being written a second time.
        FStorage.Walk([&](int32_t level, int32_t item) { return finite && selection.Admits(level, item); },
                      [&](const int32_t* items, uint32_t record) {
                          if (finite && selection.CheckFields(items, record))
                              finite = CheckChange(record, values, sums, add, output);
                      });
        if (!finite) return -1;
    }
    int64_t records = 0;
    if (!FVisual && !FStorage.HasVisual() && FStorage.SourceLinksCount() == 0) {
        // Nothing else writes while the records are changed, and a change of values moves no
        // record, so the walk's positions stay valid. A stop turns every node away.
        bool stopped = false;
        FStorage.Walk([&](int32_t level, int32_t item) { return !stopped && accept(level, item); },
                      [&](const int32_t* items, uint32_t record) {
                          // The flag is asked here as well as for the nodes, so a record still
                          // offered after the stop stays unchanged and uncounted.
                          if (stopped || !selection.CheckFields(items, record)) return;
                          ChangeRecord(record, values, sums, copies, add);
                          ++records;
                          stopped = Stopping();
                      });
        return records;
    }
    // The keys first: the visuals and the links may write while the records are visited.
    const std::vector<int32_t> keys = SelectedKeys(selection);
    const size_t levels = static_cast<size_t>(FStorage.DimensionsCount());
    if (RunsVisuals()) {
        BeginVisuals();
        bool passed = true;
        for (size_t begin = 0; passed && begin < keys.size(); begin += levels) {
            const std::span<const int32_t> key(keys.data() + begin, levels);
            const TRecordRef record = FStorage.GetRecord(key);
            // A key whose record is not held is passed over, as in the write loop below: an update
            // never makes a record.
            if (record != kNoRecord) passed = CheckVisuals(key, record, values, sums, copies, add, output);
        }
        if (!EndVisuals(passed, output)) return -1;
    }
    TStorageValue old;
    for (size_t begin = 0; begin < keys.size(); begin += levels) {
        const std::span<const int32_t> key(keys.data() + begin, levels);
        // Looked up by key each time, because the propagation of an earlier record may have moved
        // or removed this one.
        const TRecordRef record = FStorage.GetRecord(key);
        if (record == kNoRecord) continue;
        // The old values must be taken before ChangeRecord overwrites the cells, since the links
        // are sent the difference to them.
        FStorage.GetValue(record, old);
        ChangeRecord(record, values, sums, copies, add);
        if (FVisual) FVisual->Run(key, record);
        FStorage.AfterSetTableRecord(nullptr, key, &old, record, false);
        ++records;
        // A stop keeps what has been written, and the number returned covers just those records.
        // It is not -1, which stands for a change refused before any write.
        if (Stopping()) break;
    }
    return records;
}

// Writes no values of its own, so unlike an update it needs neither sums nor a rehearsal. The two
// branches differ in whether the propagation can reach other records while the selection is being
// visited.
int64_t TTableStorageChanges::RefreshRecords(TRecordSelection& selection) {
    selection.Load(false);
    if (!selection.Plan().Valid()) return 0;
    const size_t levels = static_cast<size_t>(FStorage.DimensionsCount());
    int64_t records = 0;
    if (FStorage.SourceLinksCount() == 0) {
        // Without source links a refresh runs the table visual alone, which changes the values of
        // the record it computes and nothing else: no record moves, so the walk's positions stay
        // valid, and nothing reads the old values. A stop turns every node away.
        bool stopped = false;
        FStorage.Walk([&](int32_t level, int32_t item) { return !stopped && selection.Admits(level, item); },
                      [&](const int32_t* items, uint32_t record) {
                          if (stopped || !selection.CheckFields(items, record)) return;
                          FStorage.AfterSetTableRecord(nullptr, std::span<const int32_t>(items, levels), nullptr,
                                                       record, false);
                          ++records;
                          stopped = Stopping();
                      });
        return records;
    }
    // The keys first: the links may write while the records are visited.
    const std::vector<int32_t> keys = SelectedKeys(selection);
    TStorageValue old;
    for (size_t begin = 0; begin < keys.size(); begin += levels) {
        const std::span<const int32_t> key(keys.data() + begin, levels);
        // An earlier record's links may have changed the table since the keys were taken, so the
        // position is looked up afresh and a vanished record is skipped and not counted.
        const TRecordRef record = FStorage.GetRecord(key);
        if (record == kNoRecord) continue;
        // Read just before the propagation, so that it includes whatever earlier records' links
        // have written into this one.
        FStorage.GetValue(record, old);
        FStorage.AfterSetTableRecord(nullptr, key, &old, record, false);
        ++records;
        if (Stopping()) break;
    }
    return records;
}

}  // namespace molvex
