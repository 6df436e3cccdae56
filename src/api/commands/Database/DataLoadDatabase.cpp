/*
 * Offers the "Load Database" command: its declaration, and a run that packs the request's
 * parameters into load options and hands them to the server's database list. No active database is
 * needed, so the run gets the command alone.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

void RunLoadDatabase(TDataCommand& command) {
    TLoadDatabaseOptions options{command.Text(u"Directory"), std::nullopt};
    // Left as nullopt when the parameter is absent, so the list can tell a missing name from one
    // given as empty text.
    if (command.Given(u"Database")) options.Database = command.Text(u"Database");
    DatabaseList().LoadDatabase(options, command);
}

}  // namespace

const TCommandDeclaration& LoadDatabaseDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kSysTechNeeded), u"Load Database", u"Database",
        u"74381B01-B902-46C0-8A06-EB5EC2680F78", u"Loads a database from hard disk into memory.",
        {{u"Database",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique},
          nullptr,
          nullptr,
          u"Name of the database ([Database]). If the name is empty, the 'Database' parameter of the "
          u"database control file is used (Control.txt in the database folder)."},
         DirectoryParameter()},
        RunLoadDatabase);
    return declaration;
}

}  // namespace molvex
