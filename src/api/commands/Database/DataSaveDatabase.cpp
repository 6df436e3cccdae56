#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

// The list takes the database's lock inside its own, so the command declares none.
const TCommandDeclaration& SaveDatabaseDeclaration() {
    using N = THttpCommandNeeded;
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Save Database",
        .Group = u"Database",
        .Id = u"4CF9856D-24A1-4E18-95A0-8FC1A1C07E3D",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {P::cpNoFields, P::cpNoParameters},
        .Description = u"Saves the active database from memory to hard disk.",
        .RunDatabase = ForwardToDatabaseList<&TDatabaseList::SaveDatabase>,
    };
    return declaration;
}

}  // namespace molvex
