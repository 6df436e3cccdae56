/*
 * Declares the query that shows the items of a table without its number and text fields, with read
 * access to the table.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowTableItemsDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        kRecordItemsQuery, u"Show Table Items", u"Table", u"5A9D3E7C-0B6F-4C28-9E1A-D7B4F2C8A063",
        u"Shows the table items without fields.",
        [] {
            std::vector<TParameterDeclaration> parameters = RecordQueryParameters(
                {u"AddName", u"Dimension", u"Filter", u"FilterAttribute", u"FilterRange", u"FilterTree", u"Find",
                 u"MaxRecords", u"NameWhenEmpty", u"Sort", u"Subtable", u"Table"});
            // Index 1 is Dimension, the second name requested above. A name inserted before it
            // would put this description on the wrong parameter.
            parameters[1].Description = kTableParameterDimension;
            return parameters;
        }(),
        std::vector<TFieldDeclaration>{}, OnTable<TTableAccess::taRead, &TTableQueries::ShowTableItems>);
    return declaration;
}

}  // namespace molvex
