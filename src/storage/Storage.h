#pragma once

// The record storage of the engine: the records of one table (or one result), keyed by one item
// number per level, with Double and String fields.
//
// Layout. The records form a tree with one level per dimension, children in ascending item order,
// kept contiguous instead of as nodes on the heap:
//   - per level an array of item numbers in tree order (a depth-first walk is a scan of them), and
//     for every level above the last the position of each node's first child on the next level, with
//     one entry past the end (a node's children are [Begin[p], Begin[p + 1]), so skipping a subtree
//     is a jump);
//   - a record is a position on the last level; its Doubles stand in one column per field, its
//     Strings as ids into a pool of texts per field, its derivation count in a column kept only when
//     the table has derivation links.
// Bytes per record: 4 for the last level, 8 per node of each upper level (item and first child),
// 8 per Double field, 4 per String field (plus its distinct texts) and 8 with derivation counts. A
// fact table whose upper levels are nearly as wide as the records (the star schema's customer, part,
// supplier and day, four Doubles) costs about 4 + 8 + 8 + 32 = 52 bytes a record.
//
// Writes do not shift these arrays: a record that is not among the ordered ones joins the delta
// (TStorageDelta: rows in arrival order, found by a hash of the items), and a removal only marks its
// record. Order() sorts the delta (by a radix sort of the packed items when they fit 64 bits) and
// merges it with the ordered records in one pass that also drops the marked ones; appending in key
// order merges without copying. Walks and the level arrays need the order, so walks order first; a
// lookup searches the ordered records and the delta as they stand, and writes never order. A write
// of a new record costs one hash probe (a cache miss in a large delta), so a writer of many records
// announces the next ones (Prefetch). Record positions (TRecordRef, below 2^31 records) change only
// when the records are ordered, a record is removed or the structure changes: Version() tells.
//
// Beside the tree, the code columns (TRecordColumns: per level one narrow code per record position,
// per Double field the facts of its values) let a consolidation scan the records in position order
// instead of walking the tree. They are derived data of one Version(), built by the first reader
// that asks for them; a value written into an ordered record keeps their facts conservative without
// a rebuild. Once built, an ordering that merges in records few against those held keeps them
// current (appending the new records' codes, or writing every record's codes with its values), and
// a larger one, a clear, an append (the file load, which builds them once at its end) or a change of
// the levels or fields leaves them to be built again by the next reader.
//
// Threads: writes run alone (the database's write lock). Reads may run at once (the read lock, and
// the parallel consolidation's workers); the first of them to find the storage unordered orders it
// while the others wait, and a lookup meanwhile waits for it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "storage/LargeAllocator.h"
#include "storage/StorageDelta.h"
#include "storage/StringPool.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TRecordCache;
class TRecordColumns;

class TStorage {
public:
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

    TStorage();
    ~TStorage();
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    // ---- Structure -------------------------------------------------------------------------------
    const TStorageDimensionArray& Dimensions() const { return FDimensions; }
    const TStorageDimension& Dimension(int32_t level) const { return FDimensions[static_cast<size_t>(level)]; }
    const TFieldArray& Doubles() const { return FDoubles; }
    const TFieldArray& Strings() const { return FStrings; }
    int32_t DimensionsCount() const { return static_cast<int32_t>(FDimensions.size()); }
    int32_t DoublesCount() const { return static_cast<int32_t>(FDoubles.size()); }
    int32_t StringsCount() const { return static_cast<int32_t>(FStrings.size()); }
    int32_t LastLevel() const { return DimensionsCount() - 1; }
    // The level of the first date (time) dimension, date-number (time-number) dimensions included;
    // -1 when there is none.
    int32_t DateDimension() const { return FDateDimension; }
    int32_t TimeDimension() const { return FTimeDimension; }
    // The number of records, and of their values.
    int64_t Count() const { return FCount; }
    int64_t CellsCount() const { return (DoublesCount() + StringsCount()) * FCount; }

    // Levels change only while there are no records: with records they answer -1 or false and
    // change nothing. AddDimension answers the new last level; DeleteDimension the level the
    // dimension had, -1 when it had none.
    int32_t AddDimension(const TStorageDimension& dimension);
    int32_t DeleteDimension(int32_t number);
    bool MoveDimension(bool up, int32_t level);
    // Fields change with records too: a new field is 0 (empty) in every record; the others keep
    // their values. Indexes of DeleteDoubles and DeleteStrings are ascending, each meaning the
    // field's position before the call. A move at either end changes nothing.
    int32_t AddDouble(TString name, TValueCalc kind = TValueCalc::vcSet, bool isGroup = false);
    void AddDoubles(const TStringList& names, TValueCalc kind = TValueCalc::vcSet, bool isGroup = false);
    int32_t AddString(TString name, TValueCalc kind = TValueCalc::vcSet, bool isGroup = false);
    void AddStrings(const TStringList& names, TValueCalc kind = TValueCalc::vcSet, bool isGroup = false);
    void EditDouble(int32_t index, TString name) { FDoubles[static_cast<size_t>(index)].Name = std::move(name); }
    void EditString(int32_t index, TString name) { FStrings[static_cast<size_t>(index)].Name = std::move(name); }
    void MoveDouble(bool up, int32_t index);
    void MoveString(bool up, int32_t index);
    void DeleteDoubles(const std::vector<int32_t>& indexes);
    void DeleteStrings(const std::vector<int32_t>& indexes);
    // The derivation count of every record, kept only for a table with derivation links; turned on
    // every record's count is 0.
    bool HasDerivationCounts() const { return FHasDerivation; }
    void KeepDerivationCounts(bool keep);
    // The levels and fields of the source; every record of this storage goes.
    void Assign(const TStorage& source);
    // Removes every record and answers how many there were.
    int64_t Clear();

    // ---- Lookups (names compare ignoring case and surrounding blanks) ----------------------------
    // The level of a dimension by its number, -1 when absent.
    int32_t FindDimension(int32_t number) const;
    // The first date (time) level; with number false date-number (time-number) dimensions are
    // skipped, since no other date dimension converts to them.
    int32_t FindDateDimension(bool number = true) const;
    int32_t FindTimeDimension(bool number = true) const;
    int32_t FindDouble(TStringView name) const;
    int32_t FindDouble(TStringView name, TValueCalc kind) const;
    int32_t FindNoGroupDouble(TStringView name, TValueCalc kind) const;
    int32_t FindString(TStringView name) const;
    int32_t FindString(TStringView name, TValueCalc kind) const;
    int32_t FindNoGroupString(TStringView name, TValueCalc kind) const;
    // A Double field of that name, else a String field.
    bool FindField(TStringView name, TStorageFieldKind& kind, int32_t& index) const;

    // ---- The write path --------------------------------------------------------------------------
    // Writes one record: items holds one item number per level. The record is found or made (isNew
    // tells which); oldValue, when given, receives its values as they were (0 and empty for a new
    // record); then each Double and String of the write is added (add) or combined by its field's
    // kind (the table rules of UtilValueCalc). Answers the record; a storage without levels holds
    // no record and answers kNoRecord.
    TRecordRef SetRecord(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                         std::span<const TStorageString> strings, bool add, bool& isNew,
                         TStorageValue* oldValue = nullptr);
    // The same, taking the leading levels it shares with the previous write from the cache, and
    // the record itself when the whole key repeats.
    TRecordRef SetRecordCache(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                              std::span<const TStorageString> strings, TRecordCache& cache, bool add, bool& isNew,
                              TStorageValue* oldValue = nullptr);
    // Announces the items of a write to come, so that a writer of many records overlaps the
    // lookups' cache misses; changes nothing.
    void Prefetch(std::span<const int32_t> items) const;
    // Values set as they are (a visual's results, copies between fields), by record.
    void SetDoubleValue(TRecordRef record, int32_t field, double value);
    void SetStringValue(TRecordRef record, int32_t field, TStringView value);
    void SetDerivationCount(TRecordRef record, int64_t count);
    // Removes the record of the items; false when there is none.
    bool DeleteRecord(std::span<const int32_t> items);
    // Adds a new record whose items come after those of every record held, straight to the end of
    // the ordered records, with its values as they are (no field's kind combines them): what a
    // reader of records in key order (a storage file) does, with no search, no delta and no
    // ordering afterwards. doubles and strings hold one value per field, in field order; the
    // derivation count is kept only when the storage keeps them. Items equal to or before the last
    // record's, or a storage that is not ordered, add nothing and answer false: such a record
    // goes through SetRecord.
    bool AppendRecord(std::span<const int32_t> items, std::span<const double> doubles, std::span<const TString> strings,
                      int64_t derivationCount);

    // ---- Reading records -------------------------------------------------------------------------
    // The record of the items, or kNoRecord.
    TRecordRef GetRecord(std::span<const int32_t> items) const;
    // Inline for the ordered records, which the walks read once per record and field.
    double DoubleValue(TRecordRef record, int32_t field) const {
        if (record & kDeltaRecord) return DeltaDoubleValue(record, field);
        return FDoubleColumns[static_cast<size_t>(field)][record];
    }
    int32_t StringId(TRecordRef record, int32_t field) const;
    const TString& StringValue(TRecordRef record, int32_t field) const {
        return FStringPools[static_cast<size_t>(field)].Text(StringId(record, field));
    }
    const TStringPool& StringPool(int32_t field) const { return FStringPools[static_cast<size_t>(field)]; }
    int64_t DerivationCount(TRecordRef record) const;
    void GetValue(TRecordRef record, TStorageValue& value) const;
    // The values a write of doubles and strings (add: added) would leave in the record, by the
    // rules a write follows; a record not held yet (kNoRecord) starts from 0 and empty texts.
    // Changes nothing.
    void WrittenValue(TRecordRef record, std::span<const TStorageDouble> doubles,
                      std::span<const TStorageString> strings, bool add, TStorageValue& value) const;
    // Every Double exactly 0 (a NaN is not) and every String empty.
    bool IsEmpty(TRecordRef record) const;

    // ---- The ordered records ---------------------------------------------------------------------
    // Merges the records written since the last ordering and drops the removed ones; does nothing
    // when there are none. With parallel, a large ordering sorts and gathers in parts on the shared
    // pool (the result is the same).
    void Order(bool parallel = false) const;
    bool Ordered() const { return FOrdered.load(std::memory_order_acquire); }
    // Changes whenever record positions change.
    uint64_t Version() const { return FVersion; }
    // The nodes of a level in tree order (the root's children are level 0), the first child and the
    // end of the children of an upper level's node, and the value columns by record position. Valid
    // after Order() until the next write.
    uint32_t LevelSize(int32_t level) const { return static_cast<uint32_t>(Level(level).Items.size()); }
    const int32_t* LevelItems(int32_t level) const { return Level(level).Items.data(); }
    uint32_t ChildBegin(int32_t level, uint32_t node) const { return Level(level).Begin[node]; }
    uint32_t ChildEnd(int32_t level, uint32_t node) const { return Level(level).Begin[node + 1]; }
    // The node of the item among the nodes [begin, end) of a level, by bisection; kNoNode when absent.
    uint32_t FindNode(int32_t level, uint32_t begin, uint32_t end, int32_t item) const;
    const double* DoubleColumn(int32_t field) const { return FDoubleColumns[static_cast<size_t>(field)].data(); }
    // The code columns of the ordered records, ordering them first; built (in parts with parallel)
    // when they are older than Version(). The first reader to find them so builds them while the
    // others wait, as for Order(). Valid until the next write.
    const TRecordColumns& Columns(bool parallel = false) const;
    // Whether the columns describe the ordered records as they stand, so that a reader of an ordered
    // storage takes them without a build.
    bool ColumnsKept() const { return Ordered() && FColumnsKept; }
    const int32_t* StringColumn(int32_t field) const { return FStringColumns[static_cast<size_t>(field)].data(); }

    // Visits the records in tree order. accept(level, item) decides for every node and record
    // whether it (with its whole subtree) is visited; visit(items, position) gets each accepted
    // record with one item per level. WalkPart visits the subtrees of the root's children
    // [begin, end) only, so that parts of a parallel walk split the records by their first level.
    template <typename TAccept, typename TVisit>
    void Walk(TAccept&& accept, TVisit&& visit) const;
    template <typename TAccept, typename TVisit>
    void WalkPart(uint32_t begin, uint32_t end, TAccept&& accept, TVisit&& visit) const;
    // Visits the nodes of one level in tree order, descending no deeper: visit(items, node) gets
    // the items of the levels down to that one.
    template <typename TAccept, typename TVisit>
    void WalkNodes(int32_t level, TAccept&& accept, TVisit&& visit) const;
    // Removes every record a walk with accept reaches and test(items, position) holds for;
    // answers how many went. The records keep their order.
    template <typename TAccept, typename TTest>
    int64_t DeleteRecords(TAccept&& accept, TTest&& test);
    // Removes the empty records (IsEmpty) and answers how many went.
    int64_t Clean();
    // The distinct item numbers used on a level, ascending.
    std::vector<int32_t> GetItems(int32_t level) const;
    // For every record a walk with accept reaches and check(items, position) holds for: every entry
    // of sums counts it and adds its Double FieldIndex. Count and Sum add onto what they hold.
    template <typename TAccept, typename TCheck>
    void LoadSums(TAccept&& accept, TCheck&& check, TStorageSumArray& sums) const;

private:
    double DeltaDoubleValue(TRecordRef record, int32_t field) const;
    struct TLevel {
        TLargeVector<int32_t> Items;
        // Above the last level: the first child of each node, and one past the last child.
        TLargeVector<uint32_t> Begin;
    };

    const TLevel& Level(int32_t level) const { return FLevels[static_cast<size_t>(level)]; }
    uint32_t OrderedCount() const { return FDimensions.empty() ? 0 : LevelSize(LastLevel()); }
    bool IsRemoved(uint32_t position) const {
        return FRemovedCount != 0 && (FRemoved[position >> 6] >> (position & 63)) & 1;
    }
    void MarkRemoved(uint32_t position);
    void Revive(uint32_t position);
    // The position of the items among the ordered records, removed ones included, or kNoNode.
    uint32_t FindOrdered(const int32_t* items) const;
    TRecordRef FindOrAddRecord(const int32_t* items, bool& isNew);
    TRecordRef AddDeltaRecord(const int32_t* items, bool& isNew);
    void WriteRecord(TRecordRef record, std::span<const TStorageDouble> doubles,
                     std::span<const TStorageString> strings, bool add, bool isNew, TStorageValue* oldValue);
    double& DoubleCell(TRecordRef record, int32_t field);
    int32_t& StringCell(TRecordRef record, int32_t field);
    void Changed();
    void UpdateInfos();
    // Orders the records and makes the delta ready for rows of the current shape.
    void ReshapeRecords();
    void Rebuild(bool parallel) const;
    template <typename TAccept, typename TVisit>
    void WalkLevel(int32_t level, uint32_t begin, uint32_t end, int32_t* items, TAccept& accept, TVisit& visit) const;
    template <typename TAccept, typename TVisit>
    void WalkLevelNodes(int32_t level, int32_t stop, uint32_t begin, uint32_t end, int32_t* items, TAccept& accept,
                        TVisit& visit) const;

    TStorageDimensionArray FDimensions;
    TFieldArray FDoubles;
    TFieldArray FStrings;
    int32_t FDateDimension = -1;
    int32_t FTimeDimension = -1;
    bool FHasDerivation = false;
    int64_t FCount = 0;
    std::vector<TStringPool> FStringPools;

    // What Order() rebuilds: the ordered records, their values, the marks of removed ones and the
    // delta. Order() is a read to its callers, so these change under const, guarded by
    // FOrderMutex while readers may run at once.
    mutable std::vector<TLevel> FLevels;
    mutable std::vector<TLargeVector<double>> FDoubleColumns;
    mutable std::vector<TLargeVector<int32_t>> FStringColumns;
    mutable TLargeVector<int64_t> FDerivation;
    mutable std::vector<uint64_t> FRemoved;
    mutable uint32_t FRemovedCount = 0;
    mutable TStorageDelta FDelta;
    mutable uint64_t FVersion = 0;
    mutable std::atomic<bool> FOrdered{true};
    mutable std::mutex FOrderMutex;
    // Built under FOrderMutex; FColumnsVersion is the version they were built for. FColumnsKept:
    // they describe the ordered records as they stand (the delta and removal marks aside), so that
    // an ordering may keep them and a reader of a version that moved without an ordering (a record
    // of the delta removed) needs no build.
    std::unique_ptr<TRecordColumns> FColumns;
    mutable std::atomic<uint64_t> FColumnsVersion{UINT64_MAX};
    mutable bool FColumnsKept = false;
};

template <typename TAccept, typename TVisit>
void TStorage::WalkLevel(int32_t level, uint32_t begin, uint32_t end, int32_t* items, TAccept& accept,
                         TVisit& visit) const {
    const TLevel& nodes = Level(level);
    const int32_t* item = nodes.Items.data();
    if (level == LastLevel()) {
        for (uint32_t position = begin; position < end; ++position) {
            if (!accept(level, item[position])) continue;
            items[level] = item[position];
            visit(static_cast<const int32_t*>(items), position);
        }
        return;
    }
    const uint32_t* first = nodes.Begin.data();
    for (uint32_t node = begin; node < end; ++node) {
        if (!accept(level, item[node])) continue;
        items[level] = item[node];
        WalkLevel(level + 1, first[node], first[node + 1], items, accept, visit);
    }
}

template <typename TAccept, typename TVisit>
void TStorage::WalkPart(uint32_t begin, uint32_t end, TAccept&& accept, TVisit&& visit) const {
    Order();
    if (FDimensions.empty()) return;
    std::vector<int32_t> items(FDimensions.size());
    WalkLevel(0, begin, end, items.data(), accept, visit);
}

template <typename TAccept, typename TVisit>
void TStorage::Walk(TAccept&& accept, TVisit&& visit) const {
    Order();
    if (FDimensions.empty()) return;
    WalkPart(0, LevelSize(0), accept, visit);
}

template <typename TAccept, typename TVisit>
void TStorage::WalkLevelNodes(int32_t level, int32_t stop, uint32_t begin, uint32_t end, int32_t* items,
                              TAccept& accept, TVisit& visit) const {
    const TLevel& nodes = Level(level);
    const int32_t* item = nodes.Items.data();
    for (uint32_t node = begin; node < end; ++node) {
        if (!accept(level, item[node])) continue;
        items[level] = item[node];
        if (level == stop) {
            visit(static_cast<const int32_t*>(items), node);
        } else {
            WalkLevelNodes(level + 1, stop, nodes.Begin[node], nodes.Begin[node + 1], items, accept, visit);
        }
    }
}

template <typename TAccept, typename TVisit>
void TStorage::WalkNodes(int32_t level, TAccept&& accept, TVisit&& visit) const {
    Order();
    if (level < 0 || level > LastLevel()) return;
    std::vector<int32_t> items(FDimensions.size());
    WalkLevelNodes(0, level, 0, LevelSize(0), items.data(), accept, visit);
}

template <typename TAccept, typename TTest>
int64_t TStorage::DeleteRecords(TAccept&& accept, TTest&& test) {
    int64_t removed = 0;
    Walk(accept, [&](const int32_t* items, uint32_t position) {
        if (!test(items, position)) return;
        MarkRemoved(position);
        ++removed;
    });
    if (removed != 0) Order();
    return removed;
}

template <typename TAccept, typename TCheck>
void TStorage::LoadSums(TAccept&& accept, TCheck&& check, TStorageSumArray& sums) const {
    Walk(accept, [&](const int32_t* items, uint32_t position) {
        if (!check(items, position)) return;
        for (TStorageSum& sum : sums) {
            ++sum.Count;
            sum.Sum += FDoubleColumns[static_cast<size_t>(sum.FieldIndex)][position];
        }
    });
}

}  // namespace molvex
