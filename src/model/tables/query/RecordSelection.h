#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/FieldsFilterParser.h"
#include "model/tables/query/ItemsFilterPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordRequest.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

class TDataCommand;
class TDimensionList;
class TStorage;

// The selection of a record operation over one table storage: the item filters (FILTER,
// FILTERATTRIBUTE, FILTERRANGE, FILTERTREE, FILTERTREEFACTOR) and the field filter (FILTERFIELD)
// join the request's items and fields filters as the request's walk reaches them, so the first
// failing one ends the walk with its error in the command's output. After the walk Close marks an
// attribute filter that matched nothing (the walk then reads nothing: no error) and collects the
// factor levels; Load narrows by the permissions and makes the engine's plan.
class TRecordSelection {
public:
    TRecordSelection(TStorage& storage, TDimensionList& dimensions, TDataCommand& command);

    TLevelDimensions& Levels() { return FLevels; }
    TItemsFilterPlanner& ItemsFilter() { return FItemsFilter; }
    TStorageFieldsFilter& FieldsFilter() { return FFieldsFilter; }
    TConversionPlan& Conversions() { return FConversions; }
    const TStorageItemsFilter& Plan() const { return FPlan; }

    // Applies one filter parameter (any other passes); false with the error written.
    bool Apply(const TRecordParameter& parameter, const TRecordItemFlags& flags);
    // SUBTABLE: the subtable's filters narrow the items filter as it is loaded, whatever filter lines
    // come before or after; nullptr drops an earlier one.
    void ApplySubtable(const TItemsFilterSubtable* subtable) { FItemsFilter.SetSubtable(subtable); }
    // After the walk: the factor levels (when FILTERTREEFACTOR is accepted) and the attribute check.
    void Close(bool treeFactor);
    // The engine's plan for a reading walk (create false) or a record creation.
    void Load(bool create);

    // A walk's tests over the plan: a level's item, and a record's fields.
    bool Admits(int32_t level, int32_t item) const { return FPlan.Admits(level, item); }
    bool CheckFields(const int32_t* items, TRecordRef record) const { return FFieldsFilter.Check(items, record); }

private:
    TDataCommand& FCommand;
    TLevelDimensions FLevels;
    TItemsFilterPlanner FItemsFilter;
    TStorageFieldsFilter FFieldsFilter;
    TFieldsFilterParser FFieldsParser;
    TConversionPlan FConversions;
    TStorageItemsFilter FPlan{0};
};

}  // namespace molvex
