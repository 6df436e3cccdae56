#include "model/tables/query/TableTree.h"

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "foundation/UtilAttribute.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/query/SelectPlanner.h"
#include "model/tables/query/TreeAxis.h"
#include "model/trees/Subtree.h"
#include "storage/ConsolidationStorage.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

namespace {

// Deeper than any tree: no node is below the marker until an invisible node sets it.
constexpr int32_t kNoMarker = 999999;

}  // namespace

void TTableTree::ShowTableTree(const TRecordRequest& request, TDataCommand& command) {
    TTableStorage& storage = FTable.Storage();
    TDimensionList& dimensions = FTable.Database().Dimensions();
    const TRecordSwitches& options = request.Switches;
    TRecordSelection selection(storage, dimensions, command);
    // Date filters take no offset here; tree filters keep their items of factor 0.
    if (!request.Apply(&FTable, &selection, {0, true, true}, command.Output(),
                       [](const TRecordParameter&) { return true; }))
        return;

    TTreeAxis axis(command.Output(), request.User, selection.Levels(), dimensions);
    if (!axis.Load(options.Tree, options.Subtree, options.SubtreeExpand)) return;

    // The one column is the tree's dimension: its distinct items are the items that hold records.
    TItemsFilterPlanner& filter = selection.ItemsFilter();
    TConsolidationPlanner planner(selection.Levels(), dimensions, TConsolidationOptions::Of(options), &filter);
    const TDimension& dimension = *axis.Dimension();
    if (!TSelectPlanner(selection.Levels(), dimensions, planner.Conversions(), planner.Selects(), &filter)
             .AddDimension(dimension, dimension.Name(), u"NAME", false, command.Output()))
        return;
    // Items outside the sum could only be dropped again by the axis: unless a filter already names
    // the dimension, they are not read.
    if (!filter.FindDimensionItems(dimension) &&
        !filter.AddTree({{const_cast<TTreeSum*>(axis.TreeSum()), nullptr}}, 0, true, false, false))
        return;
    selection.Close(false);
    TStorageItemsFilter plan(storage.DimensionsCount());
    filter.LoadAndOptimize(false, planner.Conversions(), plan);
    TConsolidationStorage result;
    if (!result.ConsolidateItems(planner.Plan(&plan, nullptr))) {
        TConsolidationPlanner::Stopped(command.Output());
        return;
    }
    const std::vector<int32_t> items = result.GetItems(0);

    // An empty item list would fill the axis with every item: without records there are no nodes.
    bool hasInvisible = false;
    if (!items.empty()) {
        axis.Fill(items, hasInvisible);
        axis.DeleteEmptySums();
    }
    Write(command, axis, options, hasInvisible);
}

std::vector<uint8_t> TTableTree::Hidden(const TTreeAxis& axis, const TRecordSwitches& options) {
    std::vector<uint8_t> hidden(static_cast<size_t>(axis.Count()), 0);
    const bool inherit = !axis.Subtree() && !options.Invisibles;
    int32_t marker = kNoMarker;
    for (int32_t node = 0; node < axis.Count(); ++node) {
        if (!inherit) {
            hidden[static_cast<size_t>(node)] = axis.Invisible(node) ? 1 : 0;
        } else if (axis.Level(node) > marker) {
            hidden[static_cast<size_t>(node)] = 1;
        } else {
            hidden[static_cast<size_t>(node)] = axis.Invisible(node) ? 1 : 0;
            marker = axis.Invisible(node) ? axis.Level(node) : kNoMarker;
        }
    }
    return hidden;
}

void TTableTree::Write(TDataCommand& command, const TTreeAxis& axis, const TRecordSwitches& options,
                       bool hasInvisible) {
    const std::vector<uint8_t> hidden = Hidden(axis, options);
    const auto visible = [&](int32_t node) {
        return options.Invisibles || !hasInvisible || !hidden[static_cast<size_t>(node)];
    };
    // The depth test counts from the answer's first level, or from a subtree entry.
    const auto shown = [&](int32_t node, int32_t depth) {
        return (options.Level <= 0 || depth < options.Level) && (!options.SumsOnly || axis.IsSum(node)) &&
               visible(node);
    };

    command.WriteFieldsPart();
    command.InitRecords();
    int32_t written = 0;
    const auto write = [&](int32_t node, int32_t depth) {
        const TIdentifier* identifier = axis.Identifier(node);
        command.WriteInteger(depth + 1);
        command.WriteString(axis.IsSum(node) ? u"Sum" : u"Item");
        command.WriteString(identifier ? identifier->Name() : TString());
        for (size_t caption = 0; caption < 10; ++caption)
            command.WriteString(identifier ? identifier->Caption(caption) : TString());
        command.WriteString(identifier && !axis.IsSum(node) ? AttributeArrayToText(identifier->Attributes())
                                                            : TString());
        command.WriteDouble(axis.Factor(node));
        ++written;
    };

    const TSubtree* subtree = axis.Subtree();
    if (!subtree) {
        for (int32_t node = 0; node < axis.Count(); ++node)
            if (shown(node, axis.Level(node))) write(node, axis.Level(node));
    } else {
        for (const TSubtreeItem& entry : subtree->Items()) {
            if (options.SumsOnly && entry.Kind == TSubtreeKind::skItem) continue;
            const int32_t node = axis.FindSubtree(entry);
            // The entry itself is written whatever its depth in the tree.
            if (node < 0 || !visible(node)) continue;
            write(node, 0);
            if (!axis.SubtreeExpand()) continue;
            const int32_t level = axis.Level(node);
            for (int32_t below = node + 1; below < axis.Count() && axis.Level(below) > level; ++below)
                if (shown(below, axis.Level(below) - level)) write(below, axis.Level(below) - level);
        }
    }
    command.EndRecords(written);
}

}  // namespace molvex
