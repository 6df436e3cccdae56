#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

namespace {

// The session, database and user the command had may be gone afterwards.
void RunUnloadDatabases(TDataCommand& command) {
    DatabaseList().UnloadDatabases(command);
    command.ClearSession();
}

}  // namespace

const TCommandDeclaration& UnloadDatabasesDeclaration() {
    static const TCommandDeclaration declaration{
        .Name = u"Unload Databases",
        .Group = u"Database",
        .Id = u"1D9DA331-2088-415D-93D2-8800A0AF11FE",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {THttpCommandNeeded::cnSysTech, THttpCommandNeeded::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Unloads all databases of the server from memory.",
        .Parameters = {UnloadSaveParameter()},
        .Run = RunUnloadDatabases,
    };
    return declaration;
}

}  // namespace molvex
