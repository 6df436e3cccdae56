#pragma once

#include <initializer_list>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Table/Record/RecordQueryCommands.h"

namespace molvex {

// The parameters of the two: their own (the tree, its rows and their output) and those they share
// with the record queries, in the order names gives.
std::vector<TParameterDeclaration> TreeConsolidationParameters(std::initializer_list<const char16_t*> names);

}  // namespace molvex
