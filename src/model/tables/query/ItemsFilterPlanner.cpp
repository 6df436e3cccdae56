/*
 * Turns item references, from parameter text or item and tree objects, into sorted item-number
 * lists per storage level, and these lists into the conditions of a storage walk. An add operation
 * resolves the dimension to its level, checks the main date and time dimension, and passes each
 * item through AddLevelItem to Append; Normalize then restores the order that the later binary
 * searches rely on. FLevels carries the filters, factor objects and factors from stage to stage.
 * LoadTreeFactor must run before LoadAndOptimize, which hands over the computed factors, and the
 * adds must be finished before ApplySubtable, because Narrow cuts only what is already there.
 */
#include "model/tables/query/ItemsFilterPlanner.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>

#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/DateRangeItems.h"
#include "model/tables/query/ItemsFilterSubtable.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeItem.h"
#include "model/trees/TreeSum.h"
#include "storage/Storage.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

namespace {

// A dimension without a database counts with an offset month of 1.
int32_t OffsetMonthOf(const TDimension& dimension) {
    const TModelDatabase* database = dimension.Database();
    return database ? database->OffsetMonth() : 1;
}

// The object must hold a sum or a tree item; callers skip objects with neither before they get
// here, since the second branch dereferences TreeItem unchecked.
TTree& TreeOf(const TTreeObject& object) { return object.Sum ? object.Sum->Tree() : object.TreeItem->Tree(); }

}  // namespace

TItemsFilterPlanner::TItemsFilterPlanner(const TLevelDimensions& levels, TDimensionList& dimensions,
                                         TDataCommand& command)
    : FLevelDimensions(levels), FDimensions(dimensions), FCommand(command) {
    // One entry per storage dimension, index for index, so a level number from FLevelDimensions
    // can be used directly as an index. The vector is not resized afterwards.
    FLevels.resize(static_cast<size_t>(levels.Storage().DimensionsCount()));
    for (int32_t level = 0; level < Count(); ++level)
        FLevels[static_cast<size_t>(level)].Dimension = levels.Dimension(level);
}

// ---- Building ----

bool TItemsFilterPlanner::CheckDateTimeDimension(const TDimension& dimension, bool& dateMain, bool& timeMain) {
    THttpCommandStrings& output = FCommand.Output();
    // The first main dimension seen is recorded and stays until Clear, so the check spans all add
    // operations of a round, not just one parameter. The same dimension passes again; a different
    // one fails, and both names go into the error.
    const auto check = [&](bool main, const TDimension*& recorded, bool& isMain, const char16_t* error) {
        isMain = false;
        if (!main) return true;
        if (!recorded) recorded = &dimension;
        if (recorded == &dimension) {
            isMain = true;
            return true;
        }
        output.Error(error);
        output.Value(u"Dimension", recorded->Name() + u", " + dimension.Name());
        return false;
    };
    // When the date check fails the time check does not run, so timeMain keeps the value the
    // caller gave it.
    return check(dimension.IsDateMain(), FDateDimension, dateMain, u"More than one date dimension.") &&
           check(dimension.IsTimeMain(), FTimeDimension, timeMain, u"More than one time dimension.");
}

// Keeps a level's filters ascending by dimension number: with 3 and 9 held, 5 goes between them.
// LookupKey writes them in this order. An insert can move the other filters, so the returned
// reference holds only until the next call for the same level.
TItemsFilterPlanner::TFilter& TItemsFilterPlanner::FindOrCreateFilter(int32_t level, const TDimension& dimension) {
    TFilterArray& filters = FLevels[static_cast<size_t>(level)].Filters;
    const auto place =
        std::lower_bound(filters.begin(), filters.end(), dimension.Number(),
                         [](const TFilter& filter, int32_t n) { return filter.Dimension->Number() < n; });
    if (place != filters.end() && place->Dimension == &dimension) return *place;
    return *filters.insert(place, TFilter{&dimension, {}, false});
}

void TItemsFilterPlanner::Append(int32_t level, TFilter& filter, int32_t number) {
    // Items mostly come in number order; the others are sorted in once the operation ends, so a
    // tree of a million items in its own order costs one sort instead of a million inserts.
    if (!filter.Items.empty() && number <= filter.Items.back()) {
        // A repeat of the last number is dropped at once. Anything smaller is appended anyway and
        // noted: 4, 7, 5 is held as 4, 7, 5 until Normalize makes it 4, 5, 7. A following 6 is
        // larger than 5 and adds no note, but the filter is noted already.
        if (number == filter.Items.back()) return;
        // The note names the filter by level and dimension, not by address, because a later insert
        // into the level may move the filter.
        const std::pair<int32_t, const TDimension*> noted(level, filter.Dimension);
        if (std::find(FUnsorted.begin(), FUnsorted.end(), noted) == FUnsorted.end()) FUnsorted.push_back(noted);
    }
    filter.Items.push_back(number);
}

// Passing result through lets an add operation sort on its failure path too, so items added before
// an error are left in valid order.
bool TItemsFilterPlanner::Normalize(bool result) {
    for (const auto& [level, dimension] : FUnsorted) {
        for (TFilter& filter : FLevels[static_cast<size_t>(level)].Filters) {
            if (filter.Dimension != dimension) continue;
            std::sort(filter.Items.begin(), filter.Items.end());
            // unique removes only neighbouring repeats and therefore has to follow the sort.
            filter.Items.erase(std::unique(filter.Items.begin(), filter.Items.end()), filter.Items.end());
        }
    }
    FUnsorted.clear();
    return result;
}

const TItemsFilterPlanner::TFilter* TItemsFilterPlanner::FindFilter(int32_t level, const TDimension& dimension) const {
    for (const TFilter& filter : Filters(level))
        if (filter.Dimension == &dimension) return &filter;
    return nullptr;
}

void TItemsFilterPlanner::AddLevelItem(int32_t level, TItem& item, bool dateMain, int32_t dateOffset, bool fromFilter) {
    TItem* added = &item;
    // Only items of a main date dimension are shifted. From here on the shifted item counts: its
    // dimension selects the filter, and its number and name are what is stored.
    if (dateMain && dateOffset != 0) added = OffsetItem(item, dateOffset, OffsetMonthOf(*item.Dimension()));
    TFilter& filter = FindOrCreateFilter(level, *added->Dimension());
    Append(level, filter, added->Number());
    if (!dateMain) return;
    // Noted for date items from any source, while the names below are kept only for those that
    // came from a filter parameter.
    FDateFilterLevel = level;
    FDateFilterDimension = filter.Dimension;
    if (!fromFilter) return;
    // The names stay sorted and unique by inserting each at its place, as they do not pass through
    // Normalize.
    const auto place = std::lower_bound(FFilterDates.begin(), FFilterDates.end(), added->Name());
    if (place == FFilterDates.end() || *place != added->Name()) FFilterDates.insert(place, added->Name());
}

bool TItemsFilterPlanner::AddItem(TItem& item, int32_t dateOffset, bool fromFilter) {
    return Normalize(AddOneItem(item, dateOffset, fromFilter));
}

// Leaves the filter possibly unsorted, so the public operations wrap it in Normalize. Both checks
// come before AddLevelItem, so a rejected item changes no filter.
bool TItemsFilterPlanner::AddOneItem(TItem& item, int32_t dateOffset, bool fromFilter) {
    int32_t level = -1;
    bool conversion = false;
    bool dateMain = false;
    bool timeMain = false;
    if (!FLevelDimensions.ParseDimension(*item.Dimension(), level, conversion, FCommand.Output()) ||
        !CheckDateTimeDimension(*item.Dimension(), dateMain, timeMain))
        return false;
    AddLevelItem(level, item, dateMain, dateOffset, fromFilter);
    return true;
}

// Sorts once for the whole list instead of once per item, also when an item in the middle fails.
bool TItemsFilterPlanner::AddItems(const TItemArray& items, int32_t dateOffset, bool fromFilter) {
    for (TItem* item : items)
        if (!AddOneItem(*item, dateOffset, fromFilter)) return Normalize(false);
    return Normalize(true);
}

// Collects the items of the whole text first and adds them only when each entry has parsed.
// Two-part entries are gathered into runs, and a tree entry ends the run: with two items, a tree
// entry and another item, the first two are parsed together, then the tree, then the last one.
// This keeps the items in text order.
bool TItemsFilterPlanner::AddItem(TStringView text, int32_t dateOffset, bool nullFactor, bool fromFilter) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    TItemArray items;
    // Runs of items are parsed at once, which finds repeats without a search per entry.
    TStringArrayArray run;
    const auto parseRun = [&] {
        // An empty run counts as parsed, which happens when the text starts or ends with a tree
        // entry or has two in a row.
        const bool parsed =
            run.empty() || FDimensions.ParseItems(FCommand.Output(), FCommand.User().get(), run, false, false, items);
        run.clear();
        return parsed;
    };
    for (TStringArray& parts : entries) {
        if (parts.size() == 2) {
            run.push_back(std::move(parts));
            continue;
        }
        // The pending run is parsed before the entry's part count is judged, so an error in an
        // earlier entry is reported ahead of this one.
        if (!parseRun()) return false;
        if (parts.size() != 3) {
            FCommand.Output().Error(u"Invalid item.");
            return false;
        }
        if (!FDimensions.ParseTreeItems(FCommand.Output(), parts, nullFactor, items)) return false;
    }
    return parseRun() && AddItems(items, dateOffset, fromFilter);
}

// As with AddItem, the ranges are gathered in a local list first, so a bad entry leaves the
// filters unchanged.
bool TItemsFilterPlanner::AddItemRange(TStringView text, int32_t dateOffset, bool fromFilter) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    TItemArray items;
    for (const TStringArray& parts : entries) {
        if (parts.size() != 3) {
            FCommand.Output().Error(u"Invalid item.");
            return false;
        }
        if (!FDimensions.ParseItemRange(FCommand.Output(), parts, items)) return false;
    }
    return AddItems(items, dateOffset, fromFilter);
}

// Records an object whose tree items LoadFactor will later count. An empty object or one already
// held is accepted without being recorded again. Since objects of a second tree are refused, all
// objects held by one level belong to the same tree.
bool TItemsFilterPlanner::AddFactorObject(int32_t level, const TTreeObject& object) {
    TLevel& entry = FLevels[static_cast<size_t>(level)];
    if ((!object.Sum && !object.TreeItem) ||
        std::find(entry.FactorObjects.begin(), entry.FactorObjects.end(), object) != entry.FactorObjects.end())
        return true;
    const TTree& tree = TreeOf(object);
    THttpCommandStrings& output = FCommand.Output();
    // Only a tree that has factors is refused here. One without factors may select dates or times,
    // and LoadTreeFactor passes over those levels.
    if (tree.HasFactor() && (entry.Dimension->IsDate() || entry.Dimension->IsTime())) {
        output.Error(u"Date/time trees with factors are not allowed.");
        output.Value(u"Dimension", entry.Dimension->Name());
        return false;
    }
    for (const TTreeObject& held : entry.FactorObjects) {
        if (&TreeOf(held) == &tree) continue;
        output.Error(u"Only one factor tree allowed.");
        output.Value(u"Dimension", entry.Dimension->Name());
        output.Value(u"Tree1", TreeOf(held).Name());
        output.Value(u"Tree2", tree.Name());
        return false;
    }
    entry.FactorObjects.push_back(object);
    return true;
}

// Resolves the level for each object separately, as the objects may belong to different
// dimensions. A failure returns at once and keeps what earlier objects added; AddTree still sorts
// it.
bool TItemsFilterPlanner::AddTreeObjects(const TTreeObjectArray& objects, int32_t dateOffset, bool nullFactor,
                                         bool fromFilter, bool factor) {
    TItemArray items;
    for (const TTreeObject& object : objects) {
        if (!object.Sum && !object.TreeItem) continue;
        const TDimension& dimension = TreeOf(object).Dimension();
        int32_t level = -1;
        bool conversion = false;
        bool dateMain = false;
        bool timeMain = false;
        if (!FLevelDimensions.ParseDimension(dimension, level, conversion, FCommand.Output()) ||
            !CheckDateTimeDimension(dimension, dateMain, timeMain))
            return false;
        // Comes before the items are added, so an object refused for its factors contributes no
        // items.
        if (factor && !AddFactorObject(level, object)) return false;
        // A single tree item is taken as it is; nullFactor matters only for the items collected
        // below a sum.
        if (object.TreeItem) {
            AddLevelItem(level, *object.TreeItem->Item(), dateMain, dateOffset, fromFilter);
            continue;
        }
        object.Sum->GetItems(true, nullFactor, items);
        for (TItem* item : items) AddLevelItem(level, *item, dateMain, dateOffset, fromFilter);
    }
    return true;
}

bool TItemsFilterPlanner::AddTree(const TTreeObjectArray& objects, int32_t dateOffset, bool nullFactor, bool fromFilter,
                                  bool factor) {
    return Normalize(AddTreeObjects(objects, dateOffset, nullFactor, fromFilter, factor));
}

bool TItemsFilterPlanner::AddTree(TStringView text, int32_t dateOffset, bool nullFactor, bool fromFilter, bool factor) {
    TTreeObjectArray objects;
    return FDimensions.ParseTreeObjects(FCommand.Output(), text, factor, objects) &&
           AddTree(objects, dateOffset, nullFactor, fromFilter, factor);
}

bool TItemsFilterPlanner::AddAttribute(TStringView text, int32_t dateOffset, bool fromFilter) {
    return Normalize(AddAttributeItems(text, dateOffset, fromFilter));
}

// The caller sorts afterwards, since items of an attribute value may arrive in any order and from
// several entries for the same dimension.
bool TItemsFilterPlanner::AddAttributeItems(TStringView text, int32_t dateOffset, bool fromFilter) {
    TAttributeFilterArray attributes;
    if (!FLevelDimensions.ParseAttribute(text, attributes, FCommand.Output())) return false;
    TItemArray items;
    for (const TAttributeFilter& attribute : attributes) {
        const TDimension& dimension = *attribute.AttributeDimension;
        bool dateMain = false;
        bool timeMain = false;
        if (!CheckDateTimeDimension(dimension, dateMain, timeMain)) return false;
        const auto place =
            std::lower_bound(FAttributeDimensions.begin(), FAttributeDimensions.end(), dimension.Number(),
                             [](const TDimension* held, int32_t n) { return held->Number() < n; });
        // Recorded before the items are fetched, so that a value without items still leaves a
        // trace. CheckAttributeDimensions could not otherwise tell it from a dimension that was
        // not filtered at all.
        if (place == FAttributeDimensions.end() || *place != &dimension) FAttributeDimensions.insert(place, &dimension);
        items.clear();
        dimension.Items().AttributeItems(attribute.Attribute, items);
        for (TItem* item : items) AddLevelItem(attribute.Level, *item, dateMain, dateOffset, fromFilter);
    }
    return true;
}

// ---- Closing ----

void TItemsFilterPlanner::LoadFactor(TLevel& level) {
    // Rebuilt from the factor objects on each call, so repeating it does not add factors twice.
    level.ItemFactors.clear();
    if (level.FactorObjects.empty()) return;
    // A tree item reached through several objects counts once; an item placed twice adds both.
    std::unordered_set<const TTreeItem*> counted;
    std::map<int32_t, double> factors;
    const auto count = [&](const TTreeItem& treeItem) {
        // Overlapping objects, such as a sum and another sum below it, reach the same tree item
        // more than once; only the first visit counts.
        if (!counted.insert(&treeItem).second) return;
        // Adds up per item number: an item placed twice with factors 2 and 1 gets 3. The map also
        // yields the numbers in ascending order.
        const auto [entry, isNew] = factors.try_emplace(treeItem.Item()->Number(), treeItem.TreeFactor());
        if (!isNew) entry->second += treeItem.TreeFactor();
    };
    for (const TTreeObject& object : level.FactorObjects) {
        if (object.TreeItem) {
            count(*object.TreeItem);
            continue;
        }
        object.Sum->Tree().Walk(
            *object.Sum, [](const TTreeSum&, int32_t) { return true; },
            [&](const TTreeItem& treeItem, int32_t) { count(treeItem); });
    }
    // A factor of exactly 1 is left out. An item placed twice with 0.5 adds up to 1 and is
    // therefore not listed.
    for (const auto& [item, factor] : factors)
        if (factor != 1.0) level.ItemFactors.emplace_back(item, factor);
}

// Needs the complete factor objects, so it belongs after the last add. A level whose factors all
// come out as 1 is not listed in FTreeFactors and is later loaded without factors.
void TItemsFilterPlanner::LoadTreeFactor(const TTree* axisTree) {
    FTreeFactors.clear();
    for (int32_t index = 0; index < Count(); ++index) {
        TLevel& level = FLevels[static_cast<size_t>(index)];
        if (axisTree && &axisTree->Dimension() == level.Dimension) continue;
        if (level.Dimension->IsDate() || level.Dimension->IsTime()) continue;
        LoadFactor(level);
        if (!level.ItemFactors.empty()) FTreeFactors.push_back(index);
    }
}

void TItemsFilterPlanner::CheckAttributeDimensions() {
    // Starts from true so that a verdict from an earlier round does not persist; Clear leaves both
    // this flag and the attribute dimensions as they are.
    FValid = true;
    for (const TDimension* dimension : FAttributeDimensions) {
        const int32_t level = FindFilterList(*dimension);
        if (level < 0 || ItemsCount(level) == 0) {
            FValid = false;
            return;
        }
    }
}

// Widens the date filters, so it has to come before LoadAndOptimize: the added periods are then
// narrowed by the permissions like the selected items.
void TItemsFilterPlanner::Consolidate(int32_t dateOffset, TDateCalc dateCalc) {
    if (dateCalc == TDateCalc::dcNone) return;
    TItemArray items;
    TItemArray periods;
    for (TLevel& level : FLevels) {
        if (!level.Dimension->IsDateMain()) continue;
        for (TFilter& filter : level.Filters) {
            if (filter.Items.empty() || !filter.Dimension->IsDateMain()) continue;
            items.clear();
            // DateCalcItems works on items, so the stored numbers are looked up first; a number
            // without an item is passed over.
            for (const int32_t number : filter.Items)
                if (TItem* item = filter.Dimension->Items().FindItem(number)) items.push_back(item);
            DateCalcItems(items, dateOffset, dateCalc, OffsetMonthOf(*filter.Dimension), periods);
            // The selected items stay: both they and their periods are read.
            for (const TItem* item : periods) filter.Items.push_back(item->Number());
            // The periods were pushed directly, not through Append, so no note exists for
            // Normalize and the order is restored here. Periods may also overlap the selected
            // items, hence the removal of repeats.
            std::sort(filter.Items.begin(), filter.Items.end());
            filter.Items.erase(std::unique(filter.Items.begin(), filter.Items.end()), filter.Items.end());
        }
    }
}

// ---- Loading ----

void TItemsFilterPlanner::Narrow(TFilter& filter, const std::vector<int32_t>& items) {
    // Items must be ascending for the binary search. An untouched filter takes the list, any other
    // is intersected: 2, 5, 9 narrowed by 5, 7 leaves 5, and a further narrowing by 7 leaves
    // nothing. Restricted then stops the next call from refilling the emptied filter.
    if (filter.Items.empty() && !filter.Restricted) {
        filter.Items = items;
    } else {
        std::erase_if(filter.Items,
                      [&](int32_t number) { return !std::binary_search(items.begin(), items.end(), number); });
    }
    filter.Restricted = true;
}

// The subtable's filter is stored under its own dimension. On a date or time level it may thus
// stand beside the filter of the level's dimension, and both conditions apply.
void TItemsFilterPlanner::ApplySubtable() {
    if (!FSubtable) return;
    for (size_t index = 0; index < FSubtable->FilterCount(); ++index) {
        const std::vector<int32_t>& items = FSubtable->FilterItems(index);
        const int32_t level = FindFilterList(FSubtable->FilterDimension(index));
        if (items.empty() || level < 0) continue;
        Narrow(FindOrCreateFilter(level, FSubtable->FilterDimension(index)), items);
    }
    // Forgetting the subtable makes the call in LoadAndOptimize do nothing when the filters were
    // narrowed earlier.
    FSubtable = nullptr;
}

bool TItemsFilterPlanner::SubtableAdmits(TItem& item) const {
    if (!FSubtable) return true;
    const int32_t level = FindFilterList(*item.Dimension());
    for (size_t index = 0; index < FSubtable->FilterCount(); ++index) {
        const TDimension& dimension = FSubtable->FilterDimension(index);
        const std::vector<int32_t>& items = FSubtable->FilterItems(index);
        // A subtable filter without items, or one that reaches another level, says nothing about
        // this item.
        if (items.empty() || level < 0 || FindFilterList(dimension) != level) continue;
        const int32_t number = &dimension == item.Dimension() ? item.Number() : ConvertItemNumber(item, dimension);
        if (!std::binary_search(items.begin(), items.end(), number)) return false;
    }
    return true;
}

// Changes the filters themselves before it builds the plan, in a fixed order: narrow, drop what
// sets no condition, then translate. Dropping first would miss filters that only become empty or
// complete through the narrowing.
void TItemsFilterPlanner::LoadAndOptimize(bool create, TConversionPlan& conversions, TStorageItemsFilter& plan) {
    ApplySubtable();
    for (int32_t index = 0; index < Count(); ++index) {
        const TDimension& dimension = *FLevels[static_cast<size_t>(index)].Dimension;
        const TPermittedItemsPtr permitted = dimension.Items().PermittedItems(FCommand);
        // Permissions apply to the level's own dimension. Where other date or time dimensions
        // filter the level, this adds one more condition beside theirs.
        if (!permitted->All) Narrow(FindOrCreateFilter(index, dimension), permitted->Numbers);
    }
    // A filter never given an item sets no condition; for a reading walk neither does one that
    // holds every item of its dimension.
    for (TLevel& level : FLevels) {
        // An empty filter that is Restricted stays, and the plan gets its empty list. Comparing
        // sizes is enough to recognise a complete filter, as the numbers are unique and come from
        // that dimension. A creation keeps complete filters because CreateRecords multiplies their
        // sizes.
        std::erase_if(level.Filters, [&](const TFilter& filter) {
            if (filter.Items.empty()) return !filter.Restricted;
            return !create && filter.Items.size() == filter.Dimension->Items().Count();
        });
    }

    // Replaces whatever the plan held before, so nothing of an earlier load remains.
    plan = TStorageItemsFilter(Count());
    std::vector<int32_t> complement;
    for (int32_t index = 0; index < Count(); ++index) {
        const TLevel& level = FLevels[static_cast<size_t>(index)];
        for (const TFilter& filter : level.Filters) {
            // These numbers belong to another dimension than the level's, so the plan needs the
            // conversion along with them.
            if (filter.Dimension != level.Dimension) {
                plan.AddConvertedCondition(index, conversions.Conversion(*level.Dimension, *filter.Dimension),
                                           filter.Items);
                continue;
            }
            const TItemList& items = filter.Dimension->Items();
            // With 10 items in the dimension, 5 selected are given as they are, while 6 are given
            // as the 4 left out. An odd count rounds down: of 7 items, 4 selected already become a
            // complement of 3.
            if (create || filter.Items.size() <= items.Count() / 2) {
                plan.SetItems(index, filter.Items, false);
                continue;
            }
            // Most of the dimension: the items left out are fewer to keep.
            complement.clear();
            for (size_t position = 0; position < items.Count(); ++position) {
                const int32_t number = items.Item(position).Number();
                if (!std::binary_search(filter.Items.begin(), filter.Items.end(), number)) complement.push_back(number);
            }
            // The loop follows the position in the item list, which need not be the number order.
            std::sort(complement.begin(), complement.end());
            plan.SetItems(index, complement, true);
        }
    }
    for (const int32_t level : FTreeFactors) plan.SetFactors(level, FLevels[static_cast<size_t>(level)].ItemFactors);
    if (!FValid) plan.SetValid(false);
    // Both values are taken after narrowing and dropping, so they describe the filters the plan
    // was built from. In a reading walk a level without filters makes the record count 0.
    plan.SetCreateRecords(CreateRecords());
    plan.SetLookupKey(LookupKey());
}

// The item must belong to the level's dimension or convert to the filters' dimensions. Filters are
// joined by and; one that was never given an item is passed over, while a Restricted empty one
// rejects everything.
bool TItemsFilterPlanner::CheckItem(const TLevel& level, TItem& item) const {
    for (const TFilter& filter : level.Filters) {
        const int32_t number =
            filter.Dimension == item.Dimension() ? item.Number() : ConvertItemNumber(item, *filter.Dimension);
        if (filter.Items.empty() && !filter.Restricted) continue;
        if (!std::binary_search(filter.Items.begin(), filter.Items.end(), number)) return false;
    }
    return true;
}

void TItemsFilterPlanner::FillEmpty() {
    for (TLevel& level : FLevels) {
        // Tests for filters, not for items: a level whose filter was narrowed to nothing must not
        // be filled, or records outside the subtable would be created.
        if (!level.Filters.empty()) continue;
        TFilter filter{level.Dimension, {}, false};
        const TItemList& items = level.Dimension->Items();
        filter.Items.reserve(items.Count());
        for (size_t position = 0; position < items.Count(); ++position)
            filter.Items.push_back(items.Item(position).Number());
        std::sort(filter.Items.begin(), filter.Items.end());
        level.Filters.push_back(std::move(filter));
    }
}

// Reduces a date or time level to one filter of its own dimension, because a creation needs the
// level's own items and not conditions on converted ones. An item must pass each filter: with one
// filter on months and one on weekdays, only days that match both remain.
void TItemsFilterPlanner::ReplaceDateTimeItems() {
    for (TLevel& level : FLevels) {
        if (!level.Dimension->IsDate() && !level.Dimension->IsTime()) continue;
        // Filters that set no condition go first, so that they do not hide a level that already
        // has just its own filter. If none is left, CheckItem admits each item and the level
        // receives its whole dimension.
        std::erase_if(level.Filters, [](const TFilter& filter) { return filter.Items.empty() && !filter.Restricted; });
        if (level.Filters.size() == 1 && level.Filters[0].Dimension == level.Dimension) continue;
        TFilter own{level.Dimension, {}, false};
        const TItemList& items = level.Dimension->Items();
        for (size_t position = 0; position < items.Count(); ++position)
            if (CheckItem(level, items.Item(position))) own.Items.push_back(items.Item(position).Number());
        std::sort(own.Items.begin(), own.Items.end());
        level.Filters.clear();
        // The factor data goes along with the replaced filters. FTreeFactors needs no update, as
        // LoadTreeFactor lists no date or time level.
        level.FactorObjects.clear();
        level.ItemFactors.clear();
        // A FillEmpty after this point would take a level left without filters for an unfiltered
        // one and give it the whole dimension.
        if (!own.Items.empty()) level.Filters.push_back(std::move(own));
    }
}

// Forgetting the recorded date and time dimensions lets the next round use different ones without
// an error. FUnsorted needs no reset, since each add operation ends in Normalize, which empties
// it.
void TItemsFilterPlanner::Clear() {
    for (TLevel& level : FLevels) {
        level.Filters.clear();
        level.FactorObjects.clear();
        level.ItemFactors.clear();
    }
    FDateDimension = nullptr;
    FTimeDimension = nullptr;
    FDateFilterLevel = -1;
    FDateFilterDimension = nullptr;
    FTreeFactors.clear();
    FFilterDates.clear();
}

// ---- What the filter holds ----

int64_t TItemsFilterPlanner::ItemsCount(int32_t level) const {
    // Sums the filters without intersecting them. A level with 31 items in one filter and 2 in
    // another counts 33, so it gives the number of items to visit only once the level has a single
    // filter.
    int64_t count = 0;
    for (const TFilter& filter : Filters(level)) count += static_cast<int64_t>(filter.Items.size());
    return count;
}

int64_t TItemsFilterPlanner::CreateRecords() const {
    // Without levels the empty product would be 1, hence the explicit 0.
    if (FLevels.empty()) return 0;
    int64_t product = 1;
    for (int32_t level = 0; level < Count(); ++level) {
        const int64_t count = ItemsCount(level);
        if (count == 0) return 0;
        // Divides before multiplying, so the product stops at the largest value instead of
        // overflowing. Counts of 3, 4 and 5 give 60, and a level without items still gives 0 even
        // after the limit was reached.
        product = product > std::numeric_limits<int64_t>::max() / count ? std::numeric_limits<int64_t>::max()
                                                                        : product * count;
    }
    return product;
}

// With items 2 and 7 of dimension 4 on level 0 and no filter on level 1 the key is <0>4:2,7<1>. As
// filters and numbers are kept sorted, the same selection gives the same key whatever the order of
// the parameters.
TString TItemsFilterPlanner::LookupKey() const {
    TString key;
    for (int32_t level = 0; level < Count(); ++level) {
        key += u"<" + IntToStr(level) + u">";
        bool firstFilter = true;
        for (const TFilter& filter : Filters(level)) {
            if (!firstFilter) key += u'#';
            firstFilter = false;
            key += IntToStr(filter.Dimension->Number()) + u":";
            for (size_t index = 0; index < filter.Items.size(); ++index) {
                if (index != 0) key += u',';
                key += IntToStr(filter.Items[index]);
            }
        }
    }
    return key;
}

// Answers the first match, so a month dimension finds the level of a day dimension when both are
// date dimensions.
int32_t TItemsFilterPlanner::FindFilterList(const TDimension& find) const {
    for (int32_t index = 0; index < Count(); ++index) {
        const TDimension& dimension = *FLevels[static_cast<size_t>(index)].Dimension;
        if (&dimension == &find || (dimension.IsDate() && find.IsDate()) || (dimension.IsTime() && find.IsTime()))
            return index;
    }
    return -1;
}

bool TItemsFilterPlanner::FindDimensionItems(const TDimension& find) const {
    const int32_t level = FindFilterList(find);
    return level >= 0 && ItemsCount(level) > 0;
}

// When the list is not cleared first, sorting also rearranges the items the caller already had in
// it.
void TItemsFilterPlanner::GetItems(TItemArray& items, bool clear, bool sort) const {
    if (clear) items.clear();
    for (const TLevel& level : FLevels)
        for (const TFilter& filter : level.Filters)
            for (const int32_t number : filter.Items)
                if (TItem* item = filter.Dimension->Items().FindItem(number)) items.push_back(item);
    if (!sort) return;
    std::sort(items.begin(), items.end(), [](const TItem* a, const TItem* b) {
        const int32_t left = a->Dimension()->Number();
        const int32_t right = b->Dimension()->Number();
        return left != right ? left < right : a->Number() < b->Number();
    });
}

void TItemsFilterPlanner::DateFilterItems(TItemArray& items) const {
    items.clear();
    if (FDateFilterLevel < 0) return;
    // Looked up afresh through level and dimension, since the filter may have moved or been
    // dropped since it was noted; if it is gone the result stays empty.
    const TFilter* filter = FindFilter(FDateFilterLevel, *FDateFilterDimension);
    if (!filter) return;
    for (const int32_t number : filter->Items)
        if (TItem* item = filter->Dimension->Items().FindItem(number)) items.push_back(item);
}

}  // namespace molvex
