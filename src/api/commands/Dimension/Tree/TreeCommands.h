#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands of the dimensions' trees.
const TCommandDeclaration& CheckTreeBuilderInputDeclaration();
const TCommandDeclaration& CheckTreeKpiDeclaration();

}  // namespace molvex
