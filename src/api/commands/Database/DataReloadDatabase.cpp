#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& ReloadDatabaseDeclaration() {
    using N = THttpCommandNeeded;
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Reload Database",
        .Group = u"Database",
        .Id = u"BF6A62B1-7647-43BA-AAB9-4B21C3FE9CDD",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {P::cpCloseConnection, P::cpNoFields, P::cpNoParameters},
        .Description = u"Reloads the active database from hard disk into memory.",
        .RunDatabase = ForwardClosingSession<&TDatabaseList::ReloadDatabase>,
    };
    return declaration;
}

}  // namespace molvex
