#pragma once

#include <string>

#include "api/description/UtilSpecification.h"

namespace molvex {

// The OpenRPC 1.3.2 description of the JSON-RPC endpoint "/rpc/": one method per listed command,
// called by name with named parameters. Its server address is the placeholder that serving
// replaces.
std::string BuildOpenRpc(bool formatted, const TSpecificationSource& source);

}  // namespace molvex
