#pragma once

// The totals of a consolidation's answer: a grand total over all answer rows and, below it, one
// total per item of each total dimension, nested in the order the total dimensions were named.
// Every answer row goes down one path of this tree and is added into each total on its way.
//
// The totals are computed from the answer rows, never from the source records, so their cost
// grows with the size of the answer only, and a parallel consolidation gives the same totals as a
// sequential one bit for bit: the rows are the same, and each total takes them in row order.
//
// The tree is flat: the totals stand in arrays in depth-first order (the grand total first, every
// total followed by the totals below it, siblings ascending by item number), each with its level,
// item, parent, children range and the range of answer rows below it. The values are columns of
// cells; a text cell refers to the row whose text it shows instead of holding a copy.

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeStorage.h"
#include "storage/TypeTotals.h"

namespace molvex {

class TConsolidationSort;
class TConsolidationStorage;
class TConsolidationVisual;
struct TSelect;
class TStorageSelect;

class TConsolidationTotals {
public:
    // The item of a total dimension a total stands above (the grand total has none).
    static constexpr int32_t kNoItem = INT32_MIN;

    // Builds the tree over the answer rows of result (after its LoadRows), along the total
    // dimensions of selects, the list result was filled from. With nulls false an empty row takes
    // no part; with grandtotal false the grand total adds nothing up (it is not shown). With a
    // visual that has groups, the rows are added as the visual left them (it has run on them), and
    // it then computes every total row, children before their parent and the grand total last, so
    // the totals' values, their sort and the answer hold what it computed.
    void Load(const TConsolidationStorage& result, const TStorageSelect& selects, bool nulls, bool grandtotal,
              TConsolidationVisual* visual = nullptr);
    // Orders the children of every total above the last level by the keys of the sort, comparing
    // the totals' values as the answer rows are compared; without keys they stay in item order.
    // The answer rows below a last-level total keep their order.
    void Sort(const TConsolidationSort& sort);

    // The number of total dimensions; the totals of the last level hold the answer rows.
    int32_t LevelCount() const { return FLevelCount; }
    // The totals, 0 being the grand total.
    int32_t Count() const { return static_cast<int32_t>(FLevels.size()); }
    // 0 for the grand total, k for a total of the k-th total dimension.
    int32_t Level(int32_t total) const { return FLevels[static_cast<size_t>(total)]; }
    int32_t Parent(int32_t total) const { return FParents[static_cast<size_t>(total)]; }
    // The item of total dimension level (from 0) on the total's path: its own item at level
    // Level - 1, kNoItem at and below its own level.
    int32_t PathItem(int32_t total, int32_t level) const;
    std::span<const int32_t> Children(int32_t total) const;
    // The answer rows below a last-level total (records of the result), in row order.
    std::span<const uint32_t> RecordRows(int32_t total) const;
    // No answer rows below a last-level total, no children below any other.
    bool IsEmpty(int32_t total) const;
    // A Double select's value (by its KindIndex) and a String select's text in a total.
    double Value(int32_t total, int32_t doubleKind) const;
    TString Text(int32_t total, int32_t stringKind) const;
    // The items of a total's row by dimension kind index: its path items in their total dimension's
    // column, kNoItem elsewhere.
    std::vector<int32_t> RowItems(int32_t total) const;

    // The answer in its order: write(total, record) for every row written, record being kNoRecord
    // for the total's own row. A total's row comes first or last by its position; below it, on the
    // last level, its answer rows (unless totalOnly), then its children. Nothing is written when
    // the grand total is empty.
    template <typename F>
    void Walk(TGrandtotalPosition grandtotal, TTotalPosition position, bool totalOnly, F&& write) const {
        if (Count() > 0 && !IsEmpty(0)) WalkTotal(0, grandtotal, position, totalOnly, write);
    }

private:
    // The aggregate of one Double column in a total: Sum and Count carry an average's parts.
    struct TCell {
        double Value = 0;
        double Sum = 0;
        int64_t Count = 0;
    };
    enum class TTextState : uint8_t { tsEmpty, tsText, tsMore, tsInvalid, tsCount };
    // The text of one String column in a total: the text of the row Record, that text followed by
    // "..." (tsMore), "Invalid", or the count Count.
    struct TTextCell {
        TTextState State = TTextState::tsEmpty;
        uint32_t Record = kNoRecord;
        int64_t Count = 0;
    };

    void Add(int32_t total, uint32_t record);
    void CountItems(int32_t doubleKind, std::vector<int32_t>& scratch);
    const TString& RowText(const TTextCell& cell, int32_t stringKind) const;
    // A record's column as the rows stand: as the visual left it, or the result's.
    double RecordDouble(uint32_t record, const TSelect& select) const;
    const TString& RecordString(uint32_t record, const TSelect& select) const;
    // The visual's run over every total row, into FRowDoubles and FRowStrings.
    void RunVisual(TConsolidationVisual& visual);

    template <typename F>
    void WalkTotal(int32_t total, TGrandtotalPosition grandtotal, TTotalPosition position, bool totalOnly,
                   F& write) const {
        const bool isGrandtotal = total == 0;
        if (isGrandtotal ? grandtotal == TGrandtotalPosition::gpTop : position == TTotalPosition::tpTop)
            write(total, kNoRecord);
        if (Level(total) == FLevelCount && !totalOnly)
            for (const uint32_t record : RecordRows(total)) write(total, record);
        for (const int32_t child : Children(total)) WalkTotal(child, grandtotal, position, totalOnly, write);
        if (isGrandtotal ? grandtotal == TGrandtotalPosition::gpBottom : position == TTotalPosition::tpBottom)
            write(total, kNoRecord);
    }

    const TConsolidationStorage* FResult = nullptr;
    const TStorageSelect* FSelects = nullptr;
    int32_t FLevelCount = 0;
    bool FGrandtotal = true;
    // The Double and String selects by KindIndex.
    std::vector<const TSelect*> FDoubleSelects;
    std::vector<const TSelect*> FStringSelects;

    // Per total.
    std::vector<int32_t> FLevels;
    std::vector<int32_t> FItems;
    std::vector<int32_t> FParents;
    std::vector<int32_t> FChildBegin;
    std::vector<int32_t> FChildCount;
    std::vector<uint32_t> FRowBegin;
    std::vector<uint32_t> FRowEnd;
    std::vector<uint8_t> FFilled;
    // The children of all totals, each total's in one range.
    std::vector<int32_t> FChildren;
    // The answer rows taking part, ordered by their total dimensions' items and then by row order.
    std::vector<uint32_t> FRecords;
    // Totals × Double selects and totals × String selects.
    std::vector<TCell> FCells;
    std::vector<TTextCell> FTexts;
    // With a visual: the visual's answer rows, and each total's row as it computed it (totals ×
    // Double selects and totals × String selects).
    const TConsolidationVisual* FVisual = nullptr;
    std::vector<double> FRowDoubles;
    TStringList FRowStrings;
};

}  // namespace molvex
