/*
 * Declares the command that reloads the active database through the server's database list, after
 * which the command lets go of its session.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& ReloadDatabaseDeclaration() {
    // The needed set contains cnDatabase, and the forwarded run accordingly takes the database as
    // its first argument.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kActiveDatabaseNeeded,
                     {THttpCommandProperty::cpCloseConnection, THttpCommandProperty::cpNoParameters}),
        u"Reload Database", u"Database", u"BF6A62B1-7647-43BA-AAB9-4B21C3FE9CDD",
        u"Reloads the active database from hard disk into memory.", {},
        ForwardClosingSession<&TDatabaseList::ReloadDatabase>);
    return declaration;
}

}  // namespace molvex
