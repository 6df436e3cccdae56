#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& ShowItemRolePermissionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Item Role Permissions",
        .Group = u"Permission",
        .Id = u"07933494-E6FD-408C-A82C-7240B50F7882",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the item permissions of a role.",
        .Parameters = {ShowItemPermissionDimensionParameter(), HolderParameter(u"Role", kRoleParameterRole)},
        .Fields = ItemPermissionFields(u"Role", kPermissionFieldRole),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::ShowItemRolePermissions>,
    };
    return declaration;
}

}  // namespace molvex
