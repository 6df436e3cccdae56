#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

// The list takes the database's lock inside its own, so the command declares none.
const TCommandDeclaration& CopyDatabaseDirectoryDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Database Directory",
        .Group = u"Database",
        .Id = u"1B228123-B002-41F9-80AB-74A21C3C177A",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Copies the database files to another directory.",
        .Parameters = {{u"Clear",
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
        .RunDatabase = ForwardToDatabaseList<&TDatabaseList::CopyDatabaseDirectory>,
    };
    return declaration;
}

}  // namespace molvex
