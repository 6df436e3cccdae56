#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

class TConsolidationSort;
class TConsolidationStorage;
class TConsolidationVisual;
class TDataCommand;
class TDimension;
class TDimensionList;
struct TSelect;
class TStorageSelect;

// Turns a consolidation's rows into the answer: one field per select (its caption; Double selects
// as numbers, dimension and String selects as texts) and one record per row in row order. The
// engine's result holds item numbers only: the items' texts are looked up here, for the rows that
// are written and for the items a sort orders by.
class TConsolidationWriter {
public:
    TConsolidationWriter(const TDimensionList& dimensions, const TStorageSelect& selects, bool addName,
                         bool nameWhenEmpty);

    // The text a dimension select writes for a result item: the item formatted by the select's
    // format; the conversion-error item for an item that did not convert.
    TString ItemText(const TSelect& select, int32_t item) const;
    // Gives every dimension key of the sort the order of its result items' texts (the part after a
    // "=" when the format makes one), ignoring case as the locale orders; equal texts rank equal.
    void RankItems(TConsolidationSort& sort, const TConsolidationStorage& result) const;
    // Fields, then the records of the rows: with nulls false an empty row is skipped, and with
    // maxRecords above 0 writing ends at row position maxRecords - 1 (skipped rows count). Closes
    // with the statistic Records and "OK".
    void Write(TDataCommand& command, const TConsolidationStorage& result, int32_t maxRecords, bool nulls) const;
    // The request's visual, whose run holds the Double and String columns that are written; nullptr:
    // the result's values.
    void SetVisual(const TConsolidationVisual* visual) { FVisual = visual; }
    // The fields of an answer of selects: the leading ones, then one per select (with values only, one
    // per field select) under its caption, a Double select as a number and the others as texts.
    static void WriteFields(TDataCommand& command, const TStorageSelect& selects,
                            std::initializer_list<std::pair<const char16_t*, TFieldKind>> leading = {},
                            bool valuesOnly = false);
    // The values of one record of the result, one per select, into the current answer record.
    void WriteValues(TDataCommand& command, const TConsolidationStorage& result, uint32_t record) const;

private:
    const TStorageSelect& FSelects;
    // The dimension of each select by its index; nullptr for field selects.
    std::vector<const TDimension*> FDimensions;
    bool FAddName;
    bool FNameWhenEmpty;
    const TConsolidationVisual* FVisual = nullptr;
};

}  // namespace molvex
