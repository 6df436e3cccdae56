/*
 * Declares the command that lists item permissions of roles, which reads a dimension besides the
 * accounts of the role lines.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& ShowItemRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowItemPermissionsDeclaration<kRoleHolder>(
        u"Show Item Role Permissions", u"07933494-E6FD-408C-A82C-7240B50F7882",
        u"Shows the item permissions of a role.");
    return declaration;
}

}  // namespace molvex
