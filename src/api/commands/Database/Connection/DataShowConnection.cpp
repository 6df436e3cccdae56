#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunShowConnection(TDataCommand& command) { ConnectionList().ShowConnection(command); }

}  // namespace

const TCommandDeclaration& ShowConnectionDeclaration() {
    static const TCommandDeclaration declaration{
        .Name = u"Show Connection",
        .Group = u"Database/Connection",
        .Id = u"6A1F8C34-2E9D-4B75-93C0-E5D7A2B4F186",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {THttpCommandNeeded::cnUid},
        .Properties = {THttpCommandProperty::cpNoParameters},
        .Description = u"Shows the active connection.",
        .Fields = SessionFields(false),
        .Run = RunShowConnection,
    };
    return declaration;
}

}  // namespace molvex
