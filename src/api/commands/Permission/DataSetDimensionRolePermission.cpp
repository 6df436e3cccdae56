#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetDimensionRolePermissionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Dimension Role Permission", u"Permission", u"CE07AE93-0A6B-4FAC-9529-E7CD0F7E67E7",
        u"Sets the dimension permissions for a role.",
        SetDimensionPermissionParameters(kRoleHolder, u"Dimension permissions of the role: [None], [Read] or [Write]."),
        Forward<&TDatabase::Dimensions, &TDimensionList::SetDimensionRolePermission>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
