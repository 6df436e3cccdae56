/*
 * Declares the command that lists the databases open to clients, and passes the request straight
 * on to the database list, which writes the answer.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

void RunShowDatabaseCatalog(TDataCommand& command) { DatabaseList().ShowDatabaseCatalog(command); }

}  // namespace

// A client picks its database from this list before it connects, so it needs no session.
const TCommandDeclaration& ShowDatabaseCatalogDeclaration() {
    // The empty needed set is what lets the command run without a user or database. Its single
    // field reuses the description of the database name that "Show Database" declares.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {},
                     {THttpCommandProperty::cpCloseConnection, THttpCommandProperty::cpNoParameters}),
        u"Show Database Catalog", u"Database", u"5BE32137-7865-4E86-A31F-3DCA9E585FDD",
        u"Shows the running databases. A database is only visible if the 'Catalog' property of the "
        u"database is 'True'. It can be changed with the 'Set Database Catalog' command and it is "
        u"stored in the database control file (Control.txt).",
        {}, {{u"Database", TFieldKind::fkString, {}, kDatabaseFieldDatabase}}, RunShowDatabaseCatalog);
    return declaration;
}

}  // namespace molvex
