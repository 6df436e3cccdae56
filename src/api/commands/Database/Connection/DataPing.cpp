#include <chrono>

#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"

namespace molvex {

namespace {

// A client checks that the server answers; the pause keeps a loop of pings from flooding it. The
// answer waits on the server's timer, so the pings of many clients hold no request thread.
void RunPing(TDataCommand& command) {
    if (THttpServerContext* context = command.Context()) context->DelayResponse(std::chrono::milliseconds(100));
    command.Output().Ok();
}

}  // namespace

const TCommandDeclaration& PingDeclaration() {
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Ping",
        .Group = u"Database/Connection",
        .Id = u"2B8E6F14-7C3A-4D59-9E21-5A0C8D4F7B36",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Properties = {P::cpCloseConnection, P::cpNoFields, P::cpNoParameters},
        .Description = u"Checks if the database server is active.",
        .Run = RunPing,
    };
    return declaration;
}

}  // namespace molvex
