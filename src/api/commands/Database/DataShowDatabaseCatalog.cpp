#include "api/commands/Database/DatabaseCommands.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

void RunShowDatabaseCatalog(TDataCommand& command) { DatabaseList().ShowDatabaseCatalog(command); }

}  // namespace

// A client picks its database from this list before it connects, so it needs no session.
const TCommandDeclaration& ShowDatabaseCatalogDeclaration() {
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Database Catalog",
        .Group = u"Database",
        .Id = u"5BE32137-7865-4E86-A31F-3DCA9E585FDD",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Properties = {P::cpCloseConnection, P::cpNoParameters},
        .Description =
            u"Shows the running databases. A database is only visible if the 'Catalog' property of the "
            u"database is 'True'. It can be changed with the 'Set Database Catalog' command and it is "
            u"stored in the database control file (Control.txt).",
        .Fields = {{u"Database", TFieldKind::fkString, {}, kDatabaseFieldDatabase}},
        .Run = RunShowDatabaseCatalog,
    };
    return declaration;
}

}  // namespace molvex
