/*
 * Declares the command that sets table permissions for roles, passing its four texts as one braced
 * value to the template shared with users.
 */
#include "api/commands/Permission/ObjectPermissionDeclarations.h"

namespace molvex {

const TCommandDeclaration& SetTableRolePermissionDeclaration() {
    static const TCommandDeclaration declaration = SetTablePermissionDeclaration<kRoleHolder>(
        {u"Set Table Role Permission", u"04B7AF96-E18B-4482-A69A-171F7497FEFE",
         u"Sets the table permissions for a role.", u"Table permissions of the role: [None], [Read] or [Write]."});
    return declaration;
}

}  // namespace molvex
