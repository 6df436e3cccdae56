#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetItemUserPermissionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Item User Permission",
        .Group = u"Permission",
        .Id = u"39821869-A377-45BB-8DD0-4109601A1A28",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the item permissions for a user.",
        .Parameters = SetItemPermissionParameters(HolderParameter(u"User", kUserParameterUser)),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::SetItemUserPermission>,
    };
    return declaration;
}

}  // namespace molvex
