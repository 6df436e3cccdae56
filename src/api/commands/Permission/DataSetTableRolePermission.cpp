#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableRolePermissionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Table Role Permission", u"Permission", u"04B7AF96-E18B-4482-A69A-171F7497FEFE",
        u"Sets the table permissions for a role.",
        SetTablePermissionParameters(kRoleHolder, u"Table permissions of the role: [None], [Read] or [Write]."),
        RunSetTableRolePermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
