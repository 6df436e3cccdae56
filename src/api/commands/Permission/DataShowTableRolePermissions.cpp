#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Table Role Permissions", u"Permission", u"CD9BC351-FBDB-45B1-AACE-19CD5853AEDE",
                        u"Shows the table permissions of a role.", {HolderParameter(kRoleHolder)},
                        TablePermissionFields(kRoleHolder, u"Table permissions of the role."),
                        RunShowTableRolePermissions, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
