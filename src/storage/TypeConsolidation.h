#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace molvex {

class TStorage;
class TStorageFieldsFilter;
class TStorageItemsFilter;
class TStorageSelect;

// The result item of a source item whose conversion fails: it sorts before every item, and the
// writer shows it as the conversion-error item.
inline constexpr int32_t kConversionErrorItem = -1;
// The one item of the default level that a result without dimension selects is keyed by.
inline constexpr int32_t kDefaultItem = 1;
// The dimension number of that level.
inline constexpr int32_t kDefaultDimension = -1;

// How a sort key orders its column.
enum class TOrder : uint8_t { orNone, orAscending, orDescending };

// How a consolidation reads its source records: auto scans the code columns for a source of at
// least kScanRecords records and walks the record tree for a smaller one; walk and scan choose one.
// A plan the scan cannot answer (result groups past 2^64 combinations) is walked either way.
enum class TConsolidationMethod : uint8_t { cmAuto, cmWalk, cmScan };
inline constexpr int64_t kScanRecords = 4096;

// How a consolidation did read them: the walk, or the scan sequentially (the walk's additions in
// its order), in parallel with partial sums merged where the exactness certificate proves every
// addition exact, or in parallel with each result record's sums added in record order.
enum class TConsolidationPath : uint8_t { cpWalk, cpScan, cpScanCertified, cpScanOrdered };

// What the planner knows of a dimension that the engine cannot see in the source: its number of
// items and its largest item number. A parallel fill needs them for the result's first dimension.
struct TDimensionSize {
    int32_t Dimension = -1;
    int32_t Items = 0;
    int32_t LastItem = 0;
};

// The plan of one consolidation: the source, its filters and the select list, and the parallel
// settings. Everything is resolved to levels, field indexes and arrays; nothing here is a model
// object, so a benchmark builds a plan as the planner does.
struct TConsolidationPlan {
    const TStorage* Storage = nullptr;
    // nullptr: every item of every level.
    const TStorageItemsFilter* ItemsFilter = nullptr;
    // nullptr: every record.
    const TStorageFieldsFilter* FieldsFilter = nullptr;
    // The columns; the consolidation sets each select's result level or field.
    TStorageSelect* Selects = nullptr;
    // The command's PARALLEL, and the threads one query may use (the server's
    // DataServiceMaxThreadsPerQuery).
    bool Parallel = true;
    int32_t Threads = 1;
    // A smaller source is always read by one thread.
    int64_t ParallelRecords = 100000;
    TConsolidationMethod Method = TConsolidationMethod::cmAuto;
    // The scan's morsels (the records a worker takes at once; fewer where the threads would
    // otherwise find too few), and the most result groups it indexes directly (beyond, it hashes).
    int32_t ScanMorselRecords = 65536;
    int64_t ScanDenseGroups = int64_t(1) << 22;
    // An upper level with item conditions whose nodes are this many times fewer than the records (or
    // fewer still) is walked by the scan, so that it reads only the admitted nodes' records.
    int64_t ScanRangeRecords = 64;
    // A parallel scan gives each worker at least this many records to read, and at least
    // ScanOrderedWorkerRecords where sums are added in record order (a second pass over the
    // records' values, which a small table does not repay): fewer records, fewer workers, down to
    // the sequential scan.
    int64_t ScanWorkerRecords = 65536;
    int64_t ScanOrderedWorkerRecords = 262144;
    // The sizes of the dimensions the dimension selects show; a dimension missing here is measured
    // by the items its source level holds.
    std::vector<TDimensionSize> DimensionSizes;
    // Set by another thread to end the walk early (the server stopping); checked per part of the
    // source. A stopped consolidation has an incomplete result and says so.
    const std::atomic<bool>* Stop = nullptr;
};

}  // namespace molvex
