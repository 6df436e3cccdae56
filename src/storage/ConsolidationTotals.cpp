/*
 * Groups the answer rows of a consolidation into a tree of subtotals, one level per total
 * dimension under a single root, and aggregates every Double and String column for each total.
 * Load builds the tree from the sorted item paths of the rows, adds each row into its last-level
 * total and the totals above it, and then lets the visual work on the finished total rows. Totals
 * are plain numbers into parallel flat arrays, given out in depth-first order, so a parent's
 * number is below those of its children. The readers and Sort rely on what Load left behind, so
 * Load comes first. Sort afterwards reorders only the child lists, never the totals themselves.
 */
#include "storage/ConsolidationTotals.h"

#include <algorithm>
#include <numeric>

#include "foundation/UtilString.h"
#include "storage/ConsolidationSort.h"
#include "storage/ConsolidationStorage.h"
#include "storage/ConsolidationVisual.h"
#include "storage/StorageSelect.h"
#include "storage/TypeRowState.h"
#include "storage/UtilQuickSort.h"
#include "storage/UtilValueCalc.h"

namespace molvex {

namespace {

// The text of a String total whose column asks for an average or an item count, once a row with
// non-empty text has fallen into it; without such a row the total stays empty.
constexpr char16_t kInvalid[] = u"Invalid";

}  // namespace

// Rebuilds everything from the rows as result.Rows() holds them now, so the rows must be loaded
// and sorted before. The object keeps pointers to result and selects, and to the visual when it
// has groups; all of them must outlive it, because texts and values are fetched through them
// later.
void TConsolidationTotals::Load(const TConsolidationStorage& result, const TStorageSelect& selects, bool nulls,
                                bool grandtotal, TConsolidationVisual* visual) {
    FResult = &result;
    FVisual = visual != nullptr && visual->HasGroups() ? visual : nullptr;
    // Value and Text answer from these two arrays whenever they are not empty. Left over from an
    // earlier Load, they would hide the new cells, even from RunVisual, which copies its input
    // through Value and Text.
    FRowDoubles.clear();
    FRowStrings.clear();
    FSelects = &selects;
    FGrandtotal = grandtotal;
    FDoubleSelects.assign(static_cast<size_t>(selects.DoubleCount()), nullptr);
    FStringSelects.assign(static_cast<size_t>(selects.StringCount()), nullptr);
    std::vector<const TSelect*> dimensionSelects(static_cast<size_t>(selects.DimensionCount()), nullptr);
    for (const TSelect& select : selects.List()) {
        auto& column = select.Kind == TSelectKind::skDimension ? dimensionSelects
                       : select.Kind == TSelectKind::skDouble  ? FDoubleSelects
                                                               : FStringSelects;
        // KindIndex numbers the selects within their own kind, so each list ends up indexed
        // exactly as the cells, the value calcs and TotalKindIndexes address it.
        column[static_cast<size_t>(select.KindIndex)] = &select;
    }
    std::vector<const TSelect*> totalSelects;
    for (const int32_t kind : selects.TotalKindIndexes())
        totalSelects.push_back(dimensionSelects[static_cast<size_t>(kind)]);
    FLevelCount = static_cast<int32_t>(totalSelects.size());
    const size_t levels = totalSelects.size();

    // The rows taking part, in row order, and the items of their total dimensions.
    std::vector<uint32_t> rows;
    rows.reserve(result.Rows().size());
    // Rows dropped here count nowhere: not in sums, not in item counts and not in the record
    // ranges. The test sees the visual's columns only when the visual has groups.
    for (const uint32_t record : result.Rows())
        if (nulls || !result.IsEmptyRow(record, FVisual)) rows.push_back(record);
    const size_t count = rows.size();
    // One flat block of levels items per row: the path of row r starts at r * levels. It is
    // indexed by row order, not by the sorted position.
    std::vector<int32_t> paths(count * levels);
    for (size_t row = 0; row < count; ++row)
        for (size_t level = 0; level < levels; ++level)
            paths[row * levels + level] = result.SelectItem(rows[row], *totalSelects[level]);

    // Ordered by their paths (a stable sort keeps row order below each last-level total), the rows
    // of every total stand together and the totals arise in depth-first order, siblings ascending.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    if (levels > 0)
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return std::lexicographical_compare(paths.begin() + a * levels, paths.begin() + (a + 1) * levels,
                                                paths.begin() + b * levels, paths.begin() + (b + 1) * levels);
        });

    // Total 0 is the root: level 0, no item, no parent, covering all rows. It exists even when no
    // row takes part, so the arrays are never empty after a Load.
    FLevels.assign(1, 0);
    FItems.assign(1, kNoItem);
    FParents.assign(1, -1);
    FRowBegin.assign(1, 0);
    FRowEnd.assign(1, static_cast<uint32_t>(count));
    FRecords.resize(count);
    // The last-level total of each row, by its position in row order.
    std::vector<int32_t> leaves(count, 0);
    // The total currently open on each level, with the root fixed at index 0. An entry stays valid
    // as long as the following rows share the path down to that level.
    std::vector<int32_t> open(levels + 1, 0);
    for (size_t position = 0; position < count; ++position) {
        const uint32_t row = order[position];
        FRecords[position] = rows[row];
        const int32_t* path = paths.data() + row * levels;
        // Length of the path shared with the previous row. For the sorted paths (1,5), (1,7),
        // (2,5) it is 0, 1, 0: the first row opens totals 1 and 2, the second only total 3 below
        // total 1, the third totals 4 and 5. Total 1 then covers positions 0 to 1, total 3 only
        // position 1.
        size_t same = 0;
        if (position > 0) {
            const int32_t* previous = paths.data() + order[position - 1] * levels;
            while (same < levels && path[same] == previous[same]) ++same;
        }
        // Where its path leaves the previous row's, the totals below end and new ones begin.
        if (position > 0)
            for (size_t level = same + 1; level <= levels; ++level)
                FRowEnd[static_cast<size_t>(open[level])] = static_cast<uint32_t>(position);
        for (size_t level = same; level < levels; ++level) {
            const auto total = static_cast<int32_t>(FLevels.size());
            FLevels.push_back(static_cast<int32_t>(level) + 1);
            FItems.push_back(path[level]);
            FParents.push_back(open[level]);
            FRowBegin.push_back(static_cast<uint32_t>(position));
            // The end is preset to the row count, so totals still open after the last row need no
            // closing step.
            FRowEnd.push_back(static_cast<uint32_t>(count));
            open[level + 1] = total;
        }
        // Without total dimensions open[0] is taken, so every row falls directly to the root.
        leaves[row] = open[levels];
    }

    // Children in ranges, in the order they arose.
    const size_t totals = FLevels.size();
    FChildCount.assign(totals, 0);
    for (size_t total = 1; total < totals; ++total) ++FChildCount[static_cast<size_t>(FParents[total])];
    // Prefix sums of the child counts. With the parents 0, 1, 1, 0, 4 of totals 1 to 5, the counts
    // are 2, 2, 0, 0, 1, 0 and the begins 0, 2, 4, 4, 4, 5, which makes the child list 1, 4, 2, 3,
    // 5.
    FChildBegin.assign(totals, 0);
    for (size_t total = 1; total < totals; ++total)
        FChildBegin[total] = FChildBegin[total - 1] + FChildCount[total - 1];
    FChildren.assign(totals > 0 ? totals - 1 : 0, 0);
    std::vector<int32_t> filled(totals, 0);
    for (size_t total = 1; total < totals; ++total) {
        const auto parent = static_cast<size_t>(FParents[total]);
        FChildren[static_cast<size_t>(FChildBegin[parent] + filled[parent]++)] = static_cast<int32_t>(total);
    }

    // Every row is added into the totals of its path in row order, as the rows stand in the answer.
    FCells.assign(totals * FDoubleSelects.size(), TCell());
    FTexts.assign(totals * FStringSelects.size(), TTextCell());
    FFilled.assign(totals, 0);
    // Goes by row order rather than by the sorted positions, because the outcome depends on it: a
    // String sum keeps the text of the first row it meets, and floating-point sums can differ in
    // their last bits with the order of additions. The climb along the parents ends after the
    // root, whose parent is -1.
    for (size_t row = 0; row < count; ++row)
        for (int32_t total = leaves[row]; total >= 0; total = FParents[static_cast<size_t>(total)])
            if (total != 0 || FGrandtotal) Add(total, rows[row]);
    std::vector<int32_t> scratch;
    for (size_t kind = 0; kind < FDoubleSelects.size(); ++kind)
        if (selects.DoubleValueCalcs()[kind] == TValueCalc::vcCountItems)
            CountItems(static_cast<int32_t>(kind), scratch);
    // Has to come last, since the visual's input is the finished aggregates, item counts included.
    if (FVisual != nullptr) RunVisual(*visual);
}

// Copies all aggregated total values into row arrays, runs the visual over each total's slice, and
// then makes these arrays the source of Value and Text.
void TConsolidationTotals::RunVisual(TConsolidationVisual& visual) {
    const size_t doubles = FDoubleSelects.size();
    const size_t strings = FStringSelects.size();
    const size_t totals = FLevels.size();
    // Kept local until the run is over: as members they would already answer Value and Text while
    // still being filled.
    std::vector<double> rowDoubles(totals * doubles);
    TStringList rowStrings(totals * strings);
    for (size_t total = 0; total < totals; ++total) {
        for (size_t kind = 0; kind < doubles; ++kind)
            rowDoubles[total * doubles + kind] = Value(static_cast<int32_t>(total), static_cast<int32_t>(kind));
        for (size_t kind = 0; kind < strings; ++kind)
            rowStrings[total * strings + kind] = Text(static_cast<int32_t>(total), static_cast<int32_t>(kind));
    }
    // Depth-first order backwards visits every total after the totals below it.
    for (size_t total = totals; total-- > 0;) {
        const std::vector<int32_t> items = RowItems(static_cast<int32_t>(total));
        // The visual gets a pointer to this local, which is valid only for the one iteration; the
        // reset after the loop keeps it from holding a dangling pointer.
        const TTotalValue state{Level(static_cast<int32_t>(total)), true};
        visual.SetTotalRow(&state);
        visual.RunRow(items, {rowDoubles.data() + total * doubles, doubles},
                      {rowStrings.data() + total * strings, strings});
    }
    visual.SetTotalRow(nullptr);
    FRowDoubles = std::move(rowDoubles);
    FRowStrings = std::move(rowStrings);
}

// Builds the dimension columns of a total's row, indexed by KindIndex. With three dimensions and
// totals on kinds 0 and 2, a level 1 total of item 7 gives 7, kNoItem, kNoItem; the root gives
// kNoItem throughout.
std::vector<int32_t> TConsolidationTotals::RowItems(int32_t total) const {
    std::vector<int32_t> items(FSelects != nullptr ? static_cast<size_t>(FSelects->DimensionCount()) : 0, kNoItem);
    if (FSelects == nullptr) return items;
    const std::vector<int32_t>& totalKinds = FSelects->TotalKindIndexes();
    for (int32_t level = 0; level < Level(total) && level < static_cast<int32_t>(totalKinds.size()); ++level)
        items[static_cast<size_t>(totalKinds[static_cast<size_t>(level)])] = PathItem(total, level);
    return items;
}

double TConsolidationTotals::RecordDouble(uint32_t record, const TSelect& select) const {
    return FVisual != nullptr ? FVisual->Double(record, select) : FResult->SelectDouble(record, select);
}

const TString& TConsolidationTotals::RecordString(uint32_t record, const TSelect& select) const {
    return FVisual != nullptr ? FVisual->String(record, select) : FResult->SelectString(record, select);
}

// Merges one row into one total, column by column. Load calls it once per row for every total on
// the row's path.
void TConsolidationTotals::Add(int32_t total, uint32_t record) {
    // Read before the flag is set, so it holds for all columns of this call. The first row's value
    // is taken unconditionally by maximum and minimum; otherwise the cell's initial value would
    // compete, and a maximum over -5 and -3 could come out as that initial value.
    const bool first = FFilled[static_cast<size_t>(total)] == 0;
    FFilled[static_cast<size_t>(total)] = 1;
    for (size_t kind = 0; kind < FDoubleSelects.size(); ++kind) {
        const TSelect& select = *FDoubleSelects[kind];
        // A column without a stored field has no cell in the result to read, and a negative index
        // must not reach DoubleCell.
        if (select.NewStorageIndex < 0) continue;
        const TAggregateDouble& row = FResult->DoubleCell(record, select.NewStorageIndex);
        const double value = RecordDouble(record, select);
        TCell& cell = FCells[static_cast<size_t>(total) * FDoubleSelects.size() + kind];
        switch (FSelects->DoubleValueCalcs()[kind]) {
            case TValueCalc::vcSum:
            case TValueCalc::vcCount:
                cell.Value += value;
                break;
            case TValueCalc::vcAverage:
                // The mean over every record below, not the mean of the rows' means.
                cell.Sum += row.Sum;
                // Takes sum and count from the stored cell, not the row's shown value. Rows with
                // sum 10 over 1 record and sum 20 over 4 give 30 / 5 = 6, where the mean of their
                // means would be 7.5.
                cell.Count += row.Count;
                cell.Value = cell.Count != 0 ? cell.Sum / static_cast<double>(cell.Count) : 0.0;
                break;
            case TValueCalc::vcMax:
                if (first || value > cell.Value) cell.Value = value;
                break;
            case TValueCalc::vcMin:
                if (first || value < cell.Value) cell.Value = value;
                break;
            default:
                // CountItems is counted over the union of the rows' items afterwards; calculated and
                // set columns take nothing from the rows.
                break;
        }
    }
    for (size_t kind = 0; kind < FStringSelects.size(); ++kind) {
        const TSelect& select = *FStringSelects[kind];
        if (select.NewStorageIndex < 0) continue;
        const TString& text = RecordString(record, select);
        // Empty texts leave the cell untouched, so its state tells whether a text has been seen.
        // That is why the String maximum and minimum test tsEmpty instead of the first flag.
        if (text.empty()) continue;
        TTextCell& cell = FTexts[static_cast<size_t>(total) * FStringSelects.size() + kind];
        switch (FSelects->StringValueCalcs()[kind]) {
            case TValueCalc::vcAverage:
            case TValueCalc::vcCountItems:
                cell.State = TTextState::tsInvalid;
                break;
            case TValueCalc::vcCount: {
                // Each row's text is the number of its source records: the total counts the
                // records, as a Double count column does.
                int32_t rowCount = 0;
                // A text that is not an integer adds 0 but still turns the cell into a count.
                if (!StrTryInteger(text, rowCount)) rowCount = 0;
                cell.Count += rowCount;
                cell.State = TTextState::tsCount;
                break;
            }
            case TValueCalc::vcMax:
            case TValueCalc::vcMin: {
                const bool max = FSelects->StringValueCalcs()[kind] == TValueCalc::vcMax;
                if (cell.State == TTextState::tsEmpty ||
                    (max ? StrGreater(text, RowText(cell, static_cast<int32_t>(kind)))
                         : StrLess(text, RowText(cell, static_cast<int32_t>(kind))))) {
                    cell.State = TTextState::tsText;
                    // Only the record number is kept and the text is fetched again through RowText
                    // when needed. The comparison is strict, so among equal texts the earliest row
                    // stays.
                    cell.Record = record;
                }
                break;
            }
            case TValueCalc::vcSum:
                // Texts cannot be added, so the total shows the first one and marks that others
                // follow: "A", "B", "C" become "A...". A first text that already ends with an
                // ellipsis stays in tsText and gets no second one.
                if (cell.State == TTextState::tsEmpty) {
                    cell.State = TTextState::tsText;
                    cell.Record = record;
                } else if (cell.State == TTextState::tsText &&
                           !StrEndsWithEllipsis(RowText(cell, static_cast<int32_t>(kind)))) {
                    cell.State = TTextState::tsMore;
                }
                break;
            default:
                break;
        }
    }
}

// Counts the distinct items over all rows below each total. Adding the rows' own counts would be
// wrong: rows with items 1, 2 and 2, 3 hold three items, not four.
void TConsolidationTotals::CountItems(int32_t doubleKind, std::vector<int32_t>& scratch) {
    const TSelect& select = *FDoubleSelects[static_cast<size_t>(doubleKind)];
    if (select.NewStorageIndex < 0) return;
    // The rows below a total stand together in FRecords, so its union is gathered from one range.
    for (size_t total = FGrandtotal ? 0 : 1; total < FLevels.size(); ++total) {
        scratch.clear();
        for (uint32_t position = FRowBegin[total]; position < FRowEnd[total]; ++position) {
            const std::vector<int32_t>& counter = FResult->Counter(FRecords[position], select.NewStorageIndex);
            scratch.insert(scratch.end(), counter.begin(), counter.end());
        }
        // The gathered lists are each ascending but not as a whole, and unique drops only
        // neighbouring duplicates.
        std::sort(scratch.begin(), scratch.end());
        const auto distinct = std::unique(scratch.begin(), scratch.end()) - scratch.begin();
        FCells[total * FDoubleSelects.size() + static_cast<size_t>(doubleKind)].Value = static_cast<double>(distinct);
    }
}

const TString& TConsolidationTotals::RowText(const TTextCell& cell, int32_t stringKind) const {
    return RecordString(cell.Record, *FStringSelects[static_cast<size_t>(stringKind)]);
}

// Climbs to the ancestor standing on the asked dimension. The level counts from 0 while totals
// below the root start at level 1, hence the + 1. A total above that dimension, the root included,
// has no item there and gives kNoItem.
int32_t TConsolidationTotals::PathItem(int32_t total, int32_t level) const {
    while (total > 0 && Level(total) > level + 1) total = Parent(total);
    return total > 0 && Level(total) == level + 1 ? FItems[static_cast<size_t>(total)] : kNoItem;
}

std::span<const int32_t> TConsolidationTotals::Children(int32_t total) const {
    return {FChildren.data() + FChildBegin[static_cast<size_t>(total)],
            static_cast<size_t>(FChildCount[static_cast<size_t>(total)])};
}

std::span<const uint32_t> TConsolidationTotals::RecordRows(int32_t total) const {
    // Only last-level totals list their records; upper ones give an empty span. Without total
    // dimensions the root is itself the last level and lists all of them.
    if (Level(total) != FLevelCount) return {};
    const auto index = static_cast<size_t>(total);
    return {FRecords.data() + FRowBegin[index], static_cast<size_t>(FRowEnd[index] - FRowBegin[index])};
}

bool TConsolidationTotals::IsEmpty(int32_t total) const {
    // Every total except the root arises from a row, so in practice only the root of a result
    // without rows is empty.
    return Level(total) == FLevelCount ? RecordRows(total).empty() : FChildCount[static_cast<size_t>(total)] == 0;
}

double TConsolidationTotals::Value(int32_t total, int32_t doubleKind) const {
    if (!FRowDoubles.empty())
        return FRowDoubles[static_cast<size_t>(total) * FDoubleSelects.size() + static_cast<size_t>(doubleKind)];
    return FCells[static_cast<size_t>(total) * FDoubleSelects.size() + static_cast<size_t>(doubleKind)].Value;
}

TString TConsolidationTotals::Text(int32_t total, int32_t stringKind) const {
    if (!FRowStrings.empty())
        return FRowStrings[static_cast<size_t>(total) * FStringSelects.size() + static_cast<size_t>(stringKind)];
    const TTextCell& cell =
        FTexts[static_cast<size_t>(total) * FStringSelects.size() + static_cast<size_t>(stringKind)];
    switch (cell.State) {
        case TTextState::tsEmpty:
            return TString();
        case TTextState::tsText:
            return RowText(cell, stringKind);
        case TTextState::tsMore:
            return RowText(cell, stringKind) + u"...";
        case TTextState::tsInvalid:
            return kInvalid;
        case TTextState::tsCount:
            return IntToStr(cell.Count);
    }
    return TString();
}

// Orders the children of each total among themselves by the sort's keys. Total numbers, parents
// and record ranges stay as they are, so the records below a last-level total keep their row
// order.
void TConsolidationTotals::Sort(const TConsolidationSort& sort) {
    if (sort.Count() == 0 || FSelects == nullptr) return;
    const std::vector<int32_t>& totalKinds = FSelects->TotalKindIndexes();
    // A dimension key orders the totals by their item of that column when the column is one of the
    // total dimensions above them (by the items' text ranks when the sort has them); the other
    // dimension columns of a total row are empty and compare equal.
    auto compare = [&](int32_t a, int32_t b) -> double {
        for (const TConsolidationSort::TSort& key : sort.List()) {
            const TSelect& select = (*FSelects)[key.Select];
            double difference = 0;
            switch (select.Kind) {
                case TSelectKind::skDimension: {
                    // Siblings share every item above their own level, so a key on an upper
                    // dimension compares equal and the next key decides.
                    if (!select.Total) break;
                    const auto level =
                        std::find(totalKinds.begin(), totalKinds.end(), select.KindIndex) - totalKinds.begin();
                    auto rank = [&](int32_t total) -> double {
                        const int32_t item = PathItem(total, static_cast<int32_t>(level));
                        if (item == kNoItem) return -1.0;
                        if (key.Ranks.empty()) return item;
                        // The binary search needs the ranks ascending by item number. With the
                        // ranks (3,1) and (8,0), item 8 comes before item 3; an item without a
                        // rank goes to the end.
                        const auto place = std::lower_bound(key.Ranks.begin(), key.Ranks.end(), item,
                                                            [](const std::pair<int32_t, int32_t>& entry,
                                                               int32_t number) { return entry.first < number; });
                        return place != key.Ranks.end() && place->first == item ? place->second : INT32_MAX;
                    };
                    difference = rank(a) - rank(b);
                    break;
                }
                case TSelectKind::skDouble:
                    // Reads through Value, so a column the visual has worked on is ordered by its
                    // final figures.
                    difference = Value(a, select.KindIndex) - Value(b, select.KindIndex);
                    break;
                case TSelectKind::skString:
                    difference = StrCompareText(Text(a, select.KindIndex), Text(b, select.KindIndex));
                    break;
            }
            if (difference != 0) return key.Order == TOrder::orDescending ? -difference : difference;
        }
        return 0;
    };
    for (size_t total = 0; total < FLevels.size(); ++total) {
        // Last-level totals have records below them but no child totals, and a single child needs
        // no ordering.
        if (FLevels[total] == FLevelCount || FChildCount[total] < 2) continue;
        const std::span<int32_t> children(FChildren.data() + FChildBegin[total],
                                          static_cast<size_t>(FChildCount[total]));
        // The bounds are inclusive, hence the size less one.
        QuickSort(children, 0, static_cast<int64_t>(children.size()) - 1, compare);
    }
}

}  // namespace molvex
