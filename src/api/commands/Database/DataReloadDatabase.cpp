#include "api/commands/Database/DatabaseCommands.h"
#include "command/DataCommand.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

// The reload replaces the input by the database's name and directory; the log shows the request
// as it came. The session, database and user the command had are gone afterwards.
void RunReloadDatabase(TDataCommand& command) {
    const THttpCommandStrings input = command.Input();
    DatabaseList().ReloadDatabase(command);
    command.Input() = input;
    command.ClearSession();
}

}  // namespace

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
        .Run = RunReloadDatabase,
    };
    return declaration;
}

}  // namespace molvex
