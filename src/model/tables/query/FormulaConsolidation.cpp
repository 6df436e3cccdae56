/*
 * Computes the rows of a formula, items and sums, from one consolidation of the table by the
 * formula's dimension. Load runs the steps in a fixed order: Fill builds the rows and lets the
 * sums' expressions register the items and rows they refer to, Consolidate reads the needed items,
 * Values computes the rows from top to bottom, and Visual and Output finish and write them. The
 * expressions work through handles into FBound, which stand either for dimension items with
 * factors or for positions in FValues. Row values are kept with their factor applied, but
 * undivided until they are written.
 */
#include "model/tables/query/FormulaConsolidation.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/formulas/Formula.h"
#include "model/formulas/FormulaExpression.h"
#include "model/formulas/FormulaList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "model/tables/query/QueryVisual.h"
#include "model/tables/query/SelectPlanner.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"
#include "storage/StorageItemsFilter.h"
#include "storage/TreeRollup.h"

namespace molvex {

namespace {

// Sums and rubrics are kept in the order of their names ignoring case, so that a name range is a
// run of neighbours.
bool NameLess(TStringView left, TStringView right) { return StrCompareText(left, right) < 0; }

// The index of the name, or where it would go.
template <typename TList>
auto FindName(TList& list, TStringView name) {
    return std::lower_bound(list.begin(), list.end(), name,
                            [](const auto& entry, TStringView key) { return NameLess(entry.Name, key); });
}

// The iterator comes from FindName, so its entry is not less than the name; if the name is not
// less than the entry either, the two are equal ignoring case.
template <typename TList>
bool Found(TList& list, typename TList::const_iterator at, TStringView name) {
    return at != list.end() && !NameLess(name, at->Name);
}

}  // namespace

// FPlanner is built from FSelection's levels and items filter, so FSelection has to be declared
// before it in the class.
TFormulaConsolidation::TFormulaConsolidation(const TRecordRequest& request, TDataCommand& command, TTable& table)
    : FRequest(request),
      FCommand(command),
      FTable(table),
      FSelection(table.Storage(), table.Database().Dimensions(), command),
      FPlanner(FSelection.Levels(), table.Database().Dimensions(), TConsolidationOptions::Of(request.Switches),
               &FSelection.ItemsFilter()) {
    FPlanner.AllowCalculated();
}

// Defaulted here, where the headers included above make the types of the expressions, the writer
// and the visual complete.
TFormulaConsolidation::~TFormulaConsolidation() = default;

// Each step relies on the ones before it and ends the request by answering false. The totals are
// sized once the value columns are known, and they are handed to the visual before it runs over
// the rows. Fields and records are written last, so a failure in an earlier step leaves no partial
// rows in the answer.
void TFormulaConsolidation::Load() {
    if (!Parse()) return;
    FTotals.Reset(FPlanner.Selects().DoubleCount());
    if (!DateGroups() || !ParseVisual() || !Fill() || !Consolidate() || !Values()) return;
    FVisual->Total(FTotals);
    Visual();
    if (FVisual->Visual().EndError(FCommand.Output())) return;
    Output();
}

bool TFormulaConsolidation::Parse() {
    const TRecordSwitches& options = FRequest.Switches;
    // Each value column is planned when the walk reaches it, so the first failing line of any kind
    // answers.
    if (!FPlanner.Apply(FTable, FRequest, FSelection, FCommand, true)) return false;
    FFormat = options.Format;
    FInvisibles = options.Invisibles;
    FSumsOnly = options.SumsOnly;

    if (!options.Formula) {
        FCommand.Output().Error(u"Invalid formula.");
        return false;
    }
    TIdentifier* formula = nullptr;
    if (!FTable.Database().Dimensions().ParseFormula(FCommand.Output(), *options.Formula, formula)) return false;
    FFormula = static_cast<TFormula*>(formula);
    FDimension = &FFormula->Dimension();
    if (FSelection.Levels().ParseDimension(*FDimension, FCommand.Output()) < 0) return false;
    FSelection.Close(true);
    return true;
}

bool TFormulaConsolidation::DateGroups() { return FPlanner.CreateDateGroups(FCommand.Output()); }

// The formula's dimension is the one dimension column, so the visual knows its name; the rows carry
// no dimension items, though: the visual sees a row through its values alone.
bool TFormulaConsolidation::ParseVisual() {
    // This select also makes the formula's dimension the key of the consolidated records, which
    // Consolidate and Values look up by a single item number. It therefore has to be added before
    // the consolidation is planned.
    if (!TSelectPlanner(FSelection.Levels(), FTable.Database().Dimensions(), FPlanner.Conversions(), FPlanner.Selects(),
                        &FSelection.ItemsFilter())
             .AddDimension(*FDimension, FDimension->Name(), FFormat, false, FCommand.Output()))
        return false;
    const TRecordSwitches& options = FRequest.Switches;
    // The visual is constructed with the writer, so the writer has to exist first.
    FWriter = std::make_unique<TConsolidationWriter>(FTable.Database().Dimensions(), FPlanner.Selects(),
                                                     options.AddName, options.NameWhenEmpty);
    FVisual = std::make_unique<TQueryVisual>(FPlanner.Selects(), *FWriter, TVisualSource::vsFormulaSelect);
    if (!TConsolidationPlanner::ParseVisual(FCommand, *FVisual, &FTable)) return false;
    FPlanner.LoadFilterDates(*FVisual);
    return true;
}

// Builds FValues in formula order with all values at zero and every row marked empty. On the way
// it collects what the later steps need: the items to read, the expressions of the sums, and the
// positions of rows by sum name and by rubric.
bool TFormulaConsolidation::Fill() {
    const TStorageSelect& selects = FPlanner.Selects();
    const auto doubles = static_cast<size_t>(selects.DoubleCount());
    const auto strings = static_cast<size_t>(selects.StringCount());
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(FCommand);
    const std::vector<TFormulaRow>& rows = FFormula->Rows();
    FValues.reserve(rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        const TFormulaRow& source = rows[index];
        // The position in FValues and the index in the formula differ as soon as an item is left
        // out. With rows A, B and sum S, and B not permitted, S has index 2 but position 1. Bound
        // rows use the position, while FormulaObject keeps the index so that Output finds the
        // source row.
        const auto position = static_cast<int32_t>(FValues.size());
        TFormulaValue row;
        row.FormulaObject = static_cast<int32_t>(index);
        row.IsSum = source.IsSum();
        row.Empty = true;
        row.Doubles.assign(doubles, 0.0);
        row.Strings.assign(strings, TString());
        if (source.IsSum()) {
            const TFormulaSum& sum = *source.Sum;
            row.Kind = u"Sum";
            row.Rubric = sum.Rubric();
            row.Factor = sum.Factor();
            row.Invisible = sum.Invisible();
            // A sum without an input has nothing to compute: it stays 0.
            if (!StrTrimView(sum.Input()).empty()) {
                row.Expression = static_cast<int32_t>(FExpressions.size());
                FExpressions.push_back(std::make_unique<TFormulaExpression>(this, sum.Name(), sum.Input()));
                if (!FExpressions.back()->Fill(FCommand)) return false;
            }
            // Entered after the expression is filled, so a sum name looked up during Fill finds
            // only rows above this one. Their values are finished when Values reaches this sum,
            // and a sum cannot bind itself.
            InsertPosition(FSumList, sum.Name(), position);
        } else {
            const TFormulaItem& item = *source.Item;
            // An item that is not permitted gets neither a row nor a rubric position, so sums over
            // its rubric do not see it.
            if (!permitted->Contains(item.Item().Number())) continue;
            row.Kind = u"Item";
            row.Rubric = item.Rubric();
            row.Factor = item.Factor();
            row.Invisible = item.Invisible();
            row.Item = item.Item().Number();
            InsertItem(item.Item());
        }
        // Rows without a rubric are not listed, so no rubric or rubric range reaches them.
        if (!row.Rubric.empty()) InsertPosition(FRubricList, row.Rubric, position);
        FValues.push_back(std::move(row));
    }
    return true;
}

// Reads the table once for all rows and expressions. It has to follow Fill, which completes FItems
// and the keys in FBound: a key added later would keep kNoRecord for its items and load as 0.
bool TFormulaConsolidation::Consolidate() {
    TItemsFilterPlanner& filter = FSelection.ItemsFilter();
    const TStorageSelect& selects = FPlanner.Selects();
    // Only the needed items are read, unless the caller filters the formula's dimension: then the
    // filter stands as given, even where it leaves out items a sum names.
    if (!filter.FindDimensionItems(*FDimension) && !FItems.empty() && !filter.AddItems(FItems, 0, false)) return false;
    TStorageItemsFilter plan(FTable.Storage().DimensionsCount());
    filter.LoadAndOptimize(false, FPlanner.Conversions(), plan);
    if (!FConsolidationStorage.ConsolidateRecords(FPlanner.Plan(&plan, &FSelection.FieldsFilter())))
        return TConsolidationPlanner::Stopped(FCommand.Output());
    if (FConsolidationStorage.Parallel()) FCommand.Statistic().Value(u"Parallel", u"True");

    // Every key item finds its record once, so a field's evaluation reads records by index alone.
    for (TBound& bound : FBound)
        for (TKeyItem& entry : bound.Items) entry.Record = FConsolidationStorage.GetRecord({&entry.Item, 1});
    // Load is given only the column index of a Double select, and this table leads from it to the
    // select. The pointers refer to the planner's list, which must stay unchanged while
    // expressions are evaluated.
    FDoubleSelects.assign(static_cast<size_t>(selects.DoubleCount()), nullptr);
    for (const TSelect& select : selects.List())
        if (select.Kind == TSelectKind::skDouble && select.KindIndex >= 0)
            FDoubleSelects[static_cast<size_t>(select.KindIndex)] = &select;
    return true;
}

// Adds the value times the row's factor to the row and to the column's total: 50 in a row with
// factor -1 changes both by -50. Empty is only ever cleared here, so one column that is not zero
// is enough to keep the row.
void TFormulaConsolidation::AddDouble(TFormulaValue& row, int32_t kindIndex, double value) {
    const double product = value * row.Factor;
    row.Doubles[static_cast<size_t>(kindIndex)] += product;
    FTotals.Sum[static_cast<size_t>(kindIndex)] += product;
    if (TTreeRollup::IsNotZero(product)) row.Empty = false;
}

// Walks the rows in formula order, because a sum reads the finished Doubles of the rows it is
// bound to. Totals take in item rows and sum rows alike, including those that Output later leaves
// out.
bool TFormulaConsolidation::Values() {
    const TStorageSelect& selects = FPlanner.Selects();
    for (TFormulaValue& row : FValues) {
        if (!row.IsSum) {
            const uint32_t record = FConsolidationStorage.GetRecord({&row.Item, 1});
            // The table has no data for this item: the row stays empty with zeros and does not
            // count in the totals.
            if (record == kNoRecord) continue;
            for (const TSelect& select : selects.List()) {
                // Calculated selects have no value to read from the consolidation, and the
                // dimension select has no slot in Doubles or Strings.
                if (select.IsCalculated() || select.Kind == TSelectKind::skDimension) continue;
                if (select.Kind == TSelectKind::skDouble) {
                    AddDouble(row, select.KindIndex, FConsolidationStorage.SelectDouble(record, select));
                } else {
                    const TString& text = FConsolidationStorage.SelectString(record, select);
                    if (text.empty()) continue;
                    row.Strings[static_cast<size_t>(select.KindIndex)] = text;
                    row.Empty = false;
                }
            }
            ++FTotals.Count;
            continue;
        }
        for (const TSelect& select : selects.List()) {
            // Sums are computed for Double columns only; their String columns stay empty.
            if (select.Kind != TSelectKind::skDouble || select.IsCalculated()) continue;
            double value = 0;
            // Without an expression the value stays 0. An expression that fails ends the whole
            // computation, not just this row.
            if (row.Expression >= 0 && !FExpressions[static_cast<size_t>(row.Expression)]->Load(
                                           FCommand, select.Name, select.Caption, select.Kind, select.KindIndex, value))
                return false;
            AddDouble(row, select.KindIndex, value);
        }
        ++FTotals.Count;
    }
    return true;
}

// Lets the visual run over each row's values once all rows are computed. A row it fills loses its
// Empty mark and is then written even when empty rows are left out; the mark is never set back.
void TFormulaConsolidation::Visual() {
    if (!FVisual->HasGroups()) return;
    for (TFormulaValue& row : FValues) {
        const TVisualRow state{0, row.IsSum, false};
        FVisual->SetRow(&state);
        FVisual->RunRow({}, row.Doubles, row.Strings);
        // The state lives only for this turn of the loop, so the visual must not keep a pointer to
        // it.
        FVisual->SetRow(nullptr);
        if (FVisual->Visual().Filled()) row.Empty = false;
    }
}

void TFormulaConsolidation::Output() {
    const TStorageSelect& selects = FPlanner.Selects();
    // The two leading fields and the value fields fix the column order. Each record below has to
    // write the kind, the object's text and then the Double and String selects in the same order.
    TConsolidationWriter::WriteFields(
        FCommand, selects, {{u"FormulaKind", TFieldKind::fkString}, {u"FormulaItem", TFieldKind::fkString}}, true);
    FCommand.InitRecords();
    int32_t written = 0;
    const std::vector<TFormulaRow>& rows = FFormula->Rows();
    for (const TFormulaValue& row : FValues) {
        // Rows are filtered only at this point, so an invisible or omitted item row has already
        // contributed to the sums that use it and to the totals.
        if ((!FRequest.Switches.Nulls && row.Empty) || (FSumsOnly && !row.IsSum) || (!FInvisibles && row.Invisible))
            continue;
        const TFormulaRow& source = rows[static_cast<size_t>(row.FormulaObject)];
        const TIdentifier& object = row.IsSum ? static_cast<const TIdentifier&>(*source.Sum) : source.Item->Item();
        FCommand.WriteString(row.Kind);
        FCommand.WriteString(object.Format(FFormat, FRequest.Switches.AddName, FRequest.Switches.NameWhenEmpty));
        for (const TSelect& select : selects.List()) {
            // The division is applied to the written number alone: 12500 with a division of 1000
            // is written as 12.5, while sums and factors have worked with 12500.
            if (select.Kind == TSelectKind::skDouble)
                FCommand.WriteDouble(row.Doubles[static_cast<size_t>(select.KindIndex)] / select.Division);
            else if (select.Kind == TSelectKind::skString)
                FCommand.WriteString(row.Strings[static_cast<size_t>(select.KindIndex)]);
        }
        ++written;
    }
    FCommand.EndRecords(written);
}

// ---- Rows by name ------------------------------------------------------------------------------

void TFormulaConsolidation::InsertPosition(TPositionsList& list, const TString& name, int32_t position) {
    // Rows may share a name or rubric, and one entry then collects them: a rubric used at
    // positions 2 and 5 holds both. New names go in where FindName points, which keeps the list
    // sorted for the binary search.
    const auto at = FindName(list, name);
    if (!Found(list, at, name)) {
        list.insert(at, TPositions{name, {position}});
        return;
    }
    // Rows are added in formula order: a new position is the largest.
    if (at->Positions.back() != position) at->Positions.push_back(position);
}

// Positions come in the order of the names. An unknown name adds nothing, and a name given twice
// adds its rows twice, so their values count twice.
std::vector<int32_t> TFormulaConsolidation::FindPositions(const TPositionsList& list, std::span<const TString> names) {
    std::vector<int32_t> rows;
    for (const TString& name : names) {
        const auto at = FindName(list, StrTrimView(name));
        if (Found(list, at, StrTrimView(name))) rows.insert(rows.end(), at->Positions.begin(), at->Positions.end());
    }
    return rows;
}

// Collects the rows of all names from one bound to the other, both included, with the bounds in
// either order. With the names B, D and F, the range C to E starts at D and ends at D, because E
// would go before F and the end steps back by one.
std::vector<int32_t> TFormulaConsolidation::PositionsRange(const TPositionsList& list, TStringView from,
                                                           TStringView to) {
    std::vector<int32_t> rows;
    if (list.empty()) return rows;
    if (NameLess(to, from)) std::swap(from, to);
    const auto start = FindName(list, from);
    if (start == list.end()) return rows;
    auto end = FindName(list, to);
    // A name that is not there ends the range before the entry it would precede.
    if (!Found(list, end, to)) {
        // The upper bound lies before the first name, so there is nothing to step back to and the
        // range is empty.
        if (end == list.begin()) return rows;
        --end;
    }
    // Both bounds fall into the same gap: with B and D, the range from C to C starts at D and ends
    // at B.
    if (end < start) return rows;
    for (auto at = start; at <= end; ++at) rows.insert(rows.end(), at->Positions.begin(), at->Positions.end());
    // The positions were gathered in name order; sorting returns them to row order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// ---- Formula expression host -------------------------------------------------------------------

void TFormulaConsolidation::InsertItem(TItem& item) {
    // Keeps FItems sorted by number with each item once, however many rows and keys name it.
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), &item, [](const TItem* left, const TItem* right) {
        return left->Number() < right->Number();
    });
    if (at == FItems.end() || (*at)->Number() != item.Number()) FItems.insert(at, &item);
}

// Registers the items of a key once and returns its handle, the index in FBound. A repeated key,
// compared trimmed and in upper case, gets the known handle without its items being collected
// again. The callback receives a function that adds one item with its factor; an item added twice
// counts twice in the key but is read only once.
template <typename TItems>
int32_t TFormulaConsolidation::InsertKey(TStringView key, TItems items) {
    TString name = StrUpperTrim(key);
    const auto known = FKeyHash.find(name);
    if (known != FKeyHash.end()) return known->second;
    TBound bound;
    bound.IsKey = true;
    items([&](TItem& item, double factor) {
        InsertItem(item);
        bound.Items.push_back({item.Number(), kNoRecord, factor});
    });
    FBound.push_back(std::move(bound));
    const auto handle = static_cast<int32_t>(FBound.size()) - 1;
    FKeyHash.emplace(std::move(name), handle);
    return handle;
}

// A name without an item in the dimension is skipped. If none is found, the key still gets a
// handle, and Load answers 0 for it.
int32_t TFormulaConsolidation::InsertNames(TStringView key, std::span<const TString> names) {
    return InsertKey(key, [&](auto add) {
        for (const TString& name : names)
            if (TItem* item = FDimension->Items().FindItem(name)) add(*item, 1.0);
    });
}

int32_t TFormulaConsolidation::InsertRange(TStringView key, TStringView from, TStringView to) {
    return InsertKey(key, [&](auto add) {
        TItemArray items;
        FDimension->Items().NameRangeItems(TString(from), TString(to), items);
        for (TItem* item : items) add(*item, 1.0);
    });
}

int32_t TFormulaConsolidation::InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) {
    return InsertKey(key, [&](auto add) {
        TIdentifier* found = nullptr;
        // This leaves only the callback: InsertKey still stores the key, without items, so an
        // unknown tree loads as 0.
        if (!FDimension->Trees().ParseIdentifier(StrTrimView(tree), found) || !found) return;
        const auto& source = static_cast<const TTree&>(*found);
        TItemFactorArray factors;
        for (const TString& name : sums)
            if (const TTreeSum* sum = source.FindSum(StrTrimView(name), false)) sum->GetItemFactors(factors);
        for (const TItemFactor& entry : factors) add(*entry.Item, entry.Factor);
    });
}

// Answers -1 for a key that has not been inserted; Load gives 0 for such a handle.
int32_t TFormulaConsolidation::FindKey(TStringView key) {
    const auto known = FKeyHash.find(StrUpperTrim(key));
    return known == FKeyHash.end() ? -1 : known->second;
}

// Stores positions in FValues under a new handle. Unlike keys, equal sets of rows are not shared,
// and an empty set is valid and loads as 0.
int32_t TFormulaConsolidation::Bind(std::vector<int32_t> rows) {
    TBound bound;
    bound.Rows = std::move(rows);
    FBound.push_back(std::move(bound));
    return static_cast<int32_t>(FBound.size()) - 1;
}

int32_t TFormulaConsolidation::BindSums(std::span<const TString> sums) { return Bind(FindPositions(FSumList, sums)); }

int32_t TFormulaConsolidation::BindSumRange(TStringView from, TStringView to) {
    return Bind(PositionsRange(FSumList, StrTrimView(from), StrTrimView(to)));
}

int32_t TFormulaConsolidation::BindRubrics(std::span<const TString> rubrics) {
    return Bind(FindPositions(FRubricList, rubrics));
}

int32_t TFormulaConsolidation::BindRubricRange(TStringView from, TStringView to) {
    return Bind(PositionsRange(FRubricList, StrTrimView(from), StrTrimView(to)));
}

// A key is summed from the consolidated records, each item times its factor: 100 with factor 1 and
// 40 with factor -1 give 60. Rows are summed from their Doubles, which already include the row's
// own factor, so a row that has not been computed yet contributes 0.
double TFormulaConsolidation::Load(int32_t handle, TSelectKind kind, int32_t kindIndex) {
    if (kind != TSelectKind::skDouble || kindIndex < 0 || handle < 0 || handle >= static_cast<int32_t>(FBound.size()))
        return 0;
    const TBound& bound = FBound[static_cast<size_t>(handle)];
    double value = 0;
    if (bound.IsKey) {
        const TSelect* select = FDoubleSelects[static_cast<size_t>(kindIndex)];
        if (!select) return 0;
        for (const TKeyItem& entry : bound.Items)
            if (entry.Record != kNoRecord)
                value += FConsolidationStorage.SelectDouble(entry.Record, *select) * entry.Factor;
        return value;
    }
    for (const int32_t row : bound.Rows)
        value += FValues[static_cast<size_t>(row)].Doubles[static_cast<size_t>(kindIndex)];
    return value;
}

}  // namespace molvex
