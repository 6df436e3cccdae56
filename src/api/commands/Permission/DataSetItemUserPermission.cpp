#include "api/commands/Permission/PermissionCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void RunSetItemUserPermission(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"A2D84F6E-93B1-4C7A-B6E9-0F5C8A3D7E41", [&] {
        const TItemPermissionOptions options{.Dimension = command.Text(u"Dimension"),
                                             .Accounts = command.Texts(u"User"),
                                             .Trees = command.Texts(u"Tree"),
                                             .Items = command.Texts(u"Item")};
        if (database.Dimensions().SetItemUserPermission(options, command.Output())) command.Output().Ok();
    });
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
