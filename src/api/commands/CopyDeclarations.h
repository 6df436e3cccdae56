#pragma once

#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The name of the copy that "Copy User", "Copy Role" and "Copy Variable" make.
inline TParameterDeclaration CopyParameter() { return ObjectNameParameter(u"Copy", u"Name of the copy ([Copy])."); }

}  // namespace molvex
