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
    static const TCommandDeclaration declaration =
        CommandDeclaration(ServerAccess(THttpCommandKind::ckSystem, kSysTechNeeded), u"Unload Databases", u"Database",
                           u"1D9DA331-2088-415D-93D2-8800A0AF11FE", u"Unloads all databases of the server from memory.",
                           {UnloadSaveParameter()}, RunUnloadDatabases);
    return declaration;
}

}  // namespace molvex
