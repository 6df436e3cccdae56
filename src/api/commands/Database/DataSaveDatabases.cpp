#include "api/commands/Database/DatabaseCommands.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

void RunSaveDatabases(TDataCommand& command) { DatabaseList().SaveDatabases(command); }

}  // namespace

const TCommandDeclaration& SaveDatabasesDeclaration() {
    using N = THttpCommandNeeded;
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Save Databases",
        .Group = u"Database",
        .Id = u"2B5623AE-B2B6-4182-9F2C-0D7F81F0187C",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnSysTech, N::cnUid},
        .Properties = {P::cpNoFields, P::cpNoParameters},
        .Description = u"Saves all databases of the server from memory to hard disk.",
        .Run = RunSaveDatabases,
    };
    return declaration;
}

}  // namespace molvex
