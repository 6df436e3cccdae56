#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateRecordsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Consolidate Records",
        .Group = u"Table/Record",
        .Id = u"6D2A9E41-B7C3-4F18-8E5D-1A0C3F7B9D24",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDynamicFields, THttpCommandProperty::cpVisualQueryParameters},
        .Description = u"Consolidates records. One dimension or calculation ('Sum', 'Min', 'Max'...) must be set.",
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
                                             u"VisualGroup",
                                             u"VisualGroupInfos",
                                             u"VisualGroupText",
                                             u"VisualItem",
                                             u"VisualItemColor",
                                             u"VisualItemId",
                                             u"VisualItemInput",
                                             u"VisualItemX",
                                             u"VisualItemY"}),
        .RunDatabase = OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateRecords>,
    };
    return declaration;
}

}  // namespace molvex
