/*
 * Declares the user form of listing table permissions, with kUserHolder fixing at compile time
 * whose permissions are shown.
 */
#include "api/commands/Permission/ObjectPermissionDeclarations.h"

namespace molvex {

const TCommandDeclaration& ShowTableUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowTablePermissionsDeclaration<kUserHolder>(
        {u"Show Table User Permissions", u"5EFB35E2-4E6F-4DDD-8B46-F9B1D3EB5E0F",
         u"Shows the table permissions of a user.", u"Table permissions of the user."});
    return declaration;
}

}  // namespace molvex
