/*
 * Runs a request's visual script over the rows of a consolidation and keeps what the script
 * computes apart from the result. Run copies a record's selected values into buffers held here,
 * and RunRow lets the script change them in place; Double and String then read them back. The
 * script calls back into the field methods to resolve captions, item texts and dimensions against
 * the select list. Row 0 has to run first, because it sizes the buffers and hands over the totals.
 */
#include "model/tables/query/QueryVisual.h"

#include "foundation/UtilString.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "storage/ConsolidationStorage.h"
#include "storage/StorageSelect.h"
#include "storage/TypeRowState.h"

namespace molvex {

namespace {

TVisualKind VisualKind(TSelectKind kind) {
    switch (kind) {
        case TSelectKind::skDimension:
            return TVisualKind::vkDimension;
        case TSelectKind::skDouble:
            return TVisualKind::vkDouble;
        case TSelectKind::skString:
            return TVisualKind::vkString;
    }
    return TVisualKind::vkNone;
}

}  // namespace

// FVisual receives this during construction. FSelects and FWriter are declared before it and are
// already bound then, while the buffers and row states declared after it are not yet initialized.
TQueryVisual::TQueryVisual(const TStorageSelect& selects, const TConsolidationWriter& writer, TVisualSource source)
    : FSelects(selects), FWriter(writer), FVisual(source, this) {}

bool TQueryVisual::Parse(TStringList lines, THttpCommandStrings& output) { return FVisual.Parse(lines, output, false); }

void TQueryVisual::Run(const TConsolidationStorage& result, uint32_t row) {
    const size_t records = static_cast<size_t>(result.Count());
    // Both counts start at 0, so the size test alone cannot detect a first run; row 0 forces the
    // sizing. Three records with two Double columns give 6 slots. Sizing also resets the values of
    // rows run earlier.
    if (row == 0 || FDoubles.size() != records * FDoubleCount || FStrings.size() != records * FStringCount) {
        FDoubleCount = static_cast<size_t>(FSelects.DoubleCount());
        FStringCount = static_cast<size_t>(FSelects.StringCount());
        FDoubles.assign(records * FDoubleCount, 0.0);
        FStrings.assign(records * FStringCount, TString());
        FItems.assign(static_cast<size_t>(FSelects.DimensionCount()), 0);
        // The visual gets the addresses of these members, so the assignments made below for each
        // row need no further call.
        FVisual.SetTotals(&FTotals);
        FVisual.SetCumulated(&FCumulated);
    }
    // The rows of the result stand still while they run, so the spans stay valid; the total rows
    // that run after them (RunRow) read the same totals and the last running sums.
    FTotals = TVisualTotals{result.TotalCount(), result.TotalMax(), result.TotalMin(), result.TotalSum()};
    FCumulated = TVisualCumulated{result.CumulatedIndex(), result.CumulatedSum()};
    // Slots follow the record number, not the row position, so reordering rows does not detach
    // their values. If Rows() starts with 2 and there are two Double columns, row 0 fills slots 4
    // and 5.
    const uint32_t record = result.Rows()[row];
    double* doubles = FDoubles.data() + static_cast<size_t>(record) * FDoubleCount;
    TString* strings = FStrings.data() + static_cast<size_t>(record) * FStringCount;
    // KindIndex counts within one kind: in a list of Double, String, Double the last column has
    // index 1.
    for (const TSelect& select : FSelects.List()) {
        const auto column = static_cast<size_t>(select.KindIndex);
        switch (select.Kind) {
            case TSelectKind::skDimension:
                FItems[column] = result.SelectItem(record, select);
                break;
            case TSelectKind::skDouble:
                doubles[column] = result.SelectDouble(record, select);
                break;
            case TSelectKind::skString:
                strings[column] = result.SelectString(record, select);
                break;
        }
    }
    RunRow(FItems, {doubles, FDoubleCount}, {strings, FStringCount});
}

// The script writes straight into the caller's spans; for a row outside the result, Double and
// String do not see these values.
void TQueryVisual::RunRow(std::span<const int32_t> items, std::span<double> doubles, std::span<TString> strings) {
    FVisual.Run(TVisualRecord{items, doubles, strings}, false);
}

// Keeps a copy, since SetTotalRow has to return to this state after a total row.
void TQueryVisual::SetRecordRow(const TVisualRow& row) {
    FRecordRow = row;
    FHasRecordRow = true;
    FVisual.SetRow(&FRecordRow);
}

// Pass nullptr once a total row is done: the record rows' state comes back, or none if it was
// never set.
void TQueryVisual::SetTotalRow(const TTotalValue* total) {
    if (!total) return FVisual.SetRow(FHasRecordRow ? &FRecordRow : nullptr);
    FTotalRow = TVisualRow{total->Level, total->IsSum, false};
    FVisual.SetRow(&FTotalRow);
}

// Leaves the running sums alone. A later Run replaces these totals with those of its result.
void TQueryVisual::Total(const TRowTotals& totals) {
    FTotals = TVisualTotals{totals.Count, totals.Max, totals.Min, totals.Sum};
    FVisual.SetTotals(&FTotals);
}

// The record must lie within the sized buffers and select must be a Double column. With two Double
// columns, record 3 and index 1 read slot 7.
double TQueryVisual::Double(uint32_t record, const TSelect& select) const {
    return FDoubles[static_cast<size_t>(record) * FDoubleCount + static_cast<size_t>(select.KindIndex)];
}

// The reference points into the buffer and ends with the next sizing.
const TString& TQueryVisual::String(uint32_t record, const TSelect& select) const {
    return FStrings[static_cast<size_t>(record) * FStringCount + static_cast<size_t>(select.KindIndex)];
}

bool TQueryVisual::FindField(TStringView name, TVisualKind& kind, int32_t& index) const {
    const TSelect* select = FSelects.FindCaption(name);
    if (select == nullptr) return false;
    kind = VisualKind(select->Kind);
    index = select->KindIndex;
    return true;
}

// The index repeats across kinds, so only the pair identifies a column.
const TSelect* TQueryVisual::FindKind(TVisualKind kind, int32_t index) const {
    for (const TSelect& select : FSelects.List())
        if (VisualKind(select.Kind) == kind && select.KindIndex == index) return &select;
    return nullptr;
}

TString TQueryVisual::FieldName(TVisualKind kind, int32_t index) const {
    const TSelect* select = FindKind(kind, index);
    return select != nullptr ? select->Caption : TString();
}

// Here level is the position among the selected dimension columns, not a storage level. A format
// given by the script goes into a copy, leaving the shared select list unchanged.
TString TQueryVisual::ItemText(int32_t level, int32_t item, TStringView format) const {
    const TSelect* select = FindKind(TVisualKind::vkDimension, level);
    if (select == nullptr) return TString();
    if (format.empty()) return FWriter.ItemText(*select, item);
    TSelect formatted = *select;
    formatted.Format = format;
    return FWriter.ItemText(formatted, item);
}

// Translates a dimension column's position into the Dimension value of its select entry.
int32_t TQueryVisual::FieldDimension(int32_t level) const {
    const TSelect* select = FindKind(TVisualKind::vkDimension, level);
    return select != nullptr ? select->Dimension : -1;
}

}  // namespace molvex
