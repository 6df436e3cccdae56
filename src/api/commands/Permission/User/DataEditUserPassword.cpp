#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& EditUserPasswordDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Edit User Password",
        .Group = u"Permission/User",
        .Id = u"7FF6A358-3725-4D97-9150-900518B7CD05",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a user password.",
        .Parameters = {{u"Password",
                        THttpCommandParameterKind::pkString,
                        {PP::ppNeeded, PP::ppUnique},
                        nullptr,
                        nullptr,
                        kUserParameterPassword},
                       UserParameter()},
        .RunDatabase = RunEditUserPassword,
    };
    return declaration;
}

}  // namespace molvex
