#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunDisconnect(TDataCommand& command) {
    const TString uid = command.Text(u"Uid");
    ConnectionList().DeleteConnection(uid);
    // The request may have carried the session in a cookie; it goes with the session.
    if (THttpServerContext* context = command.Context(); context && command.Database())
        CommandHost().ExpireSessionCookie(*context, command.Database()->DatabaseName(), uid);
    command.Output().Ok();
    // The session is gone: the log entry and the rest of the request must not touch it. The
    // database and the user stay the command's.
    auto database = command.Database();
    auto user = command.User();
    command.ClearSession();
    command.SetDatabase(database);
    command.SetUser(user);
}

}  // namespace

const TCommandDeclaration& DisconnectDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckConnect, {THttpCommandNeeded::cnUid},
                     {THttpCommandProperty::cpCloseConnection, THttpCommandProperty::cpNoParameters}),
        u"Disconnect", u"Database/Connection", u"E7F23A96-0B4C-4D81-A5E2-3B9C6D1F8A74",
        u"Disconnects the active connection.", {}, RunDisconnect);
    return declaration;
}

}  // namespace molvex
