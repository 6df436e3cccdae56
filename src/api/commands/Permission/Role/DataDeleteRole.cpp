#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

// Role is neither unique nor bracketed: each line is a comma-separated list of names.
const TCommandDeclaration& DeleteRoleDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Role",
        .Group = u"Permission/Role",
        .Id = u"6F1564B9-8A4B-4E9F-961D-C6EDC67CE13C",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple roles.",
        .Parameters = {{u"Role",
                        THttpCommandParameterKind::pkString,
                        {PP::ppNeeded, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kRoleParameterRole}},
        .RunDatabase = RunDeleteRole,
    };
    return declaration;
}

}  // namespace molvex
