#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableUserPermissionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Table User Permission",
        .Group = u"Permission",
        .Id = u"CF4D2109-9EF2-47CC-885C-2FBD02C17395",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the table permissions for a user.",
        .Parameters = {PermissionParameter(u"Table permissions of the user: [None], [Read] or [Write]."),
                       TableListPermissionParameter(), HolderParameter(u"User", kUserParameterUser)},
        .RunDatabase = RunSetTableUserPermission,
    };
    return declaration;
}

}  // namespace molvex
