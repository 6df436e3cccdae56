/*
 * Consolidates a table's records by one dimension and answers with rows laid out along a tree of
 * that dimension. The phases share two structures indexed by the same node number: the axis
 * FAxisY, which says what each node is, and FValues, which holds its numbers, texts and empty
 * flag. Item nodes get their values from the consolidated records and pass them up to their sums;
 * the visual and then the KPI expressions work on those rolled-up rows. A KPI expression calls
 * back into this object, so it depends on values the earlier phases have already stored. Writing
 * comes last and only reads.
 */
#include "model/tables/query/TreeConsolidation.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "model/tables/query/QueryVisual.h"
#include "model/tables/query/SelectPlanner.h"
#include "model/trees/Subtree.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeItem.h"
#include "model/trees/TreeKpiExpression.h"
#include "model/trees/TreeKpiHashList.h"
#include "model/trees/TreeKpiList.h"
#include "model/trees/TreeSum.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

namespace {

// Ignoring case, as the names of TREEITEM are kept.
bool NameLess(const TString& left, const TString& right) { return StrCompareText(left, right) < 0; }

}  // namespace

// Members are initialised in the order the class declares them, so FSelection has to stay declared
// before FPlanner and FAxisY, whose initialisers call its Levels().
TTreeConsolidation::TTreeConsolidation(const TRecordRequest& request, TDataCommand& command, TTable& table)
    : FRequest(request),
      FCommand(command),
      FTable(table),
      FSelection(table.Storage(), table.Database().Dimensions(), command),
      FPlanner(FSelection.Levels(), table.Database().Dimensions(), TConsolidationOptions::Of(request.Switches),
               &FSelection.ItemsFilter()),
      FAxisY(command.Output(), request.User, FSelection.Levels(), table.Database().Dimensions()) {
    FPlanner.AllowCalculated();
}

// Defined here because the header only forward declares TConsolidationWriter and TQueryVisual, and
// destroying their unique_ptr members needs the complete types.
TTreeConsolidation::~TTreeConsolidation() = default;

// The totals are complete once Values has rolled up the last item, so they go to the visual before
// Visual runs on the sums. Kpi follows Visual because its expressions read the stored node values,
// and Invisibles needs the axis that Values filled.
void TTreeConsolidation::Load() {
    if (!Parse(false) || !DateGroups() || !ParseVisual() || !Consolidate()) return;
    FTotals.Reset(FPlanner.Selects().DoubleCount());
    Values();
    FVisual->Total(FTotals);
    Visual();
    if (!Kpi() || FVisual->Visual().EndError(FCommand.Output())) return;
    Invisibles();
    Output();
}

// Runs the same phases up to Visual but neither hands totals to the visual nor calls Kpi. Visual
// still collects the KPI sums in FKpis and skips them, so such a row keeps what the roll-up left
// in it.
void TTreeConsolidation::LoadItem() {
    if (!Parse(true) || !DateGroups() || !ParseVisual() || !Consolidate()) return;
    FTotals.Reset(FPlanner.Selects().DoubleCount());
    Values();
    Visual();
    if (FVisual->Visual().EndError(FCommand.Output())) return;
    OutputItem();
}

bool TTreeConsolidation::Parse(bool item) {
    const TRecordSwitches& options = FRequest.Switches;
    // Each value column is planned when the walk reaches it, so the first failing line of any kind
    // answers.
    if (!FPlanner.Apply(FTable, FRequest, FSelection, FCommand, true)) return false;
    FFormatY = options.Format;
    FInvisibles = options.Invisibles;
    FItemFactor = options.ItemFactor;
    FSumsOnly = options.SumsOnly;
    FSubtreeExpand = options.SubtreeExpand;
    FLevel = options.Level;
    FTreeText = options.Tree;
    FSubtreeName = options.Subtree;
    TStringList names;
    if (item) {
        for (const TString& value : options.TreeItems) {
            TStringArray parts;
            ParseSplitComma(value, parts);
            for (const TString& part : parts) {
                // Keeps names sorted and free of duplicates while inserting. With "b,A" and then
                // "a", the list becomes b, then A b, and the last part is dropped because it
                // equals A when case is ignored; the first spelling stays.
                const auto at = std::lower_bound(names.begin(), names.end(), part, NameLess);
                if (at == names.end() || NameLess(part, *at)) names.insert(at, part);
            }
        }
    }

    if (!FAxisY.Load(FTreeText, FSubtreeName, FSubtreeExpand)) return false;
    // The axis must be loaded first, since Tree() comes from the sum it resolved. For Load the
    // names are empty; for LoadItem this fills FSums and FItems, which OutputItem matches against
    // the nodes.
    if (!FAxisY.Tree()->ParseTreeSumsItems(FCommand.Output(), names, FSums, FItems)) return false;
    if (FSumsOnly) FItems.clear();
    FSelection.Close(false);
    return true;
}

bool TTreeConsolidation::DateGroups() { return FPlanner.CreateDateGroups(FCommand.Output()); }

// The tree's dimension is the one dimension column, so the visual knows its name; the rows carry no
// dimension items, though: the visual sees a node through its values alone.
bool TTreeConsolidation::ParseVisual() {
    TDimension& dimension = *FAxisY.Dimension();
    TStorageSelect& selects = FPlanner.Selects();
    if (!TSelectPlanner(FSelection.Levels(), FTable.Database().Dimensions(), FPlanner.Conversions(), selects,
                        &FSelection.ItemsFilter())
             .AddDimension(dimension, dimension.Name(), FFormatY, false, FCommand.Output()))
        return false;
    FDimensionSelect = selects.Count() - 1;
    const TRecordSwitches& options = FRequest.Switches;
    FWriter = std::make_unique<TConsolidationWriter>(FTable.Database().Dimensions(), FPlanner.Selects(),
                                                     options.AddName, options.NameWhenEmpty);
    // The visual is given the writer by reference. FWriter is declared before FVisual in the
    // class, so it is destroyed after it.
    FVisual = std::make_unique<TQueryVisual>(FPlanner.Selects(), *FWriter, TVisualSource::vsTreeSelect);
    if (!TConsolidationPlanner::ParseVisual(FCommand, *FVisual, &FTable)) return false;
    FPlanner.LoadFilterDates(*FVisual);
    return true;
}

bool TTreeConsolidation::RunVisual(int32_t node, double* doubles, TString* strings) {
    const TStorageSelect& selects = FPlanner.Selects();
    const TVisualRow row{FAxisY.Level(node), FAxisY.IsSum(node), FAxisY.IsKpi(node)};
    // The visual gets a pointer to a local, so it has to be reset before this method returns. The
    // spans cover the caller's whole row, which means that doubles and strings must hold
    // DoubleCount() and StringCount() entries.
    FVisual->SetRow(&row);
    FVisual->RunRow({}, {doubles, static_cast<size_t>(selects.DoubleCount())},
                    {strings, static_cast<size_t>(selects.StringCount())});
    FVisual->SetRow(nullptr);
    return FVisual->Visual().Filled();
}

bool TTreeConsolidation::Consolidate() {
    TDimension& dimension = *FAxisY.Dimension();
    TItemsFilterPlanner& filter = FSelection.ItemsFilter();
    // Unless a filter names the tree's dimension, only the items below the sum are read.
    if (!filter.FindDimensionItems(dimension) &&
        !filter.AddTree({{const_cast<TTreeSum*>(FAxisY.TreeSum()), nullptr}}, 0, true, false, false))
        return false;
    filter.LoadTreeFactor(FAxisY.Tree());
    TStorageItemsFilter plan(FTable.Storage().DimensionsCount());
    filter.LoadAndOptimize(false, FPlanner.Conversions(), plan);
    // The storage reads through plan, so the items filter has to be complete, including the tree
    // restriction added above, before LoadAndOptimize fills it.
    if (!FConsolidationStorage.ConsolidateRecords(FPlanner.Plan(&plan, &FSelection.FieldsFilter())))
        return TConsolidationPlanner::Stopped(FCommand.Output());
    if (FConsolidationStorage.Parallel()) FCommand.Statistic().Value(u"Parallel", u"True");
    return true;
}

void TTreeConsolidation::Values() {
    FVisual->Visual().LoadSumInfo();
    FAxisY.Fill(FHasInvisibles);
    const TStorageSelect& selects = FPlanner.Selects();
    // Sized after Fill, because the node count is known only then; from here on a node number
    // indexes the axis and FValues alike.
    FValues.Init(FAxisY.Count(), selects.DoubleCount(), selects.StringCount());
    for (int32_t node = 0; node < FAxisY.Count(); ++node) {
        if (FAxisY.IsSum(node)) continue;
        // With the item factor on, the item's own row already carries its factor: a value of 10
        // with factor -1 is stored as -10. RollUp receives the same flag, so it knows which of the
        // two forms it reads.
        const double multiplier = FItemFactor ? FAxisY.Factor(node) : 1.0;
        const int32_t item = FAxisY.Item(node);
        const uint32_t record = item < 0 ? kNoRecord : FConsolidationStorage.GetRecord({&item, 1});
        if (record != kNoRecord) {
            // Counts nodes that have a record, even when all their values are zero. An item that
            // stands at two places in the tree has two nodes and counts twice.
            ++FTotals.Count;
            double* doubles = FValues.Doubles(node);
            TString* strings = FValues.Strings(node);
            // A record alone does not make a node non-empty: it takes a number that IsNotZero
            // accepts or a text with characters. Without the Nulls switch, Shown drops nodes that
            // stay empty.
            bool empty = true;
            for (const TSelect& select : selects.List()) {
                // Calculated columns are left to the visual run below, and the dimension column
                // has no value of its own to read.
                if (select.IsCalculated() || select.Kind == TSelectKind::skDimension) continue;
                if (select.Kind == TSelectKind::skDouble) {
                    double& value = doubles[select.KindIndex];
                    value = FConsolidationStorage.SelectDouble(record, select) * multiplier;
                    if (TTreeRollup::IsNotZero(value)) empty = false;
                } else {
                    const TString& text = FConsolidationStorage.SelectString(record, select);
                    if (text.empty()) continue;
                    strings[select.KindIndex] = text;
                    empty = false;
                }
            }
            FValues.SetEmpty(node, empty);
        }
        // The item's calculated fields, computed before the roll-up, are rolled up with its values.
        if (FVisual->HasGroups() && RunVisual(node, FValues.Doubles(node), FValues.Strings(node)))
            FValues.SetEmpty(node, false);
        // Runs after the visual, so an item whose record gave only zeros, or that has no record,
        // still rolls up when a calculated field made it non-empty.
        if (!FValues.Empty(node)) FValues.RollUp(FAxisY.Rollup(), node, FItemFactor, FTotals.Sum);
    }
}

void TTreeConsolidation::Visual() {
    FKpis.clear();
    const bool groups = FVisual->HasGroups();
    for (int32_t node = 0; node < FAxisY.Count(); ++node) {
        if (FAxisY.IsKpi(node)) {
            FKpis.push_back(node);
            continue;
        }
        // KPI sums never get here, as their base values do not exist yet; Kpi runs the visual for
        // them. Items had their run in Values, so they are repeated only for FieldSum.
        if (!((groups && FAxisY.IsSum(node)) || FVisual->Visual().FieldSum())) continue;
        if (RunVisual(node, FValues.Doubles(node), FValues.Strings(node))) FValues.SetEmpty(node, false);
    }
}

bool TTreeConsolidation::Kpi() {
    if (FKpis.empty()) return true;
    const TStorageSelect& selects = FPlanner.Selects();
    // One row serves every KPI sum: a calculated column keeps the previous sum's value until the
    // visual computes it again, and the row's texts are the visual's alone.
    std::vector<double> row(static_cast<size_t>(selects.DoubleCount()), 0.0);
    TStringList texts(static_cast<size_t>(selects.StringCount()));
    for (const int32_t node : FKpis) {
        const TTreeSum& sum = *FAxisY.Object(node).Sum;
        // Passing this makes the expression resolve names through the Bind methods below and read
        // values through Load(handle, ...), which adds up the current contents of FValues.
        TTreeKpiExpression expression(this, sum.Name(), sum.Kpi());
        for (const TSelect& select : selects.List()) {
            if (select.Kind != TSelectKind::skDouble || select.IsCalculated()) continue;
            double value = 0;
            if (!expression.Load(FCommand, select.Name, select.Caption, select.Kind, select.KindIndex, value))
                return false;
            row[static_cast<size_t>(select.KindIndex)] = value;
        }
        if (FVisual->HasGroups()) RunVisual(node, row.data(), texts.data());
        std::copy(row.begin(), row.end(), FValues.Doubles(node));
        // A KPI sum without a value leaves its own empty flag and those of its parents alone. One
        // with a value only clears flags: its numbers are not added to the sums above it.
        if (!FValues.HasValue(node)) continue;
        // The node and every sum above it have a value now.
        for (int32_t above = node; above >= 0; above = FAxisY.Parent(above)) FValues.SetEmpty(above, false);
    }
    return true;
}

void TTreeConsolidation::Invisibles() {
    FHidden.assign(static_cast<size_t>(FAxisY.Count()), 0);
    // Returns after sizing FHidden, since Output indexes it for every shown node when there is no
    // subtree. All zeros then means that nothing is hidden.
    if (FAxisY.Subtree() || !FHasInvisibles || FInvisibles) return;
    // Holds the level of the invisible node whose descendants are being passed, or a value above
    // the tree levels when there is none. For levels 0 1 2 2 1 with the second node invisible,
    // marker becomes 1, both level 2 nodes are hidden, and the last node, not deeper than 1,
    // resets it. This relies on depth-first order.
    int32_t marker = 999999;
    for (int32_t node = 0; node < FAxisY.Count(); ++node) {
        if (FAxisY.Level(node) > marker) {
            FHidden[static_cast<size_t>(node)] = 1;
        } else if (FAxisY.Invisible(node)) {
            FHidden[static_cast<size_t>(node)] = 1;
            marker = FAxisY.Level(node);
        } else {
            marker = 999999;
        }
    }
}

// A limit of 2 lets levels 0 and 1 through, and 0 or less means no limit. The level is a parameter
// because subtree rows are measured from their entry, not from the top of the axis.
bool TTreeConsolidation::Shown(int32_t node, int32_t level) const {
    return (FLevel <= 0 || level < FLevel) && (FRequest.Switches.Nulls || !FValues.Empty(node)) &&
           (!FSumsOnly || FAxisY.IsSum(node));
}

void TTreeConsolidation::WriteRow(int32_t node, int32_t level, bool kpiMark) {
    // Axis levels start at 0 and written levels at 1.
    FCommand.WriteInteger(level + 1);
    FCommand.WriteString(kpiMark && FAxisY.IsKpi(node) ? u"Sum/Kpi" : FAxisY.IsSum(node) ? u"Sum" : u"Item");
    FCommand.WriteString(FAxisY.Format(node, FFormatY, FRequest.Switches.AddName, FRequest.Switches.NameWhenEmpty));
    const double* doubles = FValues.Doubles(node);
    const TString* strings = FValues.Strings(node);
    // Division is applied only here, so roll-up, totals and KPI expressions all work on undivided
    // numbers. The dimension column matches neither branch, as the TreeItem field written above
    // already names the node.
    for (const TSelect& select : FPlanner.Selects().List()) {
        if (select.Kind == TSelectKind::skDouble)
            FCommand.WriteDouble(doubles[select.KindIndex] / select.Division);
        else if (select.Kind == TSelectKind::skString)
            FCommand.WriteString(strings[select.KindIndex]);
    }
}

// Takes a callable that decides which rows appear and in what order, and hands it a write
// function. Counting inside write keeps the number given to EndRecords equal to the rows written,
// whatever the callable skips.
template <typename TRows>
void TTreeConsolidation::WriteAnswer(TRows rows) {
    const TStorageSelect& selects = FPlanner.Selects();
    TConsolidationWriter::WriteFields(FCommand, selects,
                                      {{u"TreeLevel", TFieldKind::fkInteger},
                                       {u"TreeKind", TFieldKind::fkString},
                                       {u"TreeItem", TFieldKind::fkString}},
                                      true);
    FCommand.InitRecords();
    int32_t written = 0;
    rows([&](int32_t node, int32_t level, bool kpiMark) {
        WriteRow(node, level, kpiMark);
        ++written;
    });
    FCommand.EndRecords(written);
}

void TTreeConsolidation::Output() {
    WriteAnswer([&](auto write) {
        const TSubtree* subtree = FAxisY.Subtree();
        if (!subtree) {
            for (int32_t node = 0; node < FAxisY.Count(); ++node)
                if (Shown(node, FAxisY.Level(node)) && !FHidden[static_cast<size_t>(node)])
                    write(node, FAxisY.Level(node), true);
            return;
        }
        // Rows follow the order of the subtree's entries, not that of the axis, and a node
        // reachable from two entries is written twice.
        for (const TSubtreeItem& entry : subtree->Items()) {
            if (FSumsOnly && entry.Kind == TSubtreeKind::skItem) continue;
            const int32_t node = FAxisY.FindSubtree(entry);
            // Skipping an entry also skips everything below it. The entry's own row is not tested
            // against the level limit.
            if (node < 0 || (!FRequest.Switches.Nulls && FValues.Empty(node))) continue;
            write(node, 0, true);
            if (!FAxisY.SubtreeExpand()) continue;
            // Levels are made relative to the entry: below an entry at level 2, a node at level 4
            // counts as 2 and is written as 3. The loop ends at the first node that is not deeper,
            // which is where the entry's descendants end.
            const int32_t level = FAxisY.Level(node);
            for (int32_t below = node + 1; below < FAxisY.Count() && FAxisY.Level(below) > level; ++below)
                if (Shown(below, FAxisY.Level(below) - level)) write(below, FAxisY.Level(below) - level, true);
        }
    });
}

void TTreeConsolidation::OutputItem() {
    // The named sums and the items of the named tree items, each found by its own identity.
    std::vector<const TTreeSum*> sums(FSums.begin(), FSums.end());
    // Sorted by address, only to allow the binary search below; the order of the answer comes from
    // the axis.
    std::sort(sums.begin(), sums.end());
    std::vector<int32_t> items;
    // Tree items are matched by the number of their dimension item, so an item found at several
    // places in the tree gives a row at each of them.
    for (const TTreeItem* treeItem : FItems) items.push_back(treeItem->Item()->Number());
    std::sort(items.begin(), items.end());
    WriteAnswer([&](auto write) {
        for (int32_t node = 0; node < FAxisY.Count(); ++node) {
            if (!Shown(node, FAxisY.Level(node))) continue;
            const bool named = FAxisY.IsSum(node)
                                   ? std::binary_search(sums.begin(), sums.end(), FAxisY.Object(node).Sum)
                                   : std::binary_search(items.begin(), items.end(), FAxisY.Item(node));
            if (named) write(node, FAxisY.Level(node), false);
        }
    });
}

// ---- KPI host ----------------------------------------------------------------------------------

int32_t TTreeConsolidation::Bind(std::vector<int32_t> nodes) {
    // The handle is the index in FBound. Sets are only appended, so handles given out earlier stay
    // valid while further names are bound.
    FBound.push_back(std::move(nodes));
    return static_cast<int32_t>(FBound.size()) - 1;
}

// One name can match several nodes, and all of them are bound. Nothing removes duplicates, so a
// name given twice adds its values twice in Load.
int32_t TTreeConsolidation::BindItems(std::span<const TString> items) {
    std::vector<int32_t> nodes;
    for (const TString& name : items) {
        const std::vector<int32_t>& found = FAxisY.KpiItemHash()->FindY(name);
        nodes.insert(nodes.end(), found.begin(), found.end());
    }
    return Bind(std::move(nodes));
}

int32_t TTreeConsolidation::BindItemRange(TStringView start, TStringView end) {
    std::vector<int32_t> nodes;
    FAxisY.KpiItemList()->NameRange(start, end, nodes);
    return Bind(std::move(nodes));
}

int32_t TTreeConsolidation::BindSums(std::span<const TString> sums) {
    std::vector<int32_t> nodes;
    for (const TString& name : sums) {
        const std::vector<int32_t>& found = FAxisY.KpiSumHash()->FindY(name);
        nodes.insert(nodes.end(), found.begin(), found.end());
    }
    return Bind(std::move(nodes));
}

int32_t TTreeConsolidation::BindSumRange(TStringView start, TStringView end) {
    std::vector<int32_t> nodes;
    FAxisY.KpiSumList()->NameRange(start, end, nodes);
    return Bind(std::move(nodes));
}

// Adds one number column over the bound nodes: nodes holding 5 and 7 give 12. A text column, a
// negative index or an unknown handle gives 0, as does a name set that matched no node.
double TTreeConsolidation::Load(int32_t handle, TSelectKind kind, int32_t kindIndex) {
    if (kind != TSelectKind::skDouble || kindIndex < 0 || handle < 0 || handle >= static_cast<int32_t>(FBound.size()))
        return 0;
    double value = 0;
    for (const int32_t node : FBound[static_cast<size_t>(handle)]) value += FValues.Doubles(node)[kindIndex];
    return value;
}

}  // namespace molvex
