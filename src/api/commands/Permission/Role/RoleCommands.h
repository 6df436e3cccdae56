#pragma once

#include "api/commands/Permission/PermissionDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands that create, copy, edit, delete and show the roles of a database.
const TCommandDeclaration& CopyRoleDeclaration();
const TCommandDeclaration& CreateRoleDeclaration();
const TCommandDeclaration& DeleteRoleDeclaration();
const TCommandDeclaration& EditRoleDeclaration();
const TCommandDeclaration& ShowRoleDeclaration();
const TCommandDeclaration& ShowRolesDeclaration();

// Parameter descriptions that several commands of the group declare.
inline constexpr char16_t kRoleParameterRole[] = u"Name of the role ([Role]).";

// The one existing role a command works on.
inline TParameterDeclaration RoleParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Role",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
            nullptr,
            nullptr,
            kRoleParameterRole};
}

}  // namespace molvex
