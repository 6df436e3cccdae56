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
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {},
                     {THttpCommandProperty::cpCloseConnection, THttpCommandProperty::cpNoParameters}),
        u"Ping", u"Database/Connection", u"2B8E6F14-7C3A-4D59-9E21-5A0C8D4F7B36",
        u"Checks if the database server is active.", {}, RunPing);
    return declaration;
}

}  // namespace molvex
