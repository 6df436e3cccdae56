#include "api/commands/Database/Command/DatabaseCommandCommands.h"
#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "api/commands/System/SystemCommands.h"
#include "api/registry/CommandRegistry.h"

namespace molvex {

// The declarations of every command that is built; the registry puts them in list order.
std::vector<const TCommandDeclaration*> BuiltCommandDeclarations() {
    return {
        &ShowDatabaseCommandDeclaration(),
        &ShowDatabaseCommandFieldsDeclaration(),
        &ShowDatabaseCommandParametersDeclaration(),
        &ShowDatabaseCommandsDeclaration(),
        &AliveDeclaration(),
        &ConnectDeclaration(),
        &DisconnectDeclaration(),
        &PingDeclaration(),
        &ShowConnectionDeclaration(),
        &ShowConnectionsDeclaration(),
        &MinimizeMemoryDeclaration(),
        &ShowSystemDeclaration(),
        &ShowVersionInfoDeclaration(),
    };
}

}  // namespace molvex
