#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& ShowItemUserPermissionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Item User Permissions",
        .Group = u"Permission",
        .Id = u"C034D424-BF0F-4CBB-A975-D3693745741A",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the item permissions of a user.",
        .Parameters = {ShowItemPermissionDimensionParameter(), HolderParameter(u"User", kUserParameterUser)},
        .Fields = ItemPermissionFields(u"User", kPermissionFieldUser),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::ShowItemUserPermissions>,
    };
    return declaration;
}

}  // namespace molvex
