#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetItemRolePermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Item Role Permission", u"Permission", u"63FEBCF5-97C6-4517-B5A4-54056193362F",
                         u"Sets the item permissions for a role.", SetItemPermissionParameters(kRoleHolder),
                         Forward<&TDatabase::Dimensions, &TDimensionList::SetItemRolePermission>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
