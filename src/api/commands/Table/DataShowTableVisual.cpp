#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableVisualDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Table Visual",
        .Group = u"Table",
        .Id = u"D1E98CA8-58ED-43B8-8BA9-E8B2032A5FF5",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the visual script of a table.",
        .Parameters = {TableParameter()},
        .Fields =
            {
                {u"Name", TFieldKind::fkString, {}, u"Name of the visual script item, e.g. Group, Item, Input..."},
                {u"Value", TFieldKind::fkString, {}, u"Value of the visual script item."},
            },
        .RunDatabase = RunShowTableVisual,
    };
    return declaration;
}

}  // namespace molvex
