#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& CreateUserDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create User",
        .Group = u"Permission/User",
        .Id = u"74F7E04F-1934-4346-AB14-96C7CCE0DD38",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a user.",
        .Parameters = UserParameters(false),
        .FieldsOf = &ShowUserDeclaration(),
        .RunDatabase = RunCreateUser,
    };
    return declaration;
}

}  // namespace molvex
