#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& SetItemUserPermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Item User Permission", u"Permission", u"39821869-A377-45BB-8DD0-4109601A1A28",
                         u"Sets the item permissions for a user.", SetItemPermissionParameters(kUserHolder),
                         Forward<&TDatabase::Dimensions, &TDimensionList::SetItemUserPermission>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
