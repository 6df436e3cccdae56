#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/query/RecordRequest.h"
#include "storage/TypeTotals.h"

namespace molvex {

class TConsolidationPlanner;
class TConsolidationStorage;
class TConsolidationTotals;
class TConsolidationWriter;
class TDataCommand;
class THttpCommandStrings;
class TDimensionList;
class TStorageFieldsFilter;
class TStorageItemsFilter;

// How the text of a total names the items it totals: every item of its path or only its own, each
// with or without its dimension's name.
enum class TTotalTextFormat : uint8_t { tfAll, tfAllWithDimension, tfLast, tfLastWithDimension };

// Consolidate Records With Totals over a parsed consolidation: reads the layout, runs the
// consolidation of the planner, builds the totals over its answer rows (the engine's
// TConsolidationTotals) and writes the total and record rows with their level, kind and text.
class TTotalsPlanner {
public:
    TTotalsPlanner(TConsolidationPlanner& planner, const TDimensionList& dimensions)
        : FPlanner(planner), FDimensions(dimensions) {}

    // The layout words, upper-cased: false with the error and the offending word.
    static bool ParseGrandtotalPosition(THttpCommandStrings& output, TStringView text, TGrandtotalPosition& position);
    static bool ParseTotalPosition(THttpCommandStrings& output, TStringView text, TTotalPosition& position);
    static bool ParseTotalTextFormat(THttpCommandStrings& output, TStringView text, TTotalTextFormat& format);
    // GRANDTOTALPOSITION, TOTALPOSITION and TOTALTEXTFORMAT in that order (empty: the default),
    // and TOTALONLY; false at the first error.
    bool Parse(THttpCommandStrings& output, const TRecordSwitches& switches);

    // The whole answer: "No dimension, total-dimension or calculation set." without a column,
    // "Field not found." for a sort caption no column has; otherwise the fields TotalLevel,
    // TotalKind and TotalText before the columns, the rows depth first from the grand total, the
    // statistic Parallel=True when the consolidation ran in parallel, Records and "OK". MAXRECORDS
    // does not limit this answer.
    bool ConsolidateRecordsWithTotalsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                              const TStorageItemsFilter* itemsFilter,
                                              const TStorageFieldsFilter* fieldsFilter);

private:
    TString TotalText(const TConsolidationWriter& writer, const TConsolidationTotals& totals, int32_t total) const;
    void WriteTotal(TDataCommand& command, const TConsolidationWriter& writer, const TConsolidationTotals& totals,
                    int32_t total) const;

    TConsolidationPlanner& FPlanner;
    const TDimensionList& FDimensions;
    TGrandtotalPosition FGrandtotalPosition = TGrandtotalPosition::gpTop;
    TTotalPosition FTotalPosition = TTotalPosition::tpTop;
    TTotalTextFormat FTotalTextFormat = TTotalTextFormat::tfAll;
    bool FTotalOnly = false;
    // For each select (by Index) the total dimension it is (from 0), or -1.
    std::vector<int32_t> FTotalLevels;
};

}  // namespace molvex
