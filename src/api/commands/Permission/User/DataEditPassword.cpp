#include "api/commands/Permission/User/UserCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

void RunEditPassword(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Users().EditPassword(command);
}

}  // namespace

// Any connected user may change its own password, so only the session is needed.
const TCommandDeclaration& EditPasswordDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Password",
        .Group = u"Permission/User",
        .Id = u"C59FFF69-223A-4786-A870-3254D433FA51",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Changes the password of the connected user.",
        .Parameters = {{u"New", PK::pkString, {PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, u"New user password."},
                       {u"Old", PK::pkString, {PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, u"Old user password."}},
        .Run = RunEditPassword,
    };
    return declaration;
}

}  // namespace molvex
