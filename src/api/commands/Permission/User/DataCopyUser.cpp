#include "api/commands/CopyDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& CopyUserDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Copy User",
        .Group = u"Permission/User",
        .Id = u"2EDE25DB-BE03-4F7C-B511-32D29C53AB58",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Copies a user.",
        .Parameters = {CopyParameter(), PasswordParameter(), UserParameter()},
        .FieldsOf = &ShowUserDeclaration(),
        .RunDatabase = RunCopyUser,
    };
    return declaration;
}

}  // namespace molvex
