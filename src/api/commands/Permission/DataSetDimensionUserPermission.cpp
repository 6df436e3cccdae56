#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunSetDimensionUserPermission(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"8E41D6B2-0C7A-4F93-B5E8-6A2D9C4F1B37", [&] {
        const TDimensionPermissionOptions options{.Permission = command.Text(u"Permission"),
                                                  .Dimensions = command.Texts(u"Dimension"),
                                                  .Accounts = command.Texts(u"User")};
        AnswerRecords(command, database.Dimensions().SetDimensionUserPermission(options, command.Output()));
    });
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
