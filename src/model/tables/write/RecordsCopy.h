#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "model/trees/TypeTree.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TConsolidationStorage;
class TDataCommand;
class THttpCommandStrings;
class TItem;
class TRecordCache;
class TRecordRequest;
class TSelectPlanner;
class TStorageSelect;
class TTable;
class TWriteStop;
struct TRecordParameter;

// Where a destination dimension takes its item from: a select of the consolidated source
// (SelectIndex at or above 0), one fixed item, or the items of a spreading column.
struct TDimensionColumn {
    enum class TSource : uint8_t { dsUnmapped, dsSelect, dsFixed, dsSpread };
    TSource Source = TSource::dsUnmapped;
    int32_t SelectIndex = -1;
    // The consolidated level of the select, once consolidated.
    int32_t StorageIndex = -1;
    // The converted select may give an item the dimension lacks (a failed conversion).
    bool Converted = false;
    TItem* Fixed = nullptr;
};
using TDimensionColumnArray = std::vector<TDimensionColumn>;

// One copied field: the source select that feeds it, the consolidated field it reads, the
// destination field it writes, and the number of its entry (a factor, or a target that becomes a
// factor once the totals are known).
struct TFieldColumn {
    int32_t SelectIndex = -1;
    int32_t KindIndex = -1;
    int32_t DestinationIndex = -1;
    double Change = 0;
    TValueCalc ValueCalc = TValueCalc::vcSum;
};
using TFieldColumnArray = std::vector<TFieldColumn>;

// A destination level whose item comes from a list: every item with its factor; the share of an
// item is its factor over FactorSum, or the whole value for a TOTAL kind.
struct TExpand {
    int32_t DimensionIndex = -1;
    TItemFactorArray Items;
    double FactorSum = 0;
    bool Total = false;
};
using TExpandArray = std::vector<TExpand>;

// Copy Records for one request: the source's records, filtered, consolidated onto the
// destination's dimensions (summed away, fixed, converted to a coarser date, or spread over a
// distribution or all items), each consolidated record written as one or more destination records
// through the destination's write path, so its visual and links see every write. The tables are
// found and their rights checked by the caller. Everything that can refuse the copy (options,
// mappings, the link guard, the number of records to write) refuses it before the first write.
class TRecordsCopy {
public:
    // maxRecords: the most records one request may write (DataServiceMaxCreateRecords).
    TRecordsCopy(TTable& source, TTable& destination, int64_t maxRecords);
    ~TRecordsCopy();

    // The whole copy: its error, or the statistic Records and "OK".
    void Load(const TRecordRequest& request, TDataCommand& command);

private:
    bool Run(const TRecordRequest& request, TDataCommand& command);
    bool AddField(const TRecordParameter& parameter, TSelectPlanner& selects, THttpCommandStrings& output);
    bool AddDimension(TDataCommand& command, TStringView text);
    bool MapSourceDimensions(TSelectPlanner& selects, THttpCommandStrings& output);
    // The records the walk will write: consolidated records times the items of every spreading
    // column; false past the limit, or past what a count holds, with the error written.
    bool CheckCount(const TConsolidationStorage& result, THttpCommandStrings& output) const;
    void LoadTargets(const TConsolidationStorage& result);
    // The consolidated level or field of every column.
    void BindColumns();
    void Walk(const TConsolidationStorage& result);
    void Expand(const TConsolidationStorage& result, uint32_t record, size_t expand, const std::vector<double>& values);
    void WriteRecord();

    TTable& FSource;
    TTable& FDestination;
    int64_t FMaxRecords;
    bool FAdd = false;
    int32_t FDateOffset = 0;
    int32_t FDateIndex = -1;
    int64_t FRecords = 0;
    TDimensionColumnArray FDimensions;
    TFieldColumnArray FDoubles;
    TFieldColumnArray FStrings;
    TExpandArray FExpands;
    // The item numbers, Doubles and Strings of the destination record being written.
    std::vector<int32_t> FNewItems;
    TStorageDoubleArray FNewDoubles;
    TStorageStringArray FNewStrings;
    std::unique_ptr<TRecordCache> FCache;
    // The select list of the source's consolidation, while Load runs.
    TStorageSelect* FSelectList = nullptr;
    // The stop of the database the walk polls per record written, while it runs.
    TWriteStop* FStop = nullptr;
};

}  // namespace molvex
