#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/RecordRequest.h"
#include "storage/ConsolidationSort.h"
#include "storage/StorageSelect.h"
#include "storage/TypeConsolidation.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TConsolidationStorage;
class TDataCommand;
class TDimensionList;
class THttpCommandStrings;
class TItemsFilterPlanner;
class TLevelDimensions;
class TQueryVisual;
class TRecordSelection;
class TStorageFieldsFilter;
class TStorageItemsFilter;
class TTable;

// What a consolidation reads besides its columns and filters: the request's switches, and the
// server's threads per query (DataServiceMaxThreadsPerQuery) with the size below which one thread
// consolidates.
struct TConsolidationOptions {
    TRecordSwitches Switches;
    int32_t Threads = 1;
    int64_t ParallelRecords = 100000;

    // The switches with the server's threads.
    static TConsolidationOptions Of(const TRecordSwitches& switches);
    // MAXRECORDS as the answer's limit: a number beyond 32 bits is none.
    int32_t MaxRecords() const;
};

// The totals over the rows of a consolidation along a tree or a formula: the rows counted and, per
// Double field, the sum, the minimum and the maximum.
struct TRowTotals {
    int32_t Count = 0;
    std::vector<double> Max;
    std::vector<double> Min;
    std::vector<double> Sum;

    // Zero totals for the given number of Double fields.
    void Reset(int32_t doubles) {
        Count = 0;
        Max.assign(static_cast<size_t>(doubles), 0.0);
        Min.assign(static_cast<size_t>(doubles), 0.0);
        Sum.assign(static_cast<size_t>(doubles), 0.0);
    }
};

// Consolidate Records over one table storage: reads the columns and the sort into the engine's
// select list and sort, makes the engine's plan (with the items and fields filters the caller
// built from the same request), runs it and writes the answer. The plan's conversion arrays live
// here, so the planner outlives the consolidation it plans.
class TConsolidationPlanner {
public:
    // filter is the request's items filter, which GROUPSTOFILTERS and the date groups add to, or
    // nullptr.
    TConsolidationPlanner(const TLevelDimensions& levels, TDimensionList& dimensions,
                          const TConsolidationOptions& options = {}, TItemsFilterPlanner* filter = nullptr)
        : FLevels(levels), FDimensions(dimensions), FOptions(options), FFilter(filter) {}

    TStorageSelect& Selects() { return FSelects; }
    // The conversion arrays of the request, for the items filter's plan too.
    TConversionPlan& Conversions() { return FConversions; }
    TConsolidationSort& Sort() { return FSort; }
    const TConsolidationOptions& Options() const { return FOptions; }

    // Consolidate Records and its totals run the request's visual: calculated fields are taken.
    void AllowCalculated() { FCalculated = true; }
    // A column parameter into the selects, or a SORT into the sort keys; any other parameter
    // passes. False with the error written.
    bool Add(TDataCommand& command, const TRecordParameter& parameter);
    // Only the value columns: fields, grouped fields and calculated fields, for the consolidations
    // along a tree or formula, whose one dimension is the tree's or formula's.
    bool AddValue(TDataCommand& command, const TRecordParameter& parameter);
    // The request's lines in their order: its filters and the table's subtable it names into
    // selection, its columns (with valuesOnly the value columns alone) and sort keys here; false at
    // the first failing line, its error written.
    bool Apply(const TTable& table, const TRecordRequest& request, TRecordSelection& selection, TDataCommand& command,
               bool valuesOnly = false);
    // The date groups of the selects (TSelectPlanner::CreateDateGroups), once the filter is closed
    // and before it is loaded.
    bool CreateDateGroups(THttpCommandStrings& output);
    // SORT: [Caption].[Order] entries, the order ASCENDING, ASC, A (the default), DESCENDING, DESC
    // or D.
    bool AddSort(TStringView text, THttpCommandStrings& output);
    static bool ParseSortOrder(TStringView text, TOrder& order, THttpCommandStrings& output);
    // The engine's plan over the filters (nullptr: none). It stops when a stop of the database is
    // asked for: the consolidation then answers false, and its result is incomplete.
    TConsolidationPlan Plan(const TStorageItemsFilter* itemsFilter, const TStorageFieldsFilter* fieldsFilter);
    // The answer of a consolidation that a stop of the database ended: "Database stopped."; false.
    static bool Stopped(THttpCommandStrings& output);
    // The request's visual lines (VISUALGROUP, VISUALITEM ...) into visual, followed by the lines of
    // the table calculation the request names in table; false with the error of the first bad line.
    static bool ParseVisual(TDataCommand& command, TQueryVisual& visual, const TTable* table);
    // The table that Apply read the request for, whose table calculation the visual takes.
    const TTable* Table() const { return FTable; }
    // The dates the request's filter named, which the visual's date filter function asks about.
    void LoadFilterDates(TQueryVisual& visual) const;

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
    const TLevelDimensions& FLevels;
    TDimensionList& FDimensions;
    TConversionPlan FConversions;
    TStorageSelect FSelects;
    TConsolidationSort FSort;
    TConsolidationOptions FOptions;
    TItemsFilterPlanner* FFilter = nullptr;
    bool FCalculated = false;
    const TTable* FTable = nullptr;
};

}  // namespace molvex
