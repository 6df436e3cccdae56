/*
 * Declares the command that lists dimension permissions of roles; the role holder supplies both
 * its one parameter and its fields.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowDimensionPermissionsDeclaration<kRoleHolder>(
        u"Show Dimension Role Permissions", u"762D0F21-60FE-476C-8CB6-C23D81792A8E",
        u"Shows the dimension permissions of a role.");
    return declaration;
}

}  // namespace molvex
