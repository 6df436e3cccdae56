#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableRolePermissionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Table Role Permissions",
        .Group = u"Permission",
        .Id = u"CD9BC351-FBDB-45B1-AACE-19CD5853AEDE",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the table permissions of a role.",
        .Parameters = {HolderParameter(u"Role", kRoleParameterRole)},
        .Fields = TablePermissionFields(u"Role", kPermissionFieldRole, u"Table permissions of the role."),
        .RunDatabase = RunShowTableRolePermissions,
    };
    return declaration;
}

}  // namespace molvex
