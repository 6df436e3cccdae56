/*
 * Declares Consolidate Tree by deriving its parameters from those of Consolidate Records and
 * adding the ones that describe a tree.
 */
#include "api/commands/Table/Record/TreeConsolidationCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ConsolidateTreeDeclaration() {
    // Calling ConsolidateRecordsDeclaration builds that declaration first if nothing has asked for
    // it yet, so the order of registration does not matter.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Consolidate Tree", u"Dimension/Tree", u"C81E3F5A-2D94-4B67-9A0C-E5F7B3D1A628",
        u"Consolidates a tree.",
        DerivedParameters(ConsolidateRecordsDeclaration().Parameters, {u"Dimension", u"MaxRecords", u"Sort"},
                          TreeConsolidationParameters({u"Format", u"ItemFactor", u"Invisibles", u"Level", u"Subtree",
                                                       u"SubtreeExpand", u"SumsOnly", u"Tree"})),
        OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateTree>);
    return declaration;
}

}  // namespace molvex
