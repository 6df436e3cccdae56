#pragma once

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
inline constexpr char16_t kRoleParameterWorksheet[] = u"Name/path of the start worksheet after logon.";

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

inline TParameterDeclaration RoleWorksheetParameter() {
    using PP = THttpCommandParameterProperty;
    return {
        u"Worksheet",           THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr,
        kRoleParameterWorksheet};
}

// A flag of "Create Role" and "Edit Role".
inline TParameterDeclaration RoleFlagParameter(const char16_t* name, const char16_t* defaultValue,
                                               const char16_t* description) {
    return {name,
            THttpCommandParameterKind::pkBoolean,
            {THttpCommandParameterProperty::ppUnique},
            defaultValue,
            nullptr,
            description};
}

}  // namespace molvex
