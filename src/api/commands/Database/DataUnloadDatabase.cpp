/*
 * Declares the command that unloads the active database, optionally saving it first. The run
 * clears the session afterwards, because the command must not keep using a database that may be
 * gone.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& UnloadDatabaseDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kActiveDatabaseNeeded), u"Unload Database", u"Database",
        u"283110DC-3EFD-44C8-AB88-223C7E54EB52", u"Unloads the active database from memory.", {UnloadSaveParameter()},
        ForwardClosingSession<&TDatabaseList::UnloadDatabase>);
    return declaration;
}

}  // namespace molvex
