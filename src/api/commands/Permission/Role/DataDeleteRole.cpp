#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

// Role is neither unique nor bracketed: each line is a comma-separated list of names.
const TCommandDeclaration& DeleteRoleDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Role", u"Permission/Role", u"6F1564B9-8A4B-4E9F-961D-C6EDC67CE13C", u"Deletes one or multiple roles.",
        {HolderParameter(kRoleHolder)}, RunDeleteRole, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
