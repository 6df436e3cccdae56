#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowItemRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Item Role Permissions", u"Permission", u"07933494-E6FD-408C-A82C-7240B50F7882",
        u"Shows the item permissions of a role.", ShowItemPermissionParameters(kRoleHolder),
        ItemPermissionFields(kRoleHolder),
        RunShowItemPermissions<kRoleHolder, &TDimensionList::ShowItemRolePermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
