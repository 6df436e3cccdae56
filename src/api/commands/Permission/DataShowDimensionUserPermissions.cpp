/*
 * Declares the user form of listing dimension permissions, built once on the first call and
 * returned by reference after that.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowDimensionPermissionsDeclaration<kUserHolder>(
        u"Show Dimension User Permissions", u"9E690A23-6A30-41D8-AACA-DEAC0B75D546",
        u"Shows the dimension permissions of a user.");
    return declaration;
}

}  // namespace molvex
