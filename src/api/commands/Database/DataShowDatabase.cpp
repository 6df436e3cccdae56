/*
 * Declares "Show Database", which answers with a record of the active database: its names and
 * times, its settings and the counts of its objects. The declaration holds only the description of
 * the fields, while the values come from TDatabase::ShowDatabase, to which the run forwards. "Show
 * Databases" refers to this same declaration for its own record, so the two commands share one
 * field list.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

// Returns the same object on every call. "Show Databases" takes its address, so the result must
// stay a reference to something that lives as long as the program.
const TCommandDeclaration& ShowDatabaseDeclaration() {
    using FK = TFieldKind;
    // A field added, removed or moved here also changes what "Show Databases" declares, so the
    // code that writes the records of either command has to follow.
    static const TCommandDeclaration declaration =
        CommandDeclaration(ReadAccess(kActiveDatabaseNeeded, {THttpCommandProperty::cpNoParameters}), u"Show Database",
                           u"Database", u"620973CF-045B-4361-B176-79511AC3F59C", u"Shows the active database.", {},
                           {{u"Database", FK::fkString, {}, kDatabaseFieldDatabase},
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
                           ForwardToDatabase<&TDatabase::ShowDatabase>);
    return declaration;
}

}  // namespace molvex
