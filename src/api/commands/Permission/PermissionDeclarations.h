#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// A flag of "Create User", "Edit User", "Create Role" and "Edit Role".
inline TParameterDeclaration FlagParameter(const char16_t* name, const char16_t* defaultValue,
                                           const char16_t* description) {
    return {name,
            THttpCommandParameterKind::pkBoolean,
            {THttpCommandParameterProperty::ppUnique},
            defaultValue,
            nullptr,
            description};
}

// The start worksheet that users and roles carry.
inline TParameterDeclaration WorksheetParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Worksheet",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppUnique},
            nullptr,
            nullptr,
            u"Name/path of the start worksheet after logon."};
}

}  // namespace molvex
