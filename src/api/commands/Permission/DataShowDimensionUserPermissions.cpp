#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionUserPermissionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Dimension User Permissions",
        .Group = u"Permission",
        .Id = u"9E690A23-6A30-41D8-AACA-DEAC0B75D546",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the dimension permissions of a user.",
        .Parameters = {HolderParameter(u"User", kUserParameterUser)},
        .Fields = DimensionPermissionFields(u"User", kPermissionFieldUser),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::ShowDimensionUserPermissions>,
    };
    return declaration;
}

}  // namespace molvex
