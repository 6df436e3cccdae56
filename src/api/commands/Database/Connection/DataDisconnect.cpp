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
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Disconnect",
        .Group = u"Database/Connection",
        .Id = u"E7F23A96-0B4C-4D81-A5E2-3B9C6D1F8A74",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckConnect,
        .Needed = {THttpCommandNeeded::cnUid},
        .Properties = {P::cpCloseConnection, P::cpNoFields, P::cpNoParameters},
        .Description = u"Disconnects the active connection.",
        .Run = RunDisconnect,
    };
    return declaration;
}

}  // namespace molvex
