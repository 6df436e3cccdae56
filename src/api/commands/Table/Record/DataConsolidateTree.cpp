#include "api/commands/Table/Record/TreeConsolidationCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Consolidate Tree",
        .Group = u"Dimension/Tree",
        .Id = u"C81E3F5A-2D94-4B67-9A0C-E5F7B3D1A628",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDynamicFields, THttpCommandProperty::cpVisualQueryParameters},
        .Description = u"Consolidates a tree.",
        .Parameters = TreeConsolidationParameters({u"AddName",
                                                   u"Average",
                                                   u"CalcDouble",
                                                   u"CalcString",
                                                   u"Count",
                                                   u"CountItems",
                                                   u"Filter",
                                                   u"FilterAttribute",
                                                   u"FilterField",
                                                   u"FilterRange",
                                                   u"FilterTree",
                                                   u"FilterTreeFactor",
                                                   u"Format",
                                                   u"GroupAverage",
                                                   u"GroupCount",
                                                   u"GroupCountItems",
                                                   u"GroupMax",
                                                   u"GroupMin",
                                                   u"GroupsToFilters",
                                                   u"GroupSum",
                                                   u"ItemFactor",
                                                   u"Invisibles",
                                                   u"Level",
                                                   u"Max",
                                                   u"NameWhenEmpty",
                                                   u"Min",
                                                   u"NullFactor",
                                                   u"Nulls",
                                                   u"Parallel",
                                                   u"Subtable",
                                                   u"Subtree",
                                                   u"SubtreeExpand",
                                                   u"Sum",
                                                   u"SumsOnly",
                                                   u"Table",
                                                   u"Tablecalculation",
                                                   u"Tree",
                                                   u"VisualGroup",
                                                   u"VisualGroupInfos",
                                                   u"VisualGroupText",
                                                   u"VisualItem",
                                                   u"VisualItemColor",
                                                   u"VisualItemId",
                                                   u"VisualItemInput",
                                                   u"VisualItemX",
                                                   u"VisualItemY"}),
        .RunDatabase = OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateTree>,
    };
    return declaration;
}

}  // namespace molvex
