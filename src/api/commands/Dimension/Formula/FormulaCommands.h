#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands of the dimensions' formulas.
const TCommandDeclaration& CheckFormulaInputDeclaration();

}  // namespace molvex
