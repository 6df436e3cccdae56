#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionRolePermissionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Dimension Role Permissions",
        .Group = u"Permission",
        .Id = u"762D0F21-60FE-476C-8CB6-C23D81792A8E",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the dimension permissions of a role.",
        .Parameters = {HolderParameter(u"Role", kRoleParameterRole)},
        .Fields = DimensionPermissionFields(u"Role", kPermissionFieldRole),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::ShowDimensionRolePermissions>,
    };
    return declaration;
}

}  // namespace molvex
