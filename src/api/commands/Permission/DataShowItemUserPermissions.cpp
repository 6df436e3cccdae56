/*
 * Declares the user form of listing item permissions; the holder decides the fields as well as the
 * list operation called.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& ShowItemUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowItemPermissionsDeclaration<kUserHolder>(
        u"Show Item User Permissions", u"C034D424-BF0F-4CBB-A975-D3693745741A",
        u"Shows the item permissions of a user.");
    return declaration;
}

}  // namespace molvex
