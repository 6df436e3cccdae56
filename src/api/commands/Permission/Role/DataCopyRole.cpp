#include "api/commands/Permission/Role/RoleCommands.h"
#include "database/Database.h"
#include "security/RoleList.h"

namespace molvex {

namespace {

void RunCopyRole(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Roles().CopyRole(command);
}

}  // namespace

const TCommandDeclaration& CopyRoleDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Role",
        .Group = u"Permission/Role",
        .Id = u"478D3D6A-DF9D-4E6E-9ECE-119B1E91FC81",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Copies a role.",
        .Parameters = {{u"Copy",
                        THttpCommandParameterKind::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                        nullptr,
                        nullptr,
                        u"Name of the copy ([Copy])."},
                       RoleParameter()},
        .FieldsOf = &ShowRoleDeclaration(),
        .Run = RunCopyRole,
    };
    return declaration;
}

}  // namespace molvex
