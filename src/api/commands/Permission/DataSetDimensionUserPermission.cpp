#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetDimensionUserPermissionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Dimension User Permission", u"Permission", u"64C1EF6B-9C2F-4768-B644-03850320C6B3",
        u"Sets the dimension permissions for a user.",
        SetDimensionPermissionParameters(kUserHolder, u"Dimension permissions of the user: [None], [Read] or [Write]."),
        Forward<&TDatabase::Dimensions, &TDimensionList::SetDimensionUserPermission>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
