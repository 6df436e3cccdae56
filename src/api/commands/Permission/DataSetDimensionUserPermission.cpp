#include "api/commands/Permission/DimensionPermissionRuns.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

void RunSetDimensionUserPermission(TDatabase& database, TDataCommand& command) {
    RunSetDimensionPermission(database, command, kUserHolder, u"8E41D6B2-0C7A-4F93-B5E8-6A2D9C4F1B37",
                              &TDimensionList::SetDimensionUserPermission);
}

}  // namespace

const TCommandDeclaration& SetDimensionUserPermissionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Dimension User Permission", u"Permission", u"64C1EF6B-9C2F-4768-B644-03850320C6B3",
        u"Sets the dimension permissions for a user.",
        SetDimensionPermissionParameters(kUserHolder, u"Dimension permissions of the user: [None], [Read] or [Write]."),
        RunSetDimensionUserPermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
