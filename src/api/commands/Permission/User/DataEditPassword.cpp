#include <chrono>

#include "api/commands/Permission/User/UserCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "security/UserList.h"

namespace molvex {

namespace {

// A wrong old password is answered late, as a failed Connect is, so that a stolen session cannot
// be used to guess its user's password at full speed.
constexpr auto kWrongPasswordDelay = std::chrono::milliseconds(100);

void RunEditPassword(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"D7E9A9CD-64D3-4014-87C2-65BA72ECC841", [&] {
        if (!command.Connection())
            command.Output().Error(u"Not connected.");
        else
            database.Users().EditPassword(command.Output(), command.User().get(), command.Text(u"Old"),
                                          command.Text(u"New"));
    });
    THttpServerContext* context = command.Context();
    const THttpCommandStrings& output = command.Output();
    if (context && !output.Empty() && output[0] == u"Error: Old password wrong.")
        context->DelayResponse(kWrongPasswordDelay);
}

}  // namespace

// Any connected user may change its own password, so only the session is needed.
const TCommandDeclaration& EditPasswordDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess({N::cnUid}), u"Edit Password", u"Permission/User", u"C59FFF69-223A-4786-A870-3254D433FA51",
        u"Changes the password of the connected user.",
        {{u"New", PK::pkString, {PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, u"New user password."},
         {u"Old", PK::pkString, {PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, u"Old user password."}},
        RunEditPassword);
    return declaration;
}

}  // namespace molvex
