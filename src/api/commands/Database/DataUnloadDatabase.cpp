#include "api/commands/Database/DatabaseCommands.h"
#include "command/DataCommand.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

// The session, database and user the command had may be gone afterwards.
void RunUnloadDatabase(TDataCommand& command) {
    DatabaseList().UnloadDatabase(command);
    command.ClearSession();
}

}  // namespace

const TCommandDeclaration& UnloadDatabaseDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Unload Database",
        .Group = u"Database",
        .Id = u"283110DC-3EFD-44C8-AB88-223C7E54EB52",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Unloads the active database from memory.",
        .Parameters = {{u"SAVE",
                        THttpCommandParameterKind::pkBoolean,
                        {PP::ppUnique},
                        u"False",
                        nullptr,
                        kDatabaseParameterSave}},
        .Run = RunUnloadDatabase,
    };
    return declaration;
}

}  // namespace molvex
