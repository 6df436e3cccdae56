#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"

namespace molvex {

namespace {

// The session check before the run has renewed the session; nothing is left to do.
void RunAlive(TDataCommand& command) { command.Output().Ok(); }

}  // namespace

const TCommandDeclaration& AliveDeclaration() {
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Alive",
        .Group = u"Database/Connection",
        .Id = u"4C7D2E91-5A38-4F06-B1E4-8D9A3C6F2B17",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {THttpCommandNeeded::cnUid},
        .Properties = {P::cpNoFields, P::cpNoParameters},
        .Description = u"Checks if the connection is still active.",
        .Run = RunAlive,
    };
    return declaration;
}

}  // namespace molvex
