#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& UnloadDatabaseDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Unload Database",
        .Group = u"Database",
        .Id = u"283110DC-3EFD-44C8-AB88-223C7E54EB52",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Unloads the active database from memory.",
        .Parameters = {UnloadSaveParameter()},
        .RunDatabase = ForwardClosingSession<&TDatabaseList::UnloadDatabase>,
    };
    return declaration;
}

}  // namespace molvex
