/*
 * Declares the command that sets dimension permissions for roles; kRoleHolder picks the role
 * setter of the dimension list and the parameter that names the accounts.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& SetDimensionRolePermissionDeclaration() {
    static const TCommandDeclaration declaration = SetDimensionPermissionDeclaration<kRoleHolder>(
        u"Set Dimension Role Permission", u"CE07AE93-0A6B-4FAC-9529-E7CD0F7E67E7",
        u"Sets the dimension permissions for a role.",
        u"Dimension permissions of the role: [None], [Read] or [Write].");
    return declaration;
}

}  // namespace molvex
