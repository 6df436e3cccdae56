/*
 * Declares the command that copies a database's files to another directory, with no run function
 * of its own: ForwardToDatabaseList takes TDatabaseList::CopyDatabaseDirectory as its template
 * argument and passes the work on.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

// The list takes the database's lock inside its own, so the command declares none.
const TCommandDeclaration& CopyDatabaseDirectoryDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // The member pointer is fixed at compile time. Clear and Save default to False, so emptying
    // the target and saving first both have to be asked for.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kActiveDatabaseNeeded), u"Copy Database Directory", u"Database",
        u"1B228123-B002-41F9-80AB-74A21C3C177A", u"Copies the database files to another directory.",
        {{u"Clear",
          PK::pkBoolean,
          {PP::ppUnique},
          u"False",
          nullptr,
          u"If 'True' all files in the directory are deleted. The default value is 'False'."},
         DirectoryParameter(),
         {u"Save",
          PK::pkBoolean,
          {PP::ppUnique},
          u"False",
          nullptr,
          u"If 'True' the database is saved before copy. The default value is 'False'."}},
        ForwardToDatabaseList<&TDatabaseList::CopyDatabaseDirectory>);
    return declaration;
}

}  // namespace molvex
