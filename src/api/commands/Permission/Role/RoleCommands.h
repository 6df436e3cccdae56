#pragma once

#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Permission/PermissionDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Parameter descriptions that several commands of the group declare.
inline constexpr char16_t kRoleParameterRole[] = u"Name of the role ([Role]).";

inline constexpr THolderDeclaration kRoleHolder{u"Role", kRoleParameterRole, u"Name of the role."};

// The one existing role a command works on.
inline TParameterDeclaration RoleParameter() { return AccountParameter(u"Role", kRoleParameterRole, true); }

// The settings of "Create Role" and "Edit Role" (flags left out keep their values).
std::vector<TParameterDeclaration> RoleParameters(bool edit);

}  // namespace molvex
