#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "command/WriteStop.h"
#include "storage/TypeStorage.h"

namespace molvex {

class THttpCommandStrings;
class TRecordSelection;
class TRecordValues;
class TTableChangeVisual;
class TTableStorage;

// One COPY pair of Update Records: the field Index2 of kind Kind2 copied into the field Index1 of
// kind Kind1 of the same record.
struct TFieldCopy {
    TStorageFieldKind Kind1 = TStorageFieldKind::fkDouble;
    TStorageFieldKind Kind2 = TStorageFieldKind::fkDouble;
    int32_t Index1 = 0;
    int32_t Index2 = 0;
};
using TFieldCopyArray = std::vector<TFieldCopy>;

// What Create Records does besides its values: add instead of set, only count (CHECK), and the
// most records one request may create (the server's DataServiceMaxCreateRecords).
struct TCreateRecordsOptions {
    bool Add = false;
    bool Check = false;
    int64_t MaxRecords = 10000000;
};

// The record changes of many records at once over one table storage, each through the table's
// write propagation (AfterSetTableRecord), with the request's filters ready in a record selection
// whose walk has run and closed.
//
// The value change of a visited record, in this order (add: iAdd): VALUE Doubles set (add: plus),
// VALUE Strings set (add: appended), FACTOR and PERCENT scale (add: plus the scaled part), then the
// sums: a DISTRIBUTION gives each record an equal share of its number, a TARGET scales the records
// so that the field's sum over them comes to the target (add: raises it by the target). The
// request's own calculated fields (a visual with groups) then compute the record, before the
// table's visual and the links see it.
//
// With a write stop, the writes of many records poll it per record and give up once the database
// is being stopped: Create Records answers "Database stopped.", the others leave it to the caller,
// which asks the stop.
//
// Where visuals run on the records (the request's calculated fields, the table's visual), Create
// and Update Records first compute them on what each record would become, in the order they write
// the records, and write nothing when one would store a Double that is not finite ("Invalid
// number." with Field and Number), when a function would build a text past the visuals' bound
// ("Visual too large." with MaxTextLength), when the request's visual spends its budget before the
// check has ended ("Visual takes too long." with Seconds), or when the database is being stopped
// ("Database stopped."). A Lookup of the request's visual into the table itself reads the table in
// that check, as it stood before the write.
class TTableStorageChanges {
public:
    // visual: the request's calculated fields, which outlive the changes; one without groups
    // computes nothing and is left out once here, not asked per record.
    explicit TTableStorageChanges(TTableStorage& storage, TWriteStop* stop = nullptr,
                                  TTableChangeVisual* visual = nullptr);

    // Create Records: every record of the product of the levels' items (a level without filter:
    // every item of its dimension) is found or made and changed, in the filters' order. The number
    // of records is counted with checked arithmetic before anything is written: more than
    // MaxRecords (or more than a count can hold) answers "Too many records to create." with Records
    // and MaxRecords and creates nothing; with Check only the count is answered (a count past the
    // limit too). An invalid filter, or a level left without items, visits nothing.
    bool CreateRecords(TRecordSelection& selection, const TRecordValues& values, const TCreateRecordsOptions& options,
                       THttpCommandStrings& output, int64_t& records, int64_t& newRecords);
    // Update Records: changes the existing records the filters select, in key order, the COPY
    // pairs last (a text that is no number copies as 0, a number as its text); a DISTRIBUTION is
    // shared over the selected records. A table without visual and source links is changed in
    // place during one walk unless the request brings calculated fields; otherwise the keys are
    // taken first, since the visuals and the links may write while the records are visited. The
    // number changed; -1 with the error written when a Double would not stay finite or the check
    // of the visuals fails, and then nothing is changed.
    int64_t UpdateRecords(TRecordSelection& selection, const TRecordValues& values, const TFieldCopyArray& copies,
                          bool add, THttpCommandStrings& output);
    // Whether an additive write of the Doubles (in order, as Set Record with ADD makes it) onto the
    // record (kNoRecord: one not held yet, all 0) leaves each of them finite; otherwise "Invalid
    // number." with Field and the Number it would take, and false. Changes nothing.
    bool CheckAdd(TRecordRef record, std::span<const TStorageDouble> doubles, THttpCommandStrings& output);
    // Removes the records the filters select; records a derivation link owns stay. The number removed.
    int64_t DeleteRecords(TRecordSelection& selection);
    // Runs the table's visual and link propagation on the records the filters select; their number.
    int64_t RefreshRecords(TRecordSelection& selection);

    // The value change of one record, from its values before (the record's own values change).
    static void ChangeValues(const TRecordValues& values, const TStorageSumArray& sums, bool add, TStorageValue& value);
    // Whether the value change can take a finite Double past the largest one at all: only adding,
    // a scaling by more than 1 and a share that is not finite itself can. A change that cannot
    // needs no look at the records before it is made.
    static bool MayLeaveFinite(const TRecordValues& values, const TStorageSumArray& sums, bool add);
    // Whether the value change leaves every Double it writes of the record (kNoRecord: one not held
    // yet, all 0) finite; otherwise the error as CheckAdd writes it. Changes nothing.
    bool CheckChange(TRecordRef record, const TRecordValues& values, const TStorageSumArray& sums, bool add,
                     THttpCommandStrings& output);

private:
    // The sums of the DISTRIBUTION and TARGET entries over the records the plan (and with fields
    // the fields filter) admits, and what each record receives: the distribution's number divided
    // by count (the records visited; below 0, those the sums counted), the target divided by the
    // field's sum; 0 where the divisor is 0.
    TStorageSumArray LoadSums(const TRecordSelection& selection, const TRecordValues& values, bool fields,
                              int64_t count) const;
    // The check of the visuals before a write, of each record in the order the write takes them
    // (kNoRecord: one the write makes): BeginVisuals, CheckVisuals per record, then EndVisuals with
    // whether every record passed, which is false when one did not or when the request's visual
    // took longer than its budget (then with the error written).
    bool RunsVisuals() const { return FVisual != nullptr || FStorage.ChecksVisual(); }
    void BeginVisuals();
    bool CheckVisuals(std::span<const int32_t> key, TRecordRef record, const TRecordValues& values,
                      const TStorageSumArray& sums, const TFieldCopyArray& copies, bool add,
                      THttpCommandStrings& output);
    bool EndVisuals(bool passed, THttpCommandStrings& output);
    // The Doubles of ChangeValues: the VALUE numbers, the factors, then the sums.
    static void ChangeDoubles(const TRecordValues& values, const TStorageSumArray& sums, bool add,
                              std::span<double> doubles);
    // The record's Doubles into FDoubles; all 0 for kNoRecord.
    void ReadDoubles(TRecordRef record);
    // "Invalid number." when the field's Double in FDoubles is not finite.
    bool CheckFinite(int32_t field, THttpCommandStrings& output) const;
    // The keys of the records the plan and the fields filter admit, one item per level each.
    std::vector<int32_t> SelectedKeys(const TRecordSelection& selection) const;
    // The value change of one existing record, made on its cells (no copy of its values): the
    // lists in their order, then the COPY pairs.
    void ChangeRecord(TRecordRef record, const TRecordValues& values, const TStorageSumArray& sums,
                      const TFieldCopyArray& copies, bool add);
    // After each record written: whether the write must give up.
    bool Stopping() { return FStop != nullptr && FStop->Poll(); }

    TTableStorage& FStorage;
    TWriteStop* FStop;
    // The request's calculated fields; nullptr when it has none.
    TTableChangeVisual* FVisual;
    // The Doubles of the record the checks work on.
    std::vector<double> FDoubles;
    // The values of the record the check of the visuals works on.
    TStorageValue FValue;
};

}  // namespace molvex
