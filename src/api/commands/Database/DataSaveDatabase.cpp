#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

// The list takes the database's lock inside its own, so the command declares none.
const TCommandDeclaration& SaveDatabaseDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kActiveDatabaseNeeded, {THttpCommandProperty::cpNoParameters}),
        u"Save Database", u"Database", u"4CF9856D-24A1-4E18-95A0-8FC1A1C07E3D",
        u"Saves the active database from memory to hard disk.", {},
        ForwardToDatabaseList<&TDatabaseList::SaveDatabase>);
    return declaration;
}

}  // namespace molvex
