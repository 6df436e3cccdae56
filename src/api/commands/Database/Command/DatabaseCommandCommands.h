#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands that describe the API's own declarations at run time.
const TCommandDeclaration& ShowDatabaseCommandDeclaration();
const TCommandDeclaration& ShowDatabaseCommandFieldsDeclaration();
const TCommandDeclaration& ShowDatabaseCommandParametersDeclaration();
const TCommandDeclaration& ShowDatabaseCommandsDeclaration();

}  // namespace molvex
