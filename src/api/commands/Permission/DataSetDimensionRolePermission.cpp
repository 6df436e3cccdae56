#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetDimensionRolePermissionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Dimension Role Permission",
        .Group = u"Permission",
        .Id = u"CE07AE93-0A6B-4FAC-9529-E7CD0F7E67E7",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the dimension permissions for a role.",
        .Parameters = {DimensionListParameter(),
                       PermissionParameter(u"Dimension permissions of the role: [None], [Read] or [Write]."),
                       HolderParameter(u"Role", kRoleParameterRole)},
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::SetDimensionRolePermission>,
    };
    return declaration;
}

}  // namespace molvex
