#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

void RunSetItemRolePermission(TDatabase& database, TDataCommand& command) {
    RunSetItemPermission(database, command, kRoleHolder, u"5F17B3D8-2E6C-4A9B-8D40-C1A7E3F95B26",
                         &TDimensionList::SetItemRolePermission);
}

}  // namespace

const TCommandDeclaration& SetItemRolePermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Item Role Permission", u"Permission", u"63FEBCF5-97C6-4517-B5A4-54056193362F",
                         u"Sets the item permissions for a role.", SetItemPermissionParameters(kRoleHolder),
                         RunSetItemRolePermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
