#pragma once

#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Permission/PermissionDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Parameter descriptions that several commands of the group declare.
inline constexpr char16_t kUserParameterDomain[] =
    u"If the domain is not empty the password at logon is checked with the domain. In that case a password in the "
    u"database is not needed. The server must have access to the domain and the username must be the same as the "
    u"domain username.";
inline constexpr char16_t kUserParameterPassword[] = u"The password of the user.";
inline constexpr char16_t kUserParameterRole[] =
    u"Name of the role. The permissions of the user and of the role are merged and the highest permission is used.";
inline constexpr char16_t kUserParameterUser[] = u"Name of the user ([User]).";

inline constexpr THolderDeclaration kUserHolder{u"User", kUserParameterUser, u"Name of the user."};

// The one existing user a command works on.
inline TParameterDeclaration UserParameter() { return AccountParameter(u"User", kUserParameterUser, true); }

// The password a new user or a copy takes.
inline TParameterDeclaration PasswordParameter() {
    return {u"Password",
            THttpCommandParameterKind::pkString,
            {THttpCommandParameterProperty::ppUnique},
            nullptr,
            nullptr,
            kUserParameterPassword};
}

// The settings of "Create User" (with its password) and "Edit User" (flags left out keep their
// values).
std::vector<TParameterDeclaration> UserParameters(bool edit);

}  // namespace molvex
