#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/TypeDate.h"
#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"
#include "model/trees/TypeTree.h"

namespace molvex {

class TConversionPlan;
class TDataCommand;
class TDimension;
class TDimensionList;
class TItemsFilterSubtable;
class TLevelDimensions;
class TStorageItemsFilter;
class TTree;

// Reads a command's item filters over one storage (FILTER, FILTERRANGE, FILTERTREE,
// FILTERTREEFACTOR, FILTERATTRIBUTE, a subtable and the caller's item permissions) and turns them
// into the engine's items filter (TStorageItemsFilter). It keeps per level the filters of each
// dimension that reaches the level, as sorted item numbers: the level's own dimension, and on the
// storage's date or time level the other fixed date or time dimensions its items convert to (a
// day's month of year). Its life has three stages: the add operations, in the order of the
// parameters, each writing its error to the command's output and answering false; closing
// (LoadTreeFactor, CheckAttributeDimensions, and for lookups Consolidate); and LoadAndOptimize,
// which narrows the filters by the subtable and the permissions and fills the engine's plan.
class TItemsFilterPlanner {
public:
    // The selected items of one dimension on one level, ascending. Restricted marks a filter that
    // a subtable or the permissions narrowed: left without items it admits nothing, where a filter
    // never given an item sets no condition.
    struct TFilter {
        const TDimension* Dimension = nullptr;
        std::vector<int32_t> Items;
        bool Restricted = false;
    };
    using TFilterArray = std::vector<TFilter>;

    // dimensions is the database's list that levels was made with (item references are parsed in
    // it); errors go to the command's output, and the permissions are its user's.
    TItemsFilterPlanner(const TLevelDimensions& levels, TDimensionList& dimensions, TDataCommand& command);

    // ---- Building, in the order of the command's parameters ----
    // FILTER: entries [dimension].[item], or [dimension].[tree].[sum or item] for the items below
    // that tree object (with nullFactor those of factor 0 too); any other entry is "Invalid item."
    // and nothing of the text is added. fromFilter notes the date items' names (FilterDates).
    bool AddItem(TStringView text, int32_t dateOffset, bool nullFactor, bool fromFilter);
    // Items of any dimension: each goes to the level of its dimension ("Dimension not in table."),
    // a date (time) item to the storage's date (time) level; a date item is first shifted by
    // dateOffset units of its dimension. "More than one date dimension." ("... time ...") when two
    // main date (time) dimensions meet. Items added before a failure stay.
    bool AddItem(TItem& item, int32_t dateOffset, bool fromFilter);
    bool AddItems(const TItemArray& items, int32_t dateOffset, bool fromFilter);
    // FILTERRANGE: entries [dimension].[first].[last], the items whose names lie between.
    bool AddItemRange(TStringView text, int32_t dateOffset, bool fromFilter);
    // FILTERTREE: entries [dimension].[tree][.[sum or item]], the items below each tree object.
    // With factor (FILTERTREEFACTOR) every sum and tree item of that name, which also give their
    // items' factors (LoadTreeFactor).
    bool AddTree(TStringView text, int32_t dateOffset, bool nullFactor, bool fromFilter, bool factor);
    bool AddTree(const TTreeObjectArray& objects, int32_t dateOffset, bool nullFactor, bool fromFilter, bool factor);
    // FILTERATTRIBUTE: entries [dimension].[attribute].[value], the items of that attribute value.
    bool AddAttribute(TStringView text, int32_t dateOffset, bool fromFilter);

    // ---- Closing, once after the last parameter ----
    // The item factors of the factor trees, on every level but the axis tree's dimension (when
    // given) and the date and time levels.
    void LoadTreeFactor(const TTree* axisTree);
    // An attribute filter that matched nothing makes the filter invalid: a walk then reads nothing,
    // instead of everything.
    void CheckAttributeDimensions();
    // A record lookup's date rule: every filter of a main date dimension also takes the items of the
    // periods of its items (DateCalcItems).
    void Consolidate(int32_t dateOffset, TDateCalc dateCalc);
    // The subtable the command names, or nullptr.
    void SetSubtable(const TItemsFilterSubtable* subtable) { FSubtable = subtable; }
    // Narrows the filters by the subtable now, once no parameter adds items any more, and forgets
    // it. A filter of a date (time) dimension narrows the table's date (time) level through its
    // conversion; a dimension the storage lacks narrows nothing. LoadAndOptimize does it when no
    // one did before; a record creation must before it fills the empty levels.
    void ApplySubtable();
    // Whether the subtable not yet applied admits the item on its dimension's level: every filter
    // of the subtable that reaches that level holds it (a date or time item converted to the
    // filter's dimension). True without a subtable.
    bool SubtableAdmits(TItem& item) const;

    // ---- Loading, right before the walk ----
    // Narrows the filters by the subtable and the caller's item permissions (an empty intersection
    // admits nothing), then fills the plan. For a reading walk (create false) a filter of every
    // item of its dimension is dropped, and one of more than half is given as its complement; a
    // record creation keeps the filters as they are.
    void LoadAndOptimize(bool create, TConversionPlan& conversions, TStorageItemsFilter& plan);
    // Record creation: a level without filters gets every item of its dimension; a date or time
    // level filtered through other dimensions gets its own items that every filter admits instead
    // (none: the level stays without filters, and nothing is created).
    void FillEmpty();
    void ReplaceDateTimeItems();
    // Empties the filters for another round of adds (a lookup per row); validity, subtable and
    // attribute dimensions stay.
    void Clear();

    // ---- What the filter holds ----
    int32_t Count() const { return static_cast<int32_t>(FLevels.size()); }
    bool Valid() const { return FValid; }
    const TFilterArray& Filters(int32_t level) const { return FLevels[static_cast<size_t>(level)].Filters; }
    const TFilter* FindFilter(int32_t level, const TDimension& dimension) const;
    // The number of items in the level's filters; the product over the levels (0 when a level has
    // none) is the records a creation visits.
    int64_t ItemsCount(int32_t level) const;
    int64_t CreateRecords() const;
    // <level>dimension:item,item#dimension:item for every level from 0: the selected items, as the
    // key of cached lookups.
    TString LookupKey() const;
    // The level whose dimension is find, or whose dimension and find are both date (time)
    // dimensions; -1 when none.
    int32_t FindFilterList(const TDimension& find) const;
    bool FindDimensionItems(const TDimension& find) const;
    // The items of every level and filter in that order; with sort by dimension number, then item
    // number.
    void GetItems(TItemArray& items, bool clear, bool sort) const;
    // The one main date (time) dimension the filters use, nullptr when none; the items of the date
    // filter that took the last date item.
    const TDimension* DateDimension() const { return FDateDimension; }
    const TDimension* TimeDimension() const { return FTimeDimension; }
    void DateFilterItems(TItemArray& items) const;
    // The names of the date items the filter parameters gave, sorted.
    const TStringList& FilterDates() const { return FFilterDates; }
    // The levels whose items carry factors, ascending, and a level's factors.
    bool TreeFactor() const { return !FTreeFactors.empty(); }
    const std::vector<int32_t>& TreeFactors() const { return FTreeFactors; }
    const std::vector<std::pair<int32_t, double>>& ItemFactors(int32_t level) const {
        return FLevels[static_cast<size_t>(level)].ItemFactors;
    }

private:
    struct TLevel {
        const TDimension* Dimension = nullptr;
        TFilterArray Filters;
        TTreeObjectArray FactorObjects;
        std::vector<std::pair<int32_t, double>> ItemFactors;
    };

    // The add operations without the final sort.
    bool AddOneItem(TItem& item, int32_t dateOffset, bool fromFilter);
    bool AddTreeObjects(const TTreeObjectArray& objects, int32_t dateOffset, bool nullFactor, bool fromFilter,
                        bool factor);
    bool AddAttributeItems(TStringView text, int32_t dateOffset, bool fromFilter);
    bool CheckDateTimeDimension(const TDimension& dimension, bool& dateMain, bool& timeMain);
    bool AddFactorObject(int32_t level, const TTreeObject& object);
    // The item into the date, time or plain filter of the level.
    void AddLevelItem(int32_t level, TItem& item, bool dateMain, int32_t dateOffset, bool fromFilter);
    TFilter& FindOrCreateFilter(int32_t level, const TDimension& dimension);
    // Appends the item number to the filter; out of order it is noted for Normalize, which sorts
    // the noted filters (repeats dropped) and answers result.
    void Append(int32_t level, TFilter& filter, int32_t number);
    bool Normalize(bool result);
    // The filter keeps only the items also listed, or takes them when it had none.
    static void Narrow(TFilter& filter, const std::vector<int32_t>& items);
    void LoadFactor(TLevel& level);
    // Whether every filter of the level admits the item of the level's dimension.
    bool CheckItem(const TLevel& level, TItem& item) const;

    const TLevelDimensions& FLevelDimensions;
    TDimensionList& FDimensions;
    TDataCommand& FCommand;
    std::vector<TLevel> FLevels;
    const TItemsFilterSubtable* FSubtable = nullptr;
    const TDimension* FDateDimension = nullptr;
    const TDimension* FTimeDimension = nullptr;
    // The filter (level, dimension) that took the last date item.
    int32_t FDateFilterLevel = -1;
    const TDimension* FDateFilterDimension = nullptr;
    TStringList FFilterDates;
    std::vector<int32_t> FTreeFactors;
    // Ascending by number, each once.
    std::vector<const TDimension*> FAttributeDimensions;
    // The filters (level, dimension) given items out of order since the last Normalize.
    std::vector<std::pair<int32_t, const TDimension*>> FUnsorted;
    bool FValid = true;
};

}  // namespace molvex
