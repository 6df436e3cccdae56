#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetDimensionUserPermissionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Dimension User Permission",
        .Group = u"Permission",
        .Id = u"64C1EF6B-9C2F-4768-B644-03850320C6B3",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the dimension permissions for a user.",
        .Parameters = {DimensionListParameter(),
                       PermissionParameter(u"Dimension permissions of the user: [None], [Read] or [Write]."),
                       HolderParameter(u"User", kUserParameterUser)},
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::SetDimensionUserPermission>,
    };
    return declaration;
}

}  // namespace molvex
