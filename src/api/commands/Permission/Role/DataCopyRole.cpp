#include "api/commands/CopyDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

const TCommandDeclaration& CopyRoleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Role",
        .Group = u"Permission/Role",
        .Id = u"478D3D6A-DF9D-4E6E-9ECE-119B1E91FC81",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Copies a role.",
        .Parameters = {CopyParameter(), RoleParameter()},
        .FieldsOf = &ShowRoleDeclaration(),
        .RunDatabase = RunCopyRole,
    };
    return declaration;
}

}  // namespace molvex
