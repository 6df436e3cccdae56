#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

// A flag left out keeps the role's current value, so the flags declare no default and say so.
const TCommandDeclaration& EditRoleDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Role", u"Permission/Role", u"1DD01B33-0937-439F-B43C-37D503354746", u"Edits a role.",
                         RoleParameters(true), &ShowRoleDeclaration(), RunEditRole, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
