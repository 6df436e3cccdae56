#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowItemUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Item User Permissions", u"Permission", u"C034D424-BF0F-4CBB-A975-D3693745741A",
        u"Shows the item permissions of a user.", ShowItemPermissionParameters(kUserHolder),
        ItemPermissionFields(kUserHolder),
        RunShowItemPermissions<kUserHolder, &TDimensionList::ShowItemUserPermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
