/*
 * Declares the variant of record consolidation that adds totals, with
 * TTableQueries::ConsolidateRecordsWithTotals as its handler.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateRecordsWithTotalsDeclaration() {
    // The first argument of ConsolidationParameters is empty here, whereas Consolidate Tree Item
    // passes names in that place. The second argument brings the five parameters that deal with
    // totals.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Consolidate Records With Totals", u"Table/Record", u"B19F4E62-7C3A-4D85-A0E7-3F6B2D9C8A41",
        u"Consolidates records with totals. One dimension, total-dimension or calculation ('Sum', 'Min', 'Max'...) "
        u"must be set.",
        ConsolidationParameters({}, RecordQueryParameters({u"GrandtotalPosition", u"TotalDimension", u"TotalOnly",
                                                           u"TotalPosition", u"TotalTextFormat"})),
        OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateRecordsWithTotals>);
    return declaration;
}

}  // namespace molvex
