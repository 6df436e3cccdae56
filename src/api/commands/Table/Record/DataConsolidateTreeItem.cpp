/*
 * Declares the consolidation of a single tree item, which shares Format, Level, SumsOnly and Tree
 * with Consolidate Tree but takes a TreeItem.
 */
#include "api/commands/Table/Record/TreeConsolidationCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateTreeItemDeclaration() {
    // The command is listed under Dimension/Tree, next to Consolidate Tree, although it reads
    // table records through TTableQueries.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Consolidate Tree Item", u"Dimension/Tree", u"6B0D9A47-E3C1-4F25-8D7B-A2C5E9F0B314",
        u"Consolidates a tree item.",
        ConsolidationParameters({u"Dimension", u"MaxRecords", u"NullFactor", u"Sort", u"Tablecalculation"},
                                TreeConsolidationParameters({u"Format", u"Level", u"SumsOnly", u"Tree", u"TreeItem"})),
        OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateTreeItem>);
    return declaration;
}

}  // namespace molvex
