#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"

namespace molvex {

namespace {

// The session check before the run has renewed the session; nothing is left to do.
void RunAlive(TDataCommand& command) { command.Output().Ok(); }

}  // namespace

const TCommandDeclaration& AliveDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}, {THttpCommandProperty::cpNoParameters}),
        u"Alive", u"Database/Connection", u"4C7D2E91-5A38-4F06-B1E4-8D9A3C6F2B17",
        u"Checks if the connection is still active.", {}, RunAlive);
    return declaration;
}

}  // namespace molvex
