#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands that open, check, show and close sessions.
const TCommandDeclaration& PingDeclaration();

}  // namespace molvex
