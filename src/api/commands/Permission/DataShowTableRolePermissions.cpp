/*
 * Declares the command that lists table permissions of roles; the last text describes the
 * permissions, the third the command itself.
 */
#include "api/commands/Permission/ObjectPermissionDeclarations.h"

namespace molvex {

const TCommandDeclaration& ShowTableRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowTablePermissionsDeclaration<kRoleHolder>(
        {u"Show Table Role Permissions", u"CD9BC351-FBDB-45B1-AACE-19CD5853AEDE",
         u"Shows the table permissions of a role.", u"Table permissions of the role."});
    return declaration;
}

}  // namespace molvex
