#pragma once

#include <string>

#include "api/description/UtilSpecification.h"

namespace molvex {

// The OpenAPI 3.1.0 description of the REST endpoint "/api/": one POST operation per listed
// command, with its request body, its record type and the common answers. Its server address is
// the placeholder that serving replaces.
std::string BuildOpenApi(bool formatted, const TSpecificationSource& source);

}  // namespace molvex
