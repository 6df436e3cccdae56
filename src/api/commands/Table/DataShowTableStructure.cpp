/*
 * Declares the command that shows how a table's tree is built up, one dimension level at a time.
 * Each row gives the nodes on a level and their average per parent node, which shows where the
 * tree branches out. RunShowTableStructure is the handler.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableStructureDeclaration() {
    // The declaration is built once and holds the column descriptions.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Table Structure", u"Table", u"7C13D9AE-D1AF-468B-B8F4-0F33A8E15152",
        u"Shows the table structure. The amount of nodes per dimension and the average amount of items per node.",
        {TableLinesParameter(true)},
        std::vector<TFieldDeclaration>{
            {u"Dimension", TFieldKind::fkString, {}, u"Dimension of the table."},
            {u"Nodes",
             TFieldKind::fkInt64,
             {},
             u"Total number of nodes on the dimension level of the table tree data structure."},
            {u"Average",
             TFieldKind::fkDouble,
             {},
             u"Average of the number of nodes on the dimension level wrt. to the parent dimension level."},
        },
        RunShowTableStructure);
    return declaration;
}

}  // namespace molvex
