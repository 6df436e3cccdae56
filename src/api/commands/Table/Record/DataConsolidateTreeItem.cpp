#include "api/commands/Table/Record/TreeConsolidationCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateTreeItemDeclaration() {
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kRecordQuery, u"Consolidate Tree Item", u"Dimension/Tree",
                                u"6B0D9A47-E3C1-4F25-8D7B-A2C5E9F0B314", u"Consolidates a tree item.",
                                VisualQueryParameters(TreeConsolidationParameters({u"AddName",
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
                                                                                   u"Level",
                                                                                   u"Max",
                                                                                   u"Min",
                                                                                   u"NameWhenEmpty",
                                                                                   u"Nulls",
                                                                                   u"Parallel",
                                                                                   u"Subtable",
                                                                                   u"Sum",
                                                                                   u"SumsOnly",
                                                                                   u"Table",
                                                                                   u"Tree",
                                                                                   u"TreeItem"})),
                                OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateTreeItem>);
    return declaration;
}

}  // namespace molvex
