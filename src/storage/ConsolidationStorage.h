#pragma once

// The result of one consolidation: the source records that the filters admit, aggregated along the
// selected dimensions (converted to other date or time dimensions where a select asks) into one
// result record per combination of result items, with one aggregated value per result field.
//
// Filling. Either a scan of the source's code columns (ConsolidationScan.h), which a source of
// kScanRecords records or more takes unless the plan asks otherwise, or one walk over the source in
// its tree order; both aggregate the same records in the same order. In the walk a rejected node
// skips its subtree, and each admitted record is aggregated into the result record of its result
// items, found by a hash of the items with a fast path for the previous record's items. The result
// records and their aggregated values are flat arrays (items, cells, texts), not a heap object per
// record.
//
// Parallel fill. The source is split into parts by the result item of the first result level:
// every part walks the whole source but enters, on the source level that feeds that result level,
// only the items whose result item falls to it (its number modulo the number of parts; items whose
// conversion fails fall to one fixed part). So every result record is made and fed by one part
// alone, from the source records in the same walk order as in a sequential fill, and the answers
// of both are bit-identical; the parts share nothing they write and take no lock. Partial sums of
// one record are merged only when the certificate proves every addition exact (the scan's rule).
//
// Afterwards the records stand in the lexicographic order of their result items, which is the
// order of the answer rows until a sort reorders the rows.

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/StorageSelect.h"
#include "storage/TypeConsolidation.h"
#include "storage/TypeStorage.h"
#include "storage/UtilValueCalc.h"

namespace molvex {

class TConsolidationSort;
class TConsolidationVisual;

class TConsolidationStorage {
public:
    TConsolidationStorage() = default;
    TConsolidationStorage(const TConsolidationStorage&) = delete;
    TConsolidationStorage& operator=(const TConsolidationStorage&) = delete;

    // ---- Filling (once per object) ---------------------------------------------------------------
    // Builds the result's levels and fields from the plan's selects (setting each select's
    // NewActive and NewStorageIndex) and aggregates every admitted source record, in parallel when
    // the plan allows it. An invalid items filter leaves the result empty. False only when the
    // plan's stop flag ended the walk.
    bool ConsolidateRecords(const TConsolidationPlan& plan);
    // The item combinations that hold records (no values): the walk stops at the deepest level that
    // has a dimension select or an item condition. With find, a combination is kept only when its
    // item of the select list's last dimension is among find's items.
    bool ConsolidateItems(const TConsolidationPlan& plan, const TItemBits* find = nullptr);
    // Whether the last fill ran in parallel, and in how many parts (1 for a sequential fill).
    bool Parallel() const { return FParallel; }
    int32_t Parts() const { return FParts; }
    // How the last fill read its source.
    TConsolidationPath Path() const { return FPath; }
    // The record ranges the last scan read where the tree gave them (0: none held an admitted
    // record); -1 when it read every record, or walked.
    int64_t ScanRanges() const { return FRanges; }

    // ---- Structure ---------------------------------------------------------------------------------
    // The dimension number of each result level (kDefaultDimension for the default level).
    const std::vector<int32_t>& Levels() const { return FLevels; }
    int32_t LevelsCount() const { return static_cast<int32_t>(FLevels.size()); }
    const TFieldArray& Doubles() const { return FDoubles; }
    const TFieldArray& Strings() const { return FStrings; }
    int32_t DoublesCount() const { return static_cast<int32_t>(FDoubles.size()); }
    int32_t StringsCount() const { return static_cast<int32_t>(FStrings.size()); }

    // ---- Records, in the order of their result items -------------------------------------------------
    int64_t Count() const { return FCount; }
    const int32_t* Items(uint32_t record) const { return FKeys.data() + static_cast<size_t>(record) * FLevels.size(); }
    const TAggregateDouble& DoubleCell(uint32_t record, int32_t field) const {
        return FCells[static_cast<size_t>(record) * FDoubles.size() + static_cast<size_t>(field)];
    }
    double DoubleValue(uint32_t record, int32_t field) const { return DoubleCell(record, field).Value; }
    const TString& StringValue(uint32_t record, int32_t field) const {
        return FTexts[static_cast<size_t>(record) * FStrings.size() + static_cast<size_t>(field)];
    }
    // The item numbers a CountItems field counted, ascending; empty for other fields.
    const std::vector<int32_t>& Counter(uint32_t record, int32_t field) const;
    // The record of the result items (one per level; none for the default level), or kNoRecord.
    uint32_t GetRecord(std::span<const int32_t> items) const;
    // The distinct items of a result level, ascending.
    std::vector<int32_t> GetItems(int32_t level) const;
    // A select's column of a record: its result item, value or text.
    int32_t SelectItem(uint32_t record, const TSelect& select) const { return Items(record)[select.NewStorageIndex]; }
    double SelectDouble(uint32_t record, const TSelect& select) const;
    const TString& SelectString(uint32_t record, const TSelect& select) const;
    // Every Double rounded to 8 decimal places is 0 (a NaN is not) and every String empty.
    bool IsEmpty(uint32_t record) const;
    // The same test on a record's answer row, whose Double and String columns (calculated ones too)
    // are the visual's when there is one: an empty row is left out where NULLS is false.
    bool IsEmptyRow(uint32_t record, const TConsolidationVisual* visual) const;

    // ---- Answer rows ---------------------------------------------------------------------------------
    // The rows are the records in their order, sorted by the ordinary columns of the sort, then
    // handed to the visual one by one with the totals, then sorted again when the sort names a
    // calculated column. Both may be nullptr. A limit above 0 says that only the first limit rows
    // will be read: without a visual or a calculated key the sort then needs to place only those.
    void LoadRows(const TConsolidationSort* sort, TConsolidationVisual* visual, int32_t limit = 0);
    // The record of each row, in row order.
    const std::vector<uint32_t>& Rows() const { return FRows; }
    int64_t RowCount() const { return static_cast<int64_t>(FRows.size()); }
    // What the visual reads while it runs: per Double select (by KindIndex) the maximum, minimum and
    // sum over all rows and the sum over the rows up to the current one (CumulatedIndex, from 1).
    int32_t TotalCount() const { return FTotalCount; }
    const std::vector<double>& TotalMax() const { return FTotalMax; }
    const std::vector<double>& TotalMin() const { return FTotalMin; }
    const std::vector<double>& TotalSum() const { return FTotalSum; }
    int32_t CumulatedIndex() const { return FCumulatedIndex; }
    const std::vector<double>& CumulatedSum() const { return FCumulatedSum; }

private:
    class TPart;

    // Gives every select its result level or field (algorithm of the select list: result levels in
    // source level order, one per distinct target dimension of a level; fields shared by selects of
    // the same source and kind unless grouped).
    void BuildFromSelect(TStorageSelect& selects);
    // The parts of a parallel fill, or 0 when the fill runs sequentially.
    int32_t ParallelParts(const TConsolidationPlan& plan, int32_t& level, const TItemConversion*& conversion) const;
    // Takes the records of the parts into this storage in the order of their result items.
    void Gather(std::vector<TPart>& parts);

    const TStorageSelect* FSelects = nullptr;
    std::vector<int32_t> FLevels;
    TFieldArray FDoubles;
    TFieldArray FStrings;
    // Per Double field its slot among the CountItems fields, or -1.
    std::vector<int32_t> FCounterSlots;
    int32_t FCounterCount = 0;
    int32_t FParts = 1;
    bool FParallel = false;
    TConsolidationPath FPath = TConsolidationPath::cpWalk;
    int64_t FRanges = -1;

    int64_t FCount = 0;
    std::vector<int32_t> FKeys;
    std::vector<TAggregateDouble> FCells;
    TStringList FTexts;
    std::vector<std::vector<int32_t>> FCounters;

    std::vector<uint32_t> FRows;
    int32_t FTotalCount = 0;
    std::vector<double> FTotalMax;
    std::vector<double> FTotalMin;
    std::vector<double> FTotalSum;
    int32_t FCumulatedIndex = 0;
    std::vector<double> FCumulatedSum;
};

}  // namespace molvex
