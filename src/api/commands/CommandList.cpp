#include "api/commands/CommandDeclarations.h"
#include "api/registry/CommandRegistry.h"

namespace molvex {

// The declarations of every command that is built; the registry puts them in list order.
std::vector<const TCommandDeclaration*> BuiltCommandDeclarations() {
    return {
#define MOLVEX_COMMAND(name) &name##Declaration(),
#include "api/commands/CommandNames.inc"
#undef MOLVEX_COMMAND
    };
}

}  // namespace molvex
