#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Dimension User Permissions", u"Permission", u"9E690A23-6A30-41D8-AACA-DEAC0B75D546",
        u"Shows the dimension permissions of a user.", {HolderParameter(kUserHolder)},
        DimensionPermissionFields(kUserHolder),
        RunShowDimensionPermissions<kUserHolder, &TDimensionList::ShowDimensionUserPermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
