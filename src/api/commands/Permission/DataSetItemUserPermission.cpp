#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

void RunSetItemUserPermission(TDatabase& database, TDataCommand& command) {
    RunSetItemPermission(database, command, kUserHolder, u"A2D84F6E-93B1-4C7A-B6E9-0F5C8A3D7E41",
                         &TDimensionList::SetItemUserPermission);
}

}  // namespace

const TCommandDeclaration& SetItemUserPermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Item User Permission", u"Permission", u"39821869-A377-45BB-8DD0-4109601A1A28",
                         u"Sets the item permissions for a user.", SetItemPermissionParameters(kUserHolder),
                         RunSetItemUserPermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
