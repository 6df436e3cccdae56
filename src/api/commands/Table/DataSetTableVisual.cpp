/*
 * Declares the administrator's command that stores a table's visual script, taking the script
 * parameters plus the table.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableVisualDeclaration() {
    // Uses the general CommandDeclaration because the access carries an extra property,
    // cpVisualDatabaseParameters, which the WriteDeclaration calls of the neighbouring commands do
    // not pass.
    static const TCommandDeclaration declaration = CommandDeclaration(
        WriteAccess(kAdminCommandNeeded, {THttpCommandProperty::cpVisualDatabaseParameters}), u"Set Table Visual",
        u"Table", u"1E350ED8-F745-421D-8F75-1B70586FD168", u"Sets the visual script of a table.",
        [] {
            // The table's own script words GroupText as GroupInfos.
            std::vector<TParameterDeclaration> parameters = VisualScriptParameters(kTableParameterGroupInfos);
            parameters.push_back(TableParameter());
            return parameters;
        }(),
        RunSetTableVisual);
    return declaration;
}

}  // namespace molvex
