#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableRolePermissionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Table Role Permission",
        .Group = u"Permission",
        .Id = u"04B7AF96-E18B-4482-A69A-171F7497FEFE",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the table permissions for a role.",
        .Parameters = {PermissionParameter(u"Table permissions of the role: [None], [Read] or [Write]."),
                       TableListPermissionParameter(), HolderParameter(u"Role", kRoleParameterRole)},
        .RunDatabase = RunSetTableRolePermission,
    };
    return declaration;
}

}  // namespace molvex
