#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Dimension Role Permissions", u"Permission", u"762D0F21-60FE-476C-8CB6-C23D81792A8E",
        u"Shows the dimension permissions of a role.", {HolderParameter(kRoleHolder)},
        DimensionPermissionFields(kRoleHolder),
        RunShowDimensionPermissions<kRoleHolder, &TDimensionList::ShowDimensionRolePermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
