#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

// A flag left out keeps the user's current value, so the flags declare no default and say so.
const TCommandDeclaration& EditUserDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit User",
        .Group = u"Permission/User",
        .Id = u"FB249546-2D2A-4088-975C-AFDE97B9741F",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a user.",
        .Parameters = UserParameters(true),
        .FieldsOf = &ShowUserDeclaration(),
        .RunDatabase = RunEditUser,
    };
    return declaration;
}

}  // namespace molvex
