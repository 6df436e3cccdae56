#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

// A flag left out keeps the role's current value, so the flags declare no default and say so.
const TCommandDeclaration& EditRoleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Role",
        .Group = u"Permission/Role",
        .Id = u"1DD01B33-0937-439F-B43C-37D503354746",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a role.",
        .Parameters = RoleParameters(true),
        .FieldsOf = &ShowRoleDeclaration(),
        .RunDatabase = RunEditRole,
    };
    return declaration;
}

}  // namespace molvex
