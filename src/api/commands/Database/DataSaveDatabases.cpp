/*
 * Declares the command that saves all databases of the server and leaves the whole work to the
 * database list.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

void RunSaveDatabases(TDataCommand& command) { DatabaseList().SaveDatabases(command); }

}  // namespace

const TCommandDeclaration& SaveDatabasesDeclaration() {
    // Needs a system technician but no database, which is why the run takes only the command.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kSysTechNeeded, {THttpCommandProperty::cpNoParameters}),
        u"Save Databases", u"Database", u"2B5623AE-B2B6-4182-9F2C-0D7F81F0187C",
        u"Saves all databases of the server from memory to hard disk.", {}, RunSaveDatabases);
    return declaration;
}

}  // namespace molvex
