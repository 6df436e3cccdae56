#pragma once

#include "api/commands/CommandDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// What the commands on the database list need (a system technician), and what those on the active
// database need (a system technician or its admin).
inline constexpr THttpCommandNeededSet kSysTechNeeded{THttpCommandNeeded::cnSysTech, THttpCommandNeeded::cnUid};
inline constexpr THttpCommandNeededSet kActiveDatabaseNeeded{
    THttpCommandNeeded::cnDatabase, THttpCommandNeeded::cnSysTechOrAdmin, THttpCommandNeeded::cnUid};

// Parameter descriptions that several commands of the group declare.
inline constexpr char16_t kDatabaseParameterCatalog[] =
    u"If 'True' the database is visible in the 'Show Database Catalog' command. The default value is 'False'.";
inline constexpr char16_t kDatabaseParameterOffsetMonth[] =
    u"If the fiscal year does not start in january, its start month must be set (1=jan. till 12=dec.) The default "
    u"value is '1' (jan.).";

// The database directory of "Create Database", "Load Database" and "Copy Database Directory".
inline TParameterDeclaration DirectoryParameter() {
    return ObjectNameParameter(u"Directory", u"Directory on the server where the files are saved.");
}

// SAVE of "Unload Database" and "Unload Databases".
inline TParameterDeclaration UnloadSaveParameter() {
    return SwitchParameter(u"SAVE", u"False",
                           u"If 'True' the database is saved before unload. The default value is 'False'.");
}

// Field descriptions that several commands of the group declare.
inline constexpr char16_t kDatabaseFieldCalculations[] = u"Number of database calculations.";
inline constexpr char16_t kDatabaseFieldCatalog[] =
    u"If 'True' the database is visible in the 'Show Database Catalog' command.";
inline constexpr char16_t kDatabaseFieldCommandGroups[] = u"Number of database command groups.";
inline constexpr char16_t kDatabaseFieldCommands[] = u"Number of database commands.";
inline constexpr char16_t kDatabaseFieldConnections[] = u"Number of active database connections.";
inline constexpr char16_t kDatabaseFieldDatabase[] = u"Name of the database.";
inline constexpr char16_t kDatabaseFieldDimensions[] = u"Number of database dimensions.";
inline constexpr char16_t kDatabaseFieldDirectory[] = u"Database directory on the server.";
inline constexpr char16_t kDatabaseFieldLinks[] = u"Number of database links.";
inline constexpr char16_t kDatabaseFieldLoaded[] = u"Datetime when the database was loaded.";
inline constexpr char16_t kDatabaseFieldOffsetMonth[] = u"Start month of the fiscal year (1=jan. till 12=dec.).";
inline constexpr char16_t kDatabaseFieldRoles[] = u"Number of database roles.";
inline constexpr char16_t kDatabaseFieldSaved[] =
    u"Last date and time when the database was saved from memory to disk.";
inline constexpr char16_t kDatabaseFieldSaveEnabled[] =
    u"If 'True' the database can be saved. It is a temporary value that is not saved in the database settings.";
inline constexpr char16_t kDatabaseFieldTables[] = u"Number of database tables.";
inline constexpr char16_t kDatabaseFieldUsersActive[] = u"Number of active database users.";
inline constexpr char16_t kDatabaseFieldUsersTotal[] = u"Number of database users (active and inactive).";
inline constexpr char16_t kDatabaseFieldVariables[] = u"Number of database variables.";
// "Edit Database Settings" describes its WebDirectory parameter with the same text.
inline constexpr char16_t kDatabaseFieldWebDirectory[] =
    u"Protects a web service directory with 'BasicAuth'. If a value is set, a valid username and password of the "
    u"database must be used to access the web service directory. E.g. '/MyFiles/SecretFiles/' protects a directory "
    u"and '/' protects the whole web service.";

}  // namespace molvex
