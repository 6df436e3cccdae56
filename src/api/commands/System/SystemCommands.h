#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The version of the server, as "Show System" answers it and the HTTP answers name it.
inline constexpr char16_t kServerVersion[] = u"5.1.2";

// The commands about the server process rather than a database.
const TCommandDeclaration& MinimizeMemoryDeclaration();
const TCommandDeclaration& ShowSystemDeclaration();
const TCommandDeclaration& ShowVersionInfoDeclaration();

}  // namespace molvex
