#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Table User Permissions", u"Permission", u"5EFB35E2-4E6F-4DDD-8B46-F9B1D3EB5E0F",
                        u"Shows the table permissions of a user.", {HolderParameter(kUserHolder)},
                        TablePermissionFields(kUserHolder, u"Table permissions of the user."),
                        RunShowTableUserPermissions, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
