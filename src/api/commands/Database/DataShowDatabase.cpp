#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& ShowDatabaseDeclaration() {
    using FK = TFieldKind;
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Database",
        .Group = u"Database",
        .Id = u"620973CF-045B-4361-B176-79511AC3F59C",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoParameters},
        .Description = u"Shows the active database.",
        .Fields = {{u"Database", FK::fkString, {}, kDatabaseFieldDatabase},
                   {u"Directory", FK::fkString, {}, kDatabaseFieldDirectory},
                   {u"Loaded", FK::fkString, {}, kDatabaseFieldLoaded},
                   {u"Saved", FK::fkString, {}, kDatabaseFieldSaved},
                   {u"SaveEnabled", FK::fkBoolean, {}, kDatabaseFieldSaveEnabled},
                   {u"Catalog", FK::fkBoolean, {}, kDatabaseFieldCatalog},
                   {u"OffsetMonth", FK::fkInteger, {}, kDatabaseFieldOffsetMonth},
                   {u"WebDirectory", FK::fkString, {}, kDatabaseFieldWebDirectory},
                   {u"Dimensions", FK::fkInteger, {}, kDatabaseFieldDimensions},
                   {u"Tables", FK::fkInteger, {}, kDatabaseFieldTables},
                   {u"Links", FK::fkInteger, {}, kDatabaseFieldLinks},
                   {u"Calculations", FK::fkInteger, {}, kDatabaseFieldCalculations},
                   {u"Commands", FK::fkInteger, {}, kDatabaseFieldCommands},
                   {u"CommandGroups", FK::fkInteger, {}, kDatabaseFieldCommandGroups},
                   {u"Scripts", FK::fkInteger, {}, u"Number of database scripts."},
                   {u"Texts", FK::fkInteger, {}, u"Number of database texts."},
                   {u"UsersTotal", FK::fkInteger, {}, kDatabaseFieldUsersTotal},
                   {u"UsersActive", FK::fkInteger, {}, kDatabaseFieldUsersActive},
                   {u"Roles", FK::fkInteger, {}, kDatabaseFieldRoles},
                   {u"Variables", FK::fkInteger, {}, kDatabaseFieldVariables},
                   {u"Connections", FK::fkInteger, {}, kDatabaseFieldConnections}},
        .RunDatabase = ForwardToDatabase<&TDatabase::ShowDatabase>,
    };
    return declaration;
}

}  // namespace molvex
