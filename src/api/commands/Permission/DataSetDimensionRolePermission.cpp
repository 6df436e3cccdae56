#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

void RunSetDimensionRolePermission(TDatabase& database, TDataCommand& command) {
    RunSetDimensionPermission(database, command, kRoleHolder, u"0B5C3E7A-5D2F-4C41-9A7E-3F6B8D1C2E90",
                              &TDimensionList::SetDimensionRolePermission);
}

}  // namespace

const TCommandDeclaration& SetDimensionRolePermissionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Dimension Role Permission", u"Permission", u"CE07AE93-0A6B-4FAC-9529-E7CD0F7E67E7",
        u"Sets the dimension permissions for a role.",
        SetDimensionPermissionParameters(kRoleHolder, u"Dimension permissions of the role: [None], [Read] or [Write]."),
        RunSetDimensionRolePermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
