#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableUserPermissionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Table User Permission", u"Permission", u"CF4D2109-9EF2-47CC-885C-2FBD02C17395",
        u"Sets the table permissions for a user.",
        SetTablePermissionParameters(kUserHolder, u"Table permissions of the user: [None], [Read] or [Write]."),
        RunSetTableUserPermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
