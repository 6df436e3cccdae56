#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetItemRolePermissionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Item Role Permission",
        .Group = u"Permission",
        .Id = u"63FEBCF5-97C6-4517-B5A4-54056193362F",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the item permissions for a role.",
        .Parameters = SetItemPermissionParameters(HolderParameter(u"Role", kRoleParameterRole)),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::SetItemRolePermission>,
    };
    return declaration;
}

}  // namespace molvex
