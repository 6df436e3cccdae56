#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/ConversionPlan.h"
#include "model/tables/FieldsFilterParser.h"
#include "model/tables/ItemsFilterPlanner.h"
#include "model/tables/StorageDimensions.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

class TDataCommand;
class TDimensionList;
class TStorage;

// The record parameters a table's record operations read, in the order of the request's lines.
enum class TRecordOption : uint8_t {
    roAdd,
    roAverage,
    roCalcDouble,
    roCalcString,
    roChange,
    roCheck,
    roCopy,
    roCount,
    roCountItems,
    roDateOffset,
    roDimension,
    roDistribution,
    roFactor,
    roField,
    roFilter,
    roFilterAttribute,
    roFilterField,
    roFilterRange,
    roFilterTree,
    roFilterTreeFactor,
    roGroupAverage,
    roGroupCount,
    roGroupCountItems,
    roGroupMax,
    roGroupMin,
    roGroupSum,
    roItem,
    roMax,
    roMin,
    roPercent,
    roRecord,
    roSort,
    roSubtable,
    roSum,
    roTablecalculation,
    roTarget,
    roTotalDimension,
    roValue
};

struct TRecordParameter {
    TRecordOption Option = TRecordOption::roFilter;
    TString Text;
};
using TRecordParameterArray = std::vector<TRecordParameter>;

// What a record operation reads of its request: the parameter lines it walks, in input order
// (the order decides which error comes first and the order of output columns), and the options
// read once from the first line of their name, wherever it stands.
struct TRecordSelectionOptions {
    TRecordParameterArray Parameters;
    // The RECORD values (Set Records reads nothing else in order), as views of the command's input
    // lines: a request may carry a million of them.
    std::vector<TStringView> Records;
    // Output options (the record queries use them).
    bool AddName = true;
    bool NameWhenEmpty = true;
    bool Nulls = true;
    bool Parallel = true;
    // 64-bit: "Show Records" declares both as Int64.
    int64_t MaxRecords = 500000;
    int64_t StartRecord = 0;
    TString Find;
    // Off only for "FALSE".
    bool NullFactor = true;
    bool Adjust = true;
    // On only for "TRUE".
    bool GroupsToFilters = false;
    bool CreateItems = false;
    bool Add = false;
    bool Check = false;

    static TRecordSelectionOptions Read(const TDataCommand& command);
};

// The flags an item option hands to the items filter: the shift of main-date items, whether tree
// sums of factor 0 keep their items, and whether date items are noted as filter dates.
struct TRecordItemFlags {
    int32_t DateOffset = 0;
    bool NullFactor = true;
    bool FromFilter = false;
};

// The option walk of a record operation over one table storage: applies the item options
// (FILTER, FILTERATTRIBUTE, FILTERRANGE, FILTERTREE, FILTERTREEFACTOR), the field filter
// (FILTERFIELD) and SUBTABLE to the request's items and fields filters, each at once, so the first
// failing one ends the walk with its error in the command's output. After the walk Close marks an
// attribute filter that matched nothing (the walk then reads nothing: no error) and collects the
// factor levels; Load narrows by the permissions and makes the engine's plan.
class TRecordSelection {
public:
    TRecordSelection(TStorage& storage, TDimensionList& dimensions, TDataCommand& command);

    TStorageDimensions& Levels() { return FLevels; }
    TItemsFilterPlanner& ItemsFilter() { return FItemsFilter; }
    TStorageFieldsFilter& FieldsFilter() { return FFieldsFilter; }
    TConversionPlan& Conversions() { return FConversions; }
    const TStorageItemsFilter& Plan() const { return FPlan; }

    // Whether the option is one of the walk's.
    static bool IsSelection(TRecordOption option);
    // Whether the option is a value column of a consolidation (a field, a grouped field or a
    // calculated field), which the planner reads in the order of their lines.
    static bool IsValueColumn(TRecordOption option);
    // Applies one selection parameter; false with the error written.
    bool Apply(const TRecordParameter& parameter, const TRecordItemFlags& flags);
    // SUBTABLE: the table's subtables come later, so every name is "Not found." with Subtable.
    bool ApplySubtable(TStringView name);
    // After the walk: the factor levels (when FILTERTREEFACTOR is accepted) and the attribute check.
    void Close(bool treeFactor);
    // The engine's plan for a reading walk (create false) or a record creation.
    void Load(bool create);

    // A walk's tests over the plan: a level's item, and a record's fields.
    bool Admits(int32_t level, int32_t item) const { return FPlan.Admits(level, item); }
    bool CheckFields(const int32_t* items, TRecordRef record) const { return FFieldsFilter.Check(items, record); }

private:
    TDataCommand& FCommand;
    TStorageDimensions FLevels;
    TItemsFilterPlanner FItemsFilter;
    TStorageFieldsFilter FFieldsFilter;
    TFieldsFilterParser FFieldsParser;
    TConversionPlan FConversions;
    TStorageItemsFilter FPlan{0};
};

}  // namespace molvex
