/*
 * Answers the read queries of one table: parsing the request's parameters, choosing the records
 * they admit, and writing fields, rows and a closing count into the command. The queries take two
 * routes. Listings and consolidations build an item filter and pass over the stored records with
 * it, while queries about one record gather one item per dimension into a key and look it up
 * directly. In both, the parameters are applied first and a failure leaves its error in the output
 * and returns early, so columns, filters and key are complete before a record is read. The tree
 * and formula consolidations are handed whole to their own classes.
 */
#include "model/tables/query/TableQueries.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/Find.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "model/tables/query/FormulaConsolidation.h"
#include "model/tables/query/QueryVisual.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/query/SelectPlanner.h"
#include "model/tables/query/TotalsPlanner.h"
#include "model/tables/query/TreeConsolidation.h"
#include "storage/ConsolidationStorage.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

namespace {

using O = TRecordOption;

// The filters of the queries note their date items for the date groups of the columns; tree
// filters keep items of factor 0 unless NULLFACTOR says otherwise.
TRecordItemFlags QueryFlags(const TRecordSwitches& switches) { return {0, switches.NullFactor, true}; }

// A row of a listing is empty when its stored Doubles round to 0 at eight decimals and its
// Strings are empty.
bool IsZero(double value) { return std::round(value * 1e8) == 0; }

// The record one item per dimension names (Record Exists, Show Record Values): a level takes one
// item; an item of a fixed date or time dimension the table lacks is passed over.
class TQuerySlots {
public:
    // Every slot starts null, which means that no item has been named for that level yet. The
    // levels are held by reference, so they must outlive this object.
    TQuerySlots(const TLevelDimensions& levels)
        : FLevels(levels), FItems(static_cast<size_t>(levels.Storage().DimensionsCount()), nullptr) {}

    // Fills the slot of the item's level and returns false once an error has been written. Naming
    // the same item twice is accepted; a second, different item of the same dimension is refused,
    // because a key has room for one item per level.
    bool Place(TDataCommand& command, TItem& item) {
        const TDimension& dimension = *item.Dimension();
        const int32_t level = FLevels.FindDimension(dimension);
        if (level < 0) {
            // Returning true without touching a slot lets the same request, with its date or time
            // items, run against tables that do not have those dimensions.
            if (dimension.IsFixed() && (dimension.IsDate() || dimension.IsTime())) return true;
            return FailValue(command.Output(), u"Dimension not in table.", u"Dimension", dimension.Name());
        }
        // A reference to the pointer, so the assignment below changes FItems itself.
        TItem*& slot = FItems[static_cast<size_t>(level)];
        if (slot && slot != &item)
            return FailValue(command.Output(), u"Dimension already exists.", u"Dimension", dimension.Name());
        slot = &item;
        return true;
    }
    // SUBTABLE: every item of the subtable's filters placed as an item named by the request.
    std::function<bool(const TSubtable&)> PlaceSubtable(TDataCommand& command) {
        // The returned function captures this object and the command by reference, so it may be
        // called only while both are alive. Going through Place applies the same rules to a
        // subtable's items as to items named directly, including the clash between two different
        // items of one dimension.
        return [this, &command](const TSubtable& subtable) {
            TItemArray items;
            TRecordRequest::SubtableItems(subtable, items);
            for (TItem* item : items)
                if (!Place(command, *item)) return false;
            return true;
        };
    }
    // "Dimension is missing." for the first empty level, then "No permission." for an item the
    // caller may not read, then the date items moved by the offset.
    bool Complete(TDataCommand& command, int32_t dateOffset, int32_t offsetMonth) {
        // This pass has to come first: the loops after it, and Key later on, dereference every
        // slot without testing for null.
        for (size_t level = 0; level < FItems.size(); ++level)
            if (!FItems[level])
                return FailValue(command.Output(), u"Dimension is missing.", u"Dimension",
                                 FLevels.Dimension(static_cast<int32_t>(level))->Name());
        for (const TItem* item : FItems)
            if (!item->Dimension()->Items().CheckPermission(command, *item)) return false;
        // The moved item replaces the old one in its slot, so Key returns the number of the
        // shifted date. Items of other dimensions stay as they were named.
        if (dateOffset != 0)
            for (TItem*& item : FItems)
                if (item->Dimension()->IsDateMain()) item = OffsetItem(*item, dateOffset, offsetMonth);
        return true;
    }
    // Returns the item numbers in level order, the form GetRecord takes. Call it only after
    // Complete has returned true, since an empty slot would be dereferenced here.
    std::vector<int32_t> Key() const {
        std::vector<int32_t> key(FItems.size());
        for (size_t level = 0; level < FItems.size(); ++level) key[level] = FItems[level]->Number();
        return key;
    }

private:
    const TLevelDimensions& FLevels;
    TItemArray FItems;
};

// One record of the table as the columns of a select list, by kind index: the dimension columns'
// items, the stored values, and empty calculated columns until the request's visual computes them.
struct TQueryRowColumns {
    // Each vector is indexed by a column's KindIndex, its position among the columns of the same
    // kind, and not by its position in the select list.
    std::vector<int32_t> Items;
    std::vector<double> Doubles;
    std::vector<TString> Strings;

    explicit TQueryRowColumns(const TStorageSelect& selects)
        : Items(static_cast<size_t>(selects.DimensionCount())),
          Doubles(static_cast<size_t>(selects.DoubleCount())),
          Strings(static_cast<size_t>(selects.StringCount())) {}

    // items: the record's item of every level.
    void Load(const TStorageSelect& selects, const TTableStorage& storage, const int32_t* items, TRecordRef record,
              TQueryVisual& visual) {
        // Two indexes are at work: StorageIndex says where the value lies in the record or among
        // its levels, KindIndex where it goes in this row. ConvertItem turns the stored item into
        // the one the column shows.
        for (const TSelect& select : selects.List()) {
            const auto column = static_cast<size_t>(select.KindIndex);
            switch (select.Kind) {
                case TSelectKind::skDimension:
                    Items[column] = select.ConvertItem(items[select.StorageIndex]);
                    break;
                case TSelectKind::skDouble:
                    // Calculated columns are reset because the same object is loaded again for
                    // each record of a listing; without this a result of the previous record would
                    // still be there when the visual runs.
                    Doubles[column] = select.IsCalculated() ? 0.0 : storage.DoubleValue(record, select.StorageIndex);
                    break;
                case TSelectKind::skString:
                    if (select.IsCalculated())
                        Strings[column].clear();
                    else
                        Strings[column].assign(storage.StringValue(record, select.StorageIndex));
                    break;
            }
        }
        // Runs last, so the visual finds all the stored columns of this record already loaded.
        if (visual.HasGroups()) visual.RunRow(Items, Doubles, Strings);
    }
};

}  // namespace

// Shares Consolidate with the variant below; the last argument alone decides whether totals are
// parsed and written.
void TTableQueries::ConsolidateRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"9B4E2C71-5A3D-4F86-B1E0-7C2D8A6F3E15", [&] { Consolidate(request, command, false); });
}

void TTableQueries::ConsolidateRecordsWithTotals(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"4C8E1B57-A2D9-4E63-9F70-B5A3D8C1E246", [&] { Consolidate(request, command, true); });
}

// The columns, sort keys and filters each applied as the walk reaches them, so the first failing
// line answers and the columns keep the order of their lines.
void TTableQueries::Consolidate(const TRecordRequest& request, TDataCommand& command, bool withTotals) {
    // The steps build on each other: the planner takes the columns and filters from the request,
    // the totals are set up on that planner, and the date groups and the optimized filter follow
    // once the selection is closed. Each step that can fail returns before the output call at the
    // end.
    TDimensionList& dimensions = FTable.Database().Dimensions();
    TRecordSelection selection(FTable.Storage(), dimensions, command);
    TConsolidationPlanner planner(selection.Levels(), dimensions, TConsolidationOptions::Of(request.Switches),
                                  &selection.ItemsFilter());
    planner.AllowCalculated();
    if (!planner.Apply(FTable, request, selection, command)) return;
    TTotalsPlanner totals(planner, dimensions);
    // Totals are parsed only after the planner has applied the request, because they refer to the
    // columns it has collected.
    if (withTotals && !totals.Parse(command.Output(), request.Switches)) return;
    selection.Close(true);
    if (!planner.CreateDateGroups(command.Output())) return;
    // The filter used for reading is a separate object with one entry per table dimension, filled
    // from the selection's items and the planner's conversions. It is therefore built after the
    // last step that adds columns or date groups.
    TStorageItemsFilter plan(FTable.Storage().DimensionsCount());
    selection.ItemsFilter().LoadAndOptimize(false, planner.Conversions(), plan);
    TConsolidationStorage result;
    if (withTotals)
        totals.ConsolidateRecordsWithTotalsToOutput(command, result, &plan, &selection.FieldsFilter());
    else
        planner.ConsolidateRecordsToOutput(command, result, &plan, &selection.FieldsFilter());
}

// The consolidation object lives only for this call; it takes the request, the command and the
// table, and Load does all the work and the answering.
void TTableQueries::ConsolidateTree(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"5D1A8E36-C2F7-4B90-8A4E-6F3B9C0D7E21",
                    [&] { TTreeConsolidation(request, command, FTable).Load(); });
}

// Uses the same class as the whole tree, but enters through LoadItem.
void TTableQueries::ConsolidateTreeItem(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"A7C4F0B2-9E13-4D68-B5F2-1E8D3A6C9B47",
                    [&] { TTreeConsolidation(request, command, FTable).LoadItem(); });
}

void TTableQueries::ConsolidateFormula(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"B3E95A20-6F4C-4D17-8C2B-9A0E7D5F1C84",
                    [&] { TFormulaConsolidation(request, command, FTable).Load(); });
}

// Follows the same path as Consolidate up to the optimized filter, but does not turn on calculated
// columns, parses no totals and creates no date groups. The planner then writes item combinations
// instead of aggregated values.
void TTableQueries::ShowTableItems(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"3F7A1D92-C4E8-4B65-9A07-E1B5C3D8F246", [&] {
        TDimensionList& dimensions = FTable.Database().Dimensions();
        TRecordSelection selection(FTable.Storage(), dimensions, command);
        TConsolidationPlanner planner(selection.Levels(), dimensions, TConsolidationOptions::Of(request.Switches),
                                      &selection.ItemsFilter());
        if (!planner.Apply(FTable, request, selection, command)) return;
        selection.Close(false);
        TStorageItemsFilter plan(FTable.Storage().DimensionsCount());
        selection.ItemsFilter().LoadAndOptimize(false, planner.Conversions(), plan);
        TConsolidationStorage result;
        planner.ConsolidateItemsToOutput(command, result, &plan);
    });
}

// Writes rows while the walk is running instead of collecting them first, so the limits and the
// row count are kept in local counters that the two callbacks share.
void TTableQueries::ShowRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"E62B8F14-7D3C-4A91-8E5B-2C9F0A4D7B38", [&] {
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TRecordSwitches& options = request.Switches;
        TRecordSelection selection(storage, dimensions, command);
        TStorageSelect selects;
        // The planner writes its columns into selects and its conversions into the selection,
        // which is why the filter further down is built from selection.Conversions().
        TSelectPlanner columns(selection.Levels(), dimensions, selection.Conversions(), selects);
        columns.AllowCalculated();
        if (!request.Apply(&FTable, &selection, QueryFlags(options), command.Output(),
                           [&](const TRecordParameter& parameter) { return columns.Add(command, parameter, options); }))
            return;
        selection.Close(false);
        // A request that names no columns gets the default set. The count is tested again
        // afterwards because that set can be empty too.
        if (selects.Count() == 0) columns.CreateAll(true);
        if (selects.Count() == 0) {
            command.Output().Error(u"No fields.");
            return;
        }
        // Built after the columns are final, because the conversions they added go into the
        // optimized filter.
        TStorageItemsFilter plan(storage.DimensionsCount());
        selection.ItemsFilter().LoadAndOptimize(false, selection.Conversions(), plan);

        const TConsolidationWriter writer(dimensions, selects, options.AddName, options.NameWhenEmpty);
        TQueryVisual visual(selects, writer);
        // The visual is parsed before the first field is written, so an error in it is answered
        // without a half-written header.
        if (!TConsolidationPlanner::ParseVisual(command, visual, &FTable)) return;
        TQueryRowColumns columnValues(selects);
        TConsolidationWriter::WriteFields(command, selects);
        command.InitRecords();
        int64_t number = 0;
        int64_t written = 0;
        // A MaxRecords of zero or less means no limit.
        const bool limited = options.MaxRecords > 0;
        // The storage is put in order before the walk, since StartRecord and MaxRecords count rows
        // in the sequence the walk delivers.
        storage.Order();
        // Once the last record is written, or the visual's runs end, the walk enters no further
        // node.
        storage.Walk(
            [&](int32_t level, int32_t item) {
                // The stopping conditions come before the filter, so once one of them holds, no
                // further node is tested against the plan. An answer that has grown too large ends
                // the walk in the same way.
                return !(limited && written >= options.MaxRecords) && !command.AnswerTooLarge() &&
                       !visual.Visual().Ended() && plan.Admits(level, item);
            },
            [&](const int32_t* items, uint32_t record) {
                // The limit is tested here as well, so that a record from a node admitted before
                // the limit was reached is not written.
                if (limited && written >= options.MaxRecords) return;
                // The plan sees only levels and items; conditions on a record's values can be
                // tested only once the record itself is at hand.
                if (!selection.CheckFields(items, record)) return;
                // Without Nulls a record is left out when none of its selected stored columns
                // holds a value. A Double of 0.000000004 becomes 0.4 after scaling and rounds to
                // 0, so it counts as empty, while 0.00000001 becomes 1 and keeps the record.
                // Calculated columns are passed over because they have not been computed yet.
                if (!options.Nulls) {
                    bool empty = true;
                    for (const TSelect& select : selects.List()) {
                        if (select.IsCalculated()) continue;
                        if (select.Kind == TSelectKind::skDouble)
                            empty = empty && IsZero(storage.DoubleValue(record, select.StorageIndex));
                        else if (select.Kind == TSelectKind::skString)
                            empty = empty && storage.StringValue(record, select.StorageIndex).empty();
                    }
                    if (empty) return;
                }
                // Only records that passed the filters and the empty test are counted. With
                // StartRecord 3 and MaxRecords 2, the first two such records are skipped and the
                // third and fourth written. Skipped records are never loaded, so the visual does
                // not run for them.
                if (++number < options.StartRecord) return;
                columnValues.Load(selects, storage, items, record, visual);
                // The cells follow the order of the select list, which is the order the fields
                // were written in; KindIndex finds each value in its vector.
                for (const TSelect& select : selects.List()) {
                    const auto column = static_cast<size_t>(select.KindIndex);
                    switch (select.Kind) {
                        case TSelectKind::skDimension:
                            command.WriteString(writer.ItemText(select, columnValues.Items[column]));
                            break;
                        case TSelectKind::skDouble:
                            // The division is applied only on writing, so the visual and the empty
                            // test work on undivided values. A value of 1500 with a Division of
                            // 1000 is written as 1.5.
                            command.WriteDouble(columnValues.Doubles[column] / select.Division);
                            break;
                        case TSelectKind::skString:
                            command.WriteString(columnValues.Strings[column]);
                            break;
                    }
                }
                ++written;
            });
        // An error from the visual is known only after the walk, when rows may already be written.
        // Returning here means EndRecords is not called.
        if (visual.Visual().EndError(command.Output())) return;
        command.EndRecords(written);
    });
}

// Needs no walk: the filter items form a complete key, and a single lookup either finds the record
// or does not.
void TTableQueries::ShowRecordValues(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"5C0D3A86-1E7F-4B29-A4C6-9F8E2B1D7A53", [&] {
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TLevelDimensions levels(storage, dimensions);
        TConversionPlan conversions;
        TStorageSelect selects;
        TSelectPlanner columns(levels, dimensions, conversions, selects);
        columns.AllowCalculated();
        // The slots keep a reference to levels, which is declared earlier and so outlives them.
        TQuerySlots slots(levels);
        // FILTER names the record: one item per dimension.
        const auto own = [&](const TRecordParameter& parameter) {
            // The other options are offered to the column planner, so columns and key items are
            // collected in one pass over the request.
            if (parameter.Option != O::roFilter) return columns.Add(command, parameter, request.Switches);
            TItemArray items;
            bool done =
                dimensions.ParseItems(command.Output(), command.User().get(), parameter.Text, false, false, items);
            // Stops at the first item that cannot be placed, so only that item's error is written.
            for (size_t index = 0; done && index < items.size(); ++index) done = slots.Place(command, *items[index]);
            return done;
        };
        // The order matters: slots are complete only after all parameters and subtables have been
        // applied, and the date offset is checked before Complete uses it.
        if (!request.Apply(&FTable, nullptr, {}, command.Output(), own, slots.PlaceSubtable(command)) ||
            !request.CheckDateOffset(command.Output()) ||
            !slots.Complete(command, request.Switches.DateOffset, FTable.Database().OffsetMonth()))
            return;
        if (selects.Count() == 0) columns.CreateAll(true);
        // Dimension columns are not answered, as the caller has already named their items. They
        // stay in selects, though, so Load still fills them for the visual. The pointers refer
        // into the select list, so they are collected after CreateAll has added its columns.
        std::vector<const TSelect*> values;
        for (const TSelect& select : selects.List())
            if (select.Kind != TSelectKind::skDimension) values.push_back(&select);
        if (values.empty()) {
            command.Output().Error(u"No fields.");
            return;
        }
        const TConsolidationWriter writer(dimensions, selects, request.Switches.AddName,
                                          request.Switches.NameWhenEmpty);
        TQueryVisual visual(selects, writer);
        if (!TConsolidationPlanner::ParseVisual(command, visual, &FTable)) return;
        // The fields go out before the lookup, so a missing record gives the usual header with
        // zero rows instead of an error.
        TConsolidationWriter::WriteFields(command, selects, {}, true);
        command.InitRecords();
        const std::vector<int32_t> key = slots.Key();
        const TRecordRef record = storage.GetRecord(key);
        if (record == kNoRecord) {
            command.EndRecords(0);
            return;
        }
        TQueryRowColumns columnValues(selects);
        columnValues.Load(selects, storage, key.data(), record, visual);
        if (visual.Visual().EndError(command.Output())) return;
        for (const TSelect* select : values) {
            const auto column = static_cast<size_t>(select->KindIndex);
            if (select->Kind == TSelectKind::skDouble)
                command.WriteDouble(columnValues.Doubles[column] / select->Division);
            else
                command.WriteString(columnValues.Strings[column]);
        }
        command.EndRecords(1);
    });
}

// Turns the table on one dimension: the listed items become the rows, and the walk fills in which
// record belongs to each. Items without a record still get a row, which is why the list is built
// from the dimension and not from the records.
void TTableQueries::ShowDimensionRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"0F6C2A9D-8B3E-4D71-A5C8-E4B1D7F3A290", [&] {
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TRecordSwitches& options = request.Switches;
        const TLevelDimensions levels(storage, dimensions);
        TDimension* shown = nullptr;
        if (!dimensions.CheckDimension(command.Output(), options.Dimension, shown) ||
            !shown->CheckRead(command.Output(), command.User().get()))
            return;
        const int32_t shownLevel = levels.FindDimension(*shown);
        if (shownLevel < 0) {
            FailValue(command.Output(), u"Dimension not in table.", u"Dimension", shown->Name());
            return;
        }
        // FILTER fixes one item of every other dimension.
        std::vector<const TItem*> fixed(static_cast<size_t>(storage.DimensionsCount()), nullptr);
        // Takes only FILTER parameters and lets the others pass without effect. Returning false
        // ends the parsing with the error already written.
        const auto fix = [&](const TRecordParameter& parameter) {
            if (parameter.Option != O::roFilter) return true;
            TStringArrayArray entries;
            ParseSplitList(parameter.Text, entries);
            // The shape of the whole list is checked before any item is looked up: each entry must
            // split into exactly two parts.
            for (const TStringArray& parts : entries) {
                if (parts.size() != 2) {
                    command.Output().Error(u"Invalid item.");
                    return false;
                }
            }
            TItemArray items;
            if (!dimensions.ParseItems(command.Output(), command.User().get(), parameter.Text, false, false, items))
                return false;
            for (const TItem* item : items) {
                const TDimension& dimension = *item->Dimension();
                const int32_t level = levels.FindDimension(dimension);
                if (level < 0)
                    return FailValue(command.Output(), u"Dimension not in table.", u"Dimension", dimension.Name());
                if (!dimension.Items().CheckPermission(command, *item)) return false;
                // Stricter than TQuerySlots: naming a dimension twice fails even when both entries
                // give the same item.
                if (fixed[static_cast<size_t>(level)])
                    return FailValue(command.Output(), u"Dimension double.", u"Dimension", dimension.Name());
                if (level == shownLevel)
                    return FailValue(command.Output(), u"Invalid dimension.", u"Dimension", dimension.Name());
                fixed[static_cast<size_t>(level)] = item;
            }
            return true;
        };
        if (!request.Apply(&FTable, nullptr, {}, command.Output(), fix)) return;
        // Guarantees a non-null item for every level but the shown one, which the walk below
        // relies on when it dereferences fixed.
        for (int32_t level = 0; level < storage.DimensionsCount(); ++level) {
            if (level == shownLevel || fixed[static_cast<size_t>(level)]) continue;
            FailValue(command.Output(), u"Dimension is missing.", u"Dimension", levels.Dimension(level)->Name());
            return;
        }

        // The listed items: ascending by number, those the caller may see and FIND matches.
        TFind find;
        find.SetFind(options.Find);
        const TItemList& shownItems = shown->Items();
        const TPermittedItemsPtr permitted = shownItems.PermittedItems(command);
        std::vector<const TItem*> listed;
        for (size_t index = 0; index < shownItems.Count(); ++index) {
            const TItem& item = shownItems.Item(index);
            // The permission test comes first, so FIND is tried only on items the caller may see.
            // Without a search text every permitted item is kept.
            if (permitted->Contains(item.Number()) && (find.Kind() == TFindKind::fiNone || item.CheckFind(&find)))
                listed.push_back(&item);
        }
        // The binary search during the walk needs this order.
        std::sort(listed.begin(), listed.end(),
                  [](const TItem* left, const TItem* right) { return left->Number() < right->Number(); });
        // Cut after sorting, so the items with the lowest numbers remain: from 9, 2 and 5 with
        // MaxRecords 2, items 2 and 5 are listed.
        if (options.MaxRecords > 0 && listed.size() > static_cast<size_t>(options.MaxRecords))
            listed.resize(static_cast<size_t>(options.MaxRecords));
        // Runs parallel to listed: records[i] belongs to listed[i], and kNoRecord stays wherever
        // the walk finds nothing.
        std::vector<TRecordRef> records(listed.size(), kNoRecord);
        storage.Order();
        storage.Walk(
            [&](int32_t level, int32_t item) {
                // Only the shown level is left open; every other level admits just its fixed item,
                // so the walk covers the records that differ in the shown dimension alone.
                return level == shownLevel ? true : item == fixed[static_cast<size_t>(level)]->Number();
            },
            [&](const int32_t* items, uint32_t record) {
                // The shown level admits items that permission, FIND or the limit took off the
                // list, so the hit has to be compared for equality. With items 2, 5 and 9 listed,
                // a record of item 5 is stored at index 1, while one of item 6 lands on 9, does
                // not match and is ignored.
                const auto at =
                    std::lower_bound(listed.begin(), listed.end(), items[shownLevel],
                                     [](const TItem* entry, int32_t number) { return entry->Number() < number; });
                if (at != listed.end() && (*at)->Number() == items[shownLevel])
                    records[static_cast<size_t>(at - listed.begin())] = record;
            });

        // The count covers the two leading columns plus all stored values and must agree with the
        // fields written below, which the cells of each row follow in the same order.
        command.WriteFields(2 + storage.DoublesCount() + storage.StringsCount());
        command.WriteField(u"RecordExists", TFieldKind::fkBoolean);
        command.WriteField(u"Item", TFieldKind::fkString);
        for (const TField& field : storage.Doubles()) command.WriteField(field.Name, TFieldKind::fkDouble);
        for (const TField& field : storage.Strings()) command.WriteField(field.Name, TFieldKind::fkString);
        command.InitRecords();
        for (size_t row = 0; row < listed.size() && !command.AnswerTooLarge(); ++row) {
            const TRecordRef record = records[row];
            command.WriteBoolean(record != kNoRecord);
            command.WriteString(listed[row]->Format(u"Caption1", options.AddName, options.NameWhenEmpty));
            // A missing record still writes a cell for every field, or the following rows would
            // shift against the header. The leading boolean tells such a row from a record that
            // really stores zeros.
            for (int32_t field = 0; field < storage.DoublesCount(); ++field)
                command.WriteDouble(record != kNoRecord ? storage.DoubleValue(record, field) : 0.0);
            for (int32_t field = 0; field < storage.StringsCount(); ++field)
                command.WriteString(record != kNoRecord ? storage.StringValue(record, field) : TString());
        }
        command.EndRecords(static_cast<int32_t>(listed.size()));
    });
}

// CREATEITEMS is read but never creates: the command holds the read lock, under which other
// readers use the same item lists, so an item that does not exist is "Item not found.".
void TTableQueries::RecordExists(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"A81F6C3E-4B2D-4D07-9E5A-3C7B0F9D2E64", [&] {
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TLevelDimensions levels(storage, dimensions);
        TQuerySlots slots(levels);
        const auto place = [&](const TRecordParameter& parameter) {
            // Here the record is named by ITEM parameters, not by FILTER; other options are
            // accepted and ignored.
            if (parameter.Option != O::roItem) return true;
            TItemArray items;
            bool done = dimensions.ParseItems(command.Output(), command.User().get(), parameter.Text,
                                              request.Switches.Adjust, false, items);
            for (size_t index = 0; done && index < items.size(); ++index) done = slots.Place(command, *items[index]);
            return done;
        };
        if (!request.Apply(&FTable, nullptr, {}, command.Output(), place, slots.PlaceSubtable(command)) ||
            !request.CheckDateOffset(command.Output()) ||
            !slots.Complete(command, request.Switches.DateOffset, FTable.Database().OffsetMonth()))
            return;
        const TRecordRef record = storage.GetRecord(slots.Key());
        command.WriteFieldsPart();
        command.InitRecords();
        // One row is always answered, even when no record is stored. The second value is true only
        // for a record that exists and is not empty; the left side of the test keeps IsEmpty from
        // being asked about kNoRecord.
        command.WriteBoolean(record != kNoRecord);
        command.WriteBoolean(record != kNoRecord && !storage.IsEmpty(record));
        command.EndRecords(1);
    });
}

void TTableQueries::ShowTableFilled(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"D47B9E20-8C1A-4F53-B6D9-0E2A5F7C3B81", [&] {
        TTableStorage& storage = FTable.Storage();
        TRecordSelection selection(storage, FTable.Database().Dimensions(), command);
        // No option is handled here beyond what Apply does with the selection itself, so the
        // callback accepts every parameter.
        if (!request.Apply(&FTable, &selection, QueryFlags(request.Switches), command.Output(),
                           [](const TRecordParameter&) { return true; }))
            return;
        selection.Close(false);
        // The walk below asks the selection directly through Admits instead of building a separate
        // filter plan, so the selection is loaded first.
        selection.Load(false);
        const auto doubles = static_cast<size_t>(storage.DoublesCount());
        // One counter per field, Doubles first and Strings after them. With two Doubles and one
        // String, index 2 is String 0, which is why doubles is subtracted wherever a String is
        // addressed.
        std::vector<int64_t> filled(doubles + static_cast<size_t>(storage.StringsCount()), 0);
        int64_t records = 0;
        storage.Order();
        storage.Walk([&](int32_t level, int32_t item) { return selection.Admits(level, item); },
                     [&](const int32_t*, uint32_t record) {
                         ++records;
                         // Compared with exactly 0, without the rounding IsZero applies, so a
                         // Double of 0.000000001 counts as filled here.
                         for (size_t field = 0; field < doubles; ++field)
                             if (storage.DoubleValue(record, static_cast<int32_t>(field)) != 0) ++filled[field];
                         for (size_t field = doubles; field < filled.size(); ++field)
                             if (!storage.StringValue(record, static_cast<int32_t>(field - doubles)).empty())
                                 ++filled[field];
                     });
        command.WriteFieldsPart();
        command.InitRecords();
        // Writes name, cells, filled cells and the percentage: 4 filled of 10 gives 40. With no
        // cells the percentage is 0, which avoids dividing by zero when no record was admitted.
        const auto row = [&](TStringView name, int64_t cells, int64_t count) {
            command.WriteString(name);
            command.WriteInt64(cells);
            command.WriteInt64(count);
            command.WriteDouble(cells == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(cells) * 100);
        };
        int64_t all = 0;
        for (size_t field = 0; field < filled.size(); ++field) {
            row(field < doubles ? storage.Doubles()[field].Name : storage.Strings()[field - doubles].Name, records,
                filled[field]);
            all += filled[field];
        }
        // The sum row takes every field of every record as a cell. With 10 records and three
        // fields filled 4, 10 and 1 times, it shows 15 of 30 cells, or 50 percent.
        row(u"[Sum]", records * static_cast<int64_t>(filled.size()), all);
        // One more than the number of fields, for the sum row.
        command.EndRecords(static_cast<int32_t>(filled.size()) + 1);
    });
}

}  // namespace molvex
