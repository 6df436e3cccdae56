#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableUserPermissionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Table User Permissions",
        .Group = u"Permission",
        .Id = u"5EFB35E2-4E6F-4DDD-8B46-F9B1D3EB5E0F",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the table permissions of a user.",
        .Parameters = {HolderParameter(u"User", kUserParameterUser)},
        .Fields = TablePermissionFields(u"User", kPermissionFieldUser, u"Table permissions of the user."),
        .RunDatabase = RunShowTableUserPermissions,
    };
    return declaration;
}

}  // namespace molvex
