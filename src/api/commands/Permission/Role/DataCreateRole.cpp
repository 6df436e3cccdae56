/*
 * Declares the command that creates a role; RoleParameters(false) gives its flags their defaults,
 * and ShowRoleDeclaration supplies the fields of the answer.
 */
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

const TCommandDeclaration& CreateRoleDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Role", u"Permission/Role", u"914BCBB1-7343-4134-974E-AE8358EDB564", u"Creates a role.",
        RoleParameters(false), &ShowRoleDeclaration(), RunCreateRole, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
