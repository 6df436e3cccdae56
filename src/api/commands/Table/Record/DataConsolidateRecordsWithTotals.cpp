#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateRecordsWithTotalsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Consolidate Records With Totals",
        .Group = u"Table/Record",
        .Id = u"B19F4E62-7C3A-4D85-A0E7-3F6B2D9C8A41",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDynamicFields, THttpCommandProperty::cpVisualQueryParameters},
        .Description =
            u"Consolidates records with totals. One dimension, total-dimension or calculation ('Sum', 'Min', 'Max'...) "
            u"must be set.",
        .Parameters = RecordQueryParameters({u"AddName",
                                             u"Average",
                                             u"CalcDouble",
                                             u"CalcString",
                                             u"Count",
                                             u"CountItems",
                                             u"Dimension",
                                             u"Filter",
                                             u"FilterAttribute",
                                             u"FilterField",
                                             u"FilterRange",
                                             u"FilterTree",
                                             u"FilterTreeFactor",
                                             u"GrandtotalPosition",
                                             u"GroupAverage",
                                             u"GroupCount",
                                             u"GroupCountItems",
                                             u"GroupMax",
                                             u"GroupMin",
                                             u"GroupsToFilters",
                                             u"GroupSum",
                                             u"Max",
                                             u"MaxRecords",
                                             u"NameWhenEmpty",
                                             u"Min",
                                             u"NullFactor",
                                             u"Nulls",
                                             u"Parallel",
                                             u"Sort",
                                             u"Subtable",
                                             u"Sum",
                                             u"Table",
                                             u"Tablecalculation",
                                             u"TotalDimension",
                                             u"TotalOnly",
                                             u"TotalPosition",
                                             u"TotalTextFormat",
                                             u"VisualGroup",
                                             u"VisualGroupInfos",
                                             u"VisualGroupText",
                                             u"VisualItem",
                                             u"VisualItemColor",
                                             u"VisualItemId",
                                             u"VisualItemInput",
                                             u"VisualItemX",
                                             u"VisualItemY"}),
        .RunDatabase = OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateRecordsWithTotals>,
    };
    return declaration;
}

}  // namespace molvex
