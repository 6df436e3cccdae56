#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableStructureDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Table Structure",
        .Group = u"Table",
        .Id = u"7C13D9AE-D1AF-468B-B8F4-0F33A8E15152",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description =
            u"Shows the table structure. The amount of nodes per dimension and the average amount of items per node.",
        .Parameters = {TableLinesParameter(true)},
        .Fields =
            {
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
        .RunDatabase = RunShowTableStructure,
    };
    return declaration;
}

}  // namespace molvex
