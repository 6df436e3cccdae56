#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands about the server process rather than a database.
const TCommandDeclaration& MinimizeMemoryDeclaration();
const TCommandDeclaration& ShowSystemDeclaration();
const TCommandDeclaration& ShowVersionInfoDeclaration();

}  // namespace molvex
