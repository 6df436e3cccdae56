#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/ConversionPlan.h"
#include "storage/ConsolidationSort.h"
#include "storage/StorageSelect.h"
#include "storage/TypeConsolidation.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TConsolidationStorage;
class TDataCommand;
class TDimensionList;
class TItemsFilterPlanner;
class TStorageDimensions;
class TStorageFieldsFilter;
class TStorageItemsFilter;

// The column parameters of a consolidation, each with its value, in the order the request gives
// them: that order is the order of the answer's fields.
enum class TSelectParameterKind : uint8_t {
    spDimension,
    spTotalDimension,
    spField,
    spGroup,
    spCalcDouble,
    spCalcString
};

struct TSelectParameter {
    TSelectParameterKind Kind = TSelectParameterKind::spDimension;
    // The aggregation kind of a field or grouped field.
    TValueCalc ValueCalc = TValueCalc::vcSum;
    TString Text;
};

// What Consolidate Records reads of its request besides the filters.
struct TConsolidationOptions {
    std::vector<TSelectParameter> Selects;
    // The SORT values in order.
    TStringList Sorts;
    int32_t MaxRecords = 500000;
    bool Nulls = true;
    bool AddName = true;
    bool NameWhenEmpty = true;
    bool Parallel = true;
    // Group items below tree sums: with items of factor 0 (NULLFACTOR), and whether the items the
    // user may not read stay (GROUPSTOFILTERS).
    bool NullFactor = true;
    bool GroupsToFilters = false;
    // The server's DataServiceMaxThreadsPerQuery.
    int32_t Threads = 1;
    // Sources smaller than this are consolidated by one thread.
    int64_t ParallelRecords = 100000;
    // Show Table Items: the pattern the items of the last named dimension must match.
    TString Find;

    // The command's parameters (the columns in the order of its lines) and the server's threads
    // per query.
    static TConsolidationOptions Read(const TDataCommand& command);
};

// Consolidate Records over one table storage: reads the columns and the sort into the engine's
// select list and sort, makes the engine's plan (with the items and fields filters the caller
// built from the same request), runs it and writes the answer. The plan's conversion arrays live
// here, so the planner outlives the consolidation it plans.
class TConsolidationPlanner {
public:
    TConsolidationPlanner(const TStorageDimensions& levels, TDimensionList& dimensions)
        : FLevels(levels), FDimensions(dimensions) {}

    TStorageSelect& Selects() { return FSelects; }
    // The conversion arrays of the request, for the items filter's plan too.
    TConversionPlan& Conversions() { return FConversions; }
    TConsolidationSort& Sort() { return FSort; }
    const TConsolidationOptions& Options() const { return FOptions; }

    // The columns and the sort keys, each parameter in turn; false at the first error. filter is the
    // request's items filter while its parameters are read (GROUPSTOFILTERS adds to it), or
    // nullptr.
    bool Parse(TDataCommand& command, const TConsolidationOptions& options, TItemsFilterPlanner* filter = nullptr);
    // The date groups of the selects (TSelectPlanner::CreateDateGroups), once the filter is closed
    // and before it is loaded.
    bool CreateDateGroups(TDataCommand& command);
    // SORT: [Caption].[Order] entries, the order ASCENDING, ASC, A (the default), DESCENDING, DESC
    // or D.
    bool AddSort(TDataCommand& command, TStringView text);
    static bool ParseSortOrder(TDataCommand& command, TStringView text, TOrder& order);
    // The engine's plan over the filters (nullptr: none). It stops when a stop of the database is
    // asked for: the consolidation then answers false, and its result is incomplete.
    TConsolidationPlan Plan(const TStorageItemsFilter* itemsFilter, const TStorageFieldsFilter* fieldsFilter);
    // The answer of a consolidation that a stop of the database ended: "Database stopped."; false.
    static bool Stopped(TDataCommand& command);

    // The whole answer of a parsed request: "No dimension or calculation set." without a column,
    // "Field not found." for a sort caption no column has; otherwise the rows as records, the
    // statistic Parallel=True when the walk ran in parallel, Records and "OK".
    bool ConsolidateRecordsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                    const TStorageItemsFilter* itemsFilter, const TStorageFieldsFilter* fieldsFilter);

    // Show Table Items: the combinations of the table's items that hold records, one column per
    // dimension select (every level when none is named), sorted as asked; with a FIND pattern only
    // combinations whose item of the last named dimension matches it.
    bool ConsolidateItemsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                  const TStorageItemsFilter* itemsFilter);

private:
    const TStorageDimensions& FLevels;
    TDimensionList& FDimensions;
    TConversionPlan FConversions;
    TStorageSelect FSelects;
    TConsolidationSort FSort;
    TConsolidationOptions FOptions;
    TItemsFilterPlanner* FFilter = nullptr;
};

}  // namespace molvex
