#include "api/commands/Permission/PermissionCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void RunSetItemRolePermission(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"5F17B3D8-2E6C-4A9B-8D40-C1A7E3F95B26", [&] {
        const TItemPermissionOptions options{.Dimension = command.Text(u"Dimension"),
                                             .Accounts = command.Texts(u"Role"),
                                             .Trees = command.Texts(u"Tree"),
                                             .Items = command.Texts(u"Item")};
        if (database.Dimensions().SetItemRolePermission(options, command.Output())) command.Output().Ok();
    });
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
