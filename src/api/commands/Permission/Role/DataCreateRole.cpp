#include "api/commands/Permission/Role/RoleCommands.h"
#include "database/Database.h"
#include "security/RoleList.h"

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
        .RunDatabase = Forward<&TDatabase::Roles, &TRoleList::CreateRole>,
    };
    return declaration;
}

}  // namespace molvex
