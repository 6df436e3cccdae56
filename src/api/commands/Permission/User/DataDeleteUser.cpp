#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

// User is neither unique nor bracketed: each line is a comma-separated list of names.
const TCommandDeclaration& DeleteUserDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Delete User",
        .Group = u"Permission/User",
        .Id = u"E976944F-3FFB-4DF3-B0A3-AD5BE5D1CB89",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple users.",
        .Parameters = {{u"User",
                        THttpCommandParameterKind::pkString,
                        {PP::ppNeeded, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kUserParameterUser}},
        .RunDatabase = RunDeleteUser,
    };
    return declaration;
}

}  // namespace molvex
