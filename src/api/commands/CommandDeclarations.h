#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The declaration of every built command, each defined in the command's own file.
#define MOLVEX_COMMAND(name) const TCommandDeclaration& name##Declaration();
#include "api/commands/CommandNames.inc"
#undef MOLVEX_COMMAND

}  // namespace molvex
