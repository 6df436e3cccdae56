/*
 * Creates, updates, deletes and recomputes the records of a table in bulk, for a selection and a
 * set of values. Creating, updating and refreshing hand each record to AfterSetTableRecord with
 * its earlier values, so the visual and the source links see one difference per record; deletion
 * leaves the propagation to SaveAndDeleteRecords. New values are worked out on a copy in memory,
 * and the touched fields are then written to the storage. Totals to distribute or to reach become
 * one number per field before the first write, because the writes would shift the sums they rest
 * on.
 */
#include "model/tables/TableStorageChanges.h"

#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/tables/RecordSelection.h"
#include "model/tables/RecordValues.h"
#include "model/tables/TableStorage.h"
#include "storage/RecordCache.h"

namespace molvex {

// Changes the copy in value and leaves the storage alone; WriteValues stores the result. The steps
// build on each other: a Double set to 5 that also has the factor 2 ends as 10.
void TTableStorageChanges::ChangeValues(const TRecordValues& values, const TStorageSumArray& sums, bool add,
                                        TStorageValue& value) {
    const auto cell = [&value](int32_t index) -> double& { return value.Doubles[static_cast<size_t>(index)]; };
    for (const TStorageDouble& entry : values.Doubles())
        cell(entry.Index) = add ? cell(entry.Index) + entry.Value : entry.Value;
    // With add a String is appended to, not replaced: "ab" and "c" give "abc".
    for (const TStorageString& entry : values.Strings()) {
        TString& text = value.Strings[static_cast<size_t>(entry.Index)];
        text = add ? text + entry.Value : entry.Value;
    }
    // A factor scales the present number, and with add the scaled part comes on top: 200 with 0.1
    // becomes 20, or 220 with add.
    for (const TStorageDouble& entry : values.Factors()) {
        double& number = cell(entry.Index);
        number = add ? number + number * entry.Value : number * entry.Value;
    }
    // LoadSums has already turned New into a share per record (distribution) or a ratio (target),
    // so a share is set or added like a plain value and a ratio works like a factor.
    for (const TStorageSum& sum : sums) {
        double& number = cell(sum.FieldIndex);
        if (sum.Kind == TStorageSumKind::skDistribution)
            number = add ? number + sum.New : sum.New;
        else
            number = add ? number + number * sum.New : number * sum.New;
    }
}

// Stores just the fields that values names, taking the numbers from value. The fields of the sums
// are reached through Distributions and Targets, the same lists LoadSums builds the sums from.
void TTableStorageChanges::WriteValues(TRecordRef record, const TRecordValues& values, const TStorageValue& value) {
    const auto writeDouble = [&](int32_t index) {
        FStorage.SetDoubleValue(record, index, value.Doubles[static_cast<size_t>(index)]);
    };
    for (const TStorageDouble& entry : values.Doubles()) writeDouble(entry.Index);
    for (const TStorageDouble& entry : values.Factors()) writeDouble(entry.Index);
    for (const TStorageDouble& entry : values.Distributions()) writeDouble(entry.Index);
    for (const TStorageDouble& entry : values.Targets()) writeDouble(entry.Index);
    for (const TStorageString& entry : values.Strings())
        FStorage.SetStringValue(record, entry.Index, value.Strings[static_cast<size_t>(entry.Index)]);
}

// Turns the requested totals into what ChangeValues applies to a single record. With fields,
// records must also pass the selection's field tests to be summed. A negative count means dividing
// by the records found; otherwise count is the divisor, for records that may not exist yet.
TStorageSumArray TTableStorageChanges::LoadSums(const TRecordSelection& selection, const TRecordValues& values,
                                                bool fields, int64_t count) const {
    TStorageSumArray sums;
    int32_t kindIndex = 0;
    for (const TStorageDouble& entry : values.Distributions())
        sums.push_back({TStorageSumKind::skDistribution, kindIndex++, entry.Index, 0, 0, entry.Value});
    kindIndex = 0;
    for (const TStorageDouble& entry : values.Targets())
        sums.push_back({TStorageSumKind::skTarget, kindIndex++, entry.Index, 0, 0, entry.Value});
    // Without totals the walk over the storage is spared.
    if (sums.empty()) return sums;
    FStorage.LoadSums(
        [&selection](int32_t level, int32_t item) { return selection.Admits(level, item); },
        [&](const int32_t* items, uint32_t record) { return !fields || selection.CheckFields(items, record); }, sums);
    // New still holds the requested total here. Distributing 100 over 4 records gives 25 each; a
    // target of 300 on a sum of 200 gives the ratio 1.5, so 50 and 150 become 75 and 225. No
    // records or a sum of 0 gives 0 instead of a division by zero.
    for (TStorageSum& sum : sums) {
        const int64_t records = count < 0 ? sum.Count : count;
        if (sum.Kind == TStorageSumKind::skDistribution)
            sum.New = records != 0 ? sum.New / static_cast<double>(records) : 0;
        else
            sum.New = sum.Sum != 0 ? sum.New / sum.Sum : 0;
    }
    return sums;
}

// Makes or changes one record for each combination of the filter's items. False is returned just
// for too many combinations; an invalid filter or an empty level is a success with 0 records.
// records counts the existing records too, newRecords those that were made.
bool TTableStorageChanges::CreateRecords(TRecordSelection& selection, const TRecordValues& values,
                                         const TCreateRecordsOptions& options, THttpCommandStrings& output,
                                         int64_t& records, int64_t& newRecords) {
    records = 0;
    newRecords = 0;
    TItemsFilterPlanner& filter = selection.ItemsFilter();
    filter.FillEmpty();
    filter.ReplaceDateTimeItems();
    if (!filter.Valid()) return true;
    selection.Load(true);
    // The items of each level in the filter's order; the permissions and a subtable may have left
    // a level without any, and then nothing is visited.
    const int32_t levels = FStorage.DimensionsCount();
    // These point into the selection's filter, so its item lists must stay unchanged until the
    // loop below has ended.
    std::vector<const std::vector<int32_t>*> items;
    int64_t count = 1;
    double approximate = 1;
    bool overflow = false;
    for (int32_t level = 0; level < levels; ++level) {
        const TItemsFilterPlanner::TFilterArray& filters = filter.Filters(level);
        if (filters.size() != 1 || filters[0].Items.empty()) return true;
        items.push_back(&filters[0].Items);
        const auto size = static_cast<int64_t>(filters[0].Items.size());
        // The floating product runs beside the exact one so that the message can still give a size
        // when the 64-bit count overflows.
        approximate *= static_cast<double>(size);
        overflow = overflow || __builtin_mul_overflow(count, size, &count);
    }
    if (items.empty()) return true;
    // A check may exceed MaxRecords, since it writes nothing and just reports the count, but an
    // overflow fails it too because there is no exact count to report.
    if (overflow || (!options.Check && count > options.MaxRecords)) {
        output.Error(u"Too many records to create.");
        output.Value(u"Records", overflow ? FloatToStr(approximate) : IntToStr(count));
        output.Value(u"MaxRecords", options.MaxRecords);
        return false;
    }
    if (options.Check) {
        records = count;
        return true;
    }

    // Every combination will have a record in the end, so a distribution divides by count and not
    // by the records that exist now.
    const TStorageSumArray sums = LoadSums(selection, values, false, count);
    // An odometer over the levels' items: the last level turns fastest, so the records come in
    // key order and the record cache finds the shared leading levels without a search.
    std::vector<size_t> positions(static_cast<size_t>(levels), 0);
    std::vector<int32_t> key(static_cast<size_t>(levels));
    TRecordCache cache(levels);
    TStorageValue old;
    TStorageValue value;
    for (;;) {
        for (size_t level = 0; level < key.size(); ++level) key[level] = (*items[level])[positions[level]];
        bool isNew = false;
        // Finds or makes the record without values and without propagation, and fills old.
        // AfterSetTableRecord follows once the fields are written, so the change goes out whole.
        TRecordRef record = FStorage.SetRecordCache(key, {}, {}, cache, false, isNew, &old);
        value = old;
        ChangeValues(values, sums, options.Add, value);
        WriteValues(record, values, value);
        FStorage.AfterSetTableRecord(nullptr, key, &old, record, isNew);
        ++records;
        if (isNew) ++newRecords;
        int32_t level = levels - 1;
        // With 2 and 3 items the positions run 0,0 0,1 0,2 1,0 1,1 1,2; then both levels roll
        // over, level reaches -1 and the loop ends.
        while (level >= 0 && ++positions[static_cast<size_t>(level)] == items[static_cast<size_t>(level)]->size()) {
            positions[static_cast<size_t>(level)] = 0;
            --level;
        }
        if (level < 0) break;
    }
    return true;
}

// The removed values are not kept (nullptr). Records owned by a derivation link stay even when
// selected.
int64_t TTableStorageChanges::DeleteRecords(TRecordSelection& selection) {
    selection.Load(false);
    if (!selection.Plan().Valid()) return 0;
    return FStorage.SaveAndDeleteRecords(
        [&selection](int32_t level, int32_t item) { return selection.Admits(level, item); },
        [&selection](const int32_t* items, uint32_t record) { return selection.CheckFields(items, record); }, nullptr);
}

// The keys lie end to end, one number per level: with 3 levels the second record's key starts at
// index 3.
std::vector<int32_t> TTableStorageChanges::SelectedKeys(const TRecordSelection& selection) const {
    const size_t levels = static_cast<size_t>(FStorage.DimensionsCount());
    std::vector<int32_t> keys;
    FStorage.Walk([&selection](int32_t level, int32_t item) { return selection.Admits(level, item); },
                  [&](const int32_t* items, uint32_t record) {
                      if (selection.CheckFields(items, record)) keys.insert(keys.end(), items, items + levels);
                  });
    return keys;
}

int64_t TTableStorageChanges::UpdateRecords(TRecordSelection& selection, const TRecordValues& values,
                                            const TStorageCopyArray& copies, bool add) {
    selection.Load(false);
    if (!selection.Plan().Valid()) return 0;
    // The totals cover just the records that pass the field tests, and -1 divides by their number:
    // 90 over 3 matching records gives 30 each.
    const TStorageSumArray sums = LoadSums(selection, values, true, -1);
    // The keys first: the visual and the links may write while the records are visited.
    const std::vector<int32_t> keys = SelectedKeys(selection);
    const size_t levels = static_cast<size_t>(FStorage.DimensionsCount());
    TStorageValue old;
    TStorageValue value;
    int64_t records = 0;
    for (size_t begin = 0; begin < keys.size(); begin += levels) {
        const std::span<const int32_t> key(keys.data() + begin, levels);
        // Looked up again by key, because propagating an earlier record may have changed the
        // storage; a record that is gone is skipped and not counted.
        const TRecordRef record = FStorage.GetRecord(key);
        if (record == kNoRecord) continue;
        // Read at this point so that whatever earlier rounds propagated into this record is part
        // of old and is not sent out again as its change.
        FStorage.GetValue(record, old);
        value = old;
        ChangeValues(values, sums, add, value);
        WriteValues(record, values, value);
        // Copies go from field 2 to field 1, after the new values and in the given order. Each
        // result is put back into value, so a later copy reads it: A to B, then B to C, leaves A's
        // value in C.
        for (const TStorageCopy& copy : copies) {
            const auto index1 = static_cast<size_t>(copy.Index1);
            const auto index2 = static_cast<size_t>(copy.Index2);
            if (copy.Kind1 == TStorageFieldKind::fkDouble) {
                // A String that is no number is copied into a Double as 0.
                double number = 0;
                if (copy.Kind2 == TStorageFieldKind::fkDouble)
                    number = value.Doubles[index2];
                else if (!StrTryNumber(value.Strings[index2], number))
                    number = 0;
                value.Doubles[index1] = number;
                FStorage.SetDoubleValue(record, copy.Index1, number);
            } else {
                value.Strings[index1] = copy.Kind2 == TStorageFieldKind::fkDouble ? FloatToStr(value.Doubles[index2])
                                                                                  : value.Strings[index2];
                FStorage.SetStringValue(record, copy.Index1, value.Strings[index1]);
            }
        }
        // One call covers both the values and the copies, so the links get a single difference
        // against old.
        FStorage.AfterSetTableRecord(nullptr, key, &old, record, false);
        ++records;
    }
    return records;
}

// Writes no field itself: it passes each selected record through AfterSetTableRecord so that the
// visual computes again. The source links then get what that changed: a calculated field going
// from 10 to 12 is sent as 2. The result counts the records visited, changed or not.
int64_t TTableStorageChanges::RefreshRecords(TRecordSelection& selection) {
    selection.Load(false);
    if (!selection.Plan().Valid()) return 0;
    // The keys first: the visual and the links may write while the records are visited.
    const size_t levels = static_cast<size_t>(FStorage.DimensionsCount());
    const std::vector<int32_t> keys = SelectedKeys(selection);
    TStorageValue old;
    int64_t records = 0;
    for (size_t begin = 0; begin < keys.size(); begin += levels) {
        const std::span<const int32_t> key(keys.data() + begin, levels);
        const TRecordRef record = FStorage.GetRecord(key);
        if (record == kNoRecord) continue;
        // Must be read before the visual runs, or there would be no difference left to send.
        FStorage.GetValue(record, old);
        FStorage.AfterSetTableRecord(nullptr, key, &old, record, false);
        ++records;
    }
    return records;
}

}  // namespace molvex
