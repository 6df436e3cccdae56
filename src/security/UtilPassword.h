#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TIdentifier;
class TUser;

// The password both built-in users have until the administrator changes it. The server's control
// file holds the hashes actually in force; this text only yields the hashes a new control file
// starts with, so the administrator is to change it right after installation.
inline constexpr char16_t kInitialBuiltInPassword[] = u"qrtm";

// The stored form of a password: the lower-case hexadecimal SHA-512 digest (128 characters) of
// the UTF-8 bytes of salt prefix + password + salt suffix. The salts are fixed texts for the names
// "Sys" and "SysTech" (trimmed, any letter case) and the identifier's number otherwise, so an
// ordinary user's number must be final before its password is hashed.
TString HashPassword(TStringView password, const TIdentifier& identifier);

// The hash of a built-in user's password with the salts of Sys, or of SysTech when sysTech is set;
// the server settings keep the built-in users' hashes in this form.
TString HashBuiltInPassword(bool sysTech, TStringView password);

// Whether two password hashes are equal, compared in constant time.
bool SameHash(TStringView a, TStringView b);

// Whether the password is right for the user. A user without a domain, and the system user with
// or without one, is checked against the stored hash. Domain users would need the network logon
// of their domain, which this platform does not have, so they are refused.
bool CheckPassword(const TUser& user, TStringView password);

}  // namespace molvex
