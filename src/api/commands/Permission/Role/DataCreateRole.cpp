#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

const TCommandDeclaration& CreateRoleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Role",
        .Group = u"Permission/Role",
        .Id = u"914BCBB1-7343-4134-974E-AE8358EDB564",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a role.",
        .Parameters = RoleParameters(false),
        .FieldsOf = &ShowRoleDeclaration(),
        .RunDatabase = RunCreateRole,
    };
    return declaration;
}

}  // namespace molvex
