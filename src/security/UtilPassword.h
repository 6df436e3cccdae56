#pragma once

#include <cstdint>

#include "foundation/TypeString.h"

namespace molvex {

class TIdentifier;
class TUser;

// The password both built-in users have while a control file holds no hashes of its own. Every
// way the program writes a control file (INIT, CREATEDATABASE, SETPASSWORD) replaces it, since it
// is documented and so known to everyone.
inline constexpr char16_t kInitialBuiltInPassword[] = u"qrtm";

// The scheme that starts the stored form of a new password hash.
inline constexpr char16_t kPasswordHashScheme[] = u"pbkdf2-sha512";
// More would let one logon hold a request thread for minutes.
inline constexpr int32_t kMaxPasswordIterations = 10000000;

// The stored form of a new password: "pbkdf2-sha512$<iterations>$<salt>$<hash>", the salt 16
// random bytes and the hash the 64 bytes of PBKDF2-HMAC-SHA512 of the password's UTF-8 bytes, both
// in Base64. The value keeps its iteration count, so it stays valid when the setting changes. The
// first form takes the iterations of the security settings; the count is clamped to
// 1..kMaxPasswordIterations.
TString HashPassword(TStringView password);
TString HashPassword(TStringView password, int32_t iterations);

// The older stored form, still verified and replaced at the user's next logon: the lower-case
// hexadecimal SHA-512 digest (128 characters) of the UTF-8 bytes of salt prefix + password + salt
// suffix. The salts are fixed texts for the names "Sys" and "SysTech" (trimmed, any letter case)
// and the identifier's number otherwise.
TString Sha512PasswordHash(TStringView password, const TIdentifier& identifier);
// The older form with the salts of Sys, or of SysTech when sysTech is set; the hashes of the initial
// password, which a control file without hashes stands for, have this form.
TString Sha512BuiltInPasswordHash(bool sysTech, TStringView password);
bool IsSha512PasswordHash(TStringView hash);

// Whether the password matches a stored hash of either form; the identifier gives the salts of the
// older form. A value of neither form matches no password.
bool VerifyPassword(TStringView password, const TIdentifier& identifier, TStringView hash);
bool VerifyBuiltInPassword(bool sysTech, TStringView password, TStringView hash);

// Whether two password hashes are equal, compared in constant time.
bool SameHash(TStringView a, TStringView b);

// Whether the password is right for the user. A user without a domain, and the system user with
// or without one, is checked against the stored hash. Domain users would need the network logon
// of their domain, which this platform does not have, so they are refused.
bool CheckPassword(const TUser& user, TStringView password);
// CheckPassword at a logon; no user (an unknown name) is refused. A refusal without a hash to check
// (no user, a domain user) costs as much time as a wrong password, so the time of the answer does
// not tell which names exist. A right password whose stored hash has the older form gets a hash
// of the new form at once, which the next save of the database writes. The built-in users keep
// theirs: those live in the control file, which the running server never writes.
bool CheckLogonPassword(TUser* user, TStringView password);

// The outcome of a client's logon check.
enum class TLogonCheck { lcRight, lcWrong, lcBackOff };
// CheckLogonPassword at the logon of a client address to an account (TLogonBackoff::Account):
// refused before any hash while the address or the account backs off after failures (waitSeconds
// then holds the seconds left), else checked on a slot of the password pool, which the address
// waits for in its turn, and the outcome kept by the back-off. A failure recorded while the logon
// waited for its slot refuses it as well, so logons sent at once still cost one check. A client
// that has been failing (TLogonBackoff::Failing) waits behind the others, and is refused with a
// wait of one second when the pool has enough logons of failing clients under way.
TLogonCheck CheckClientLogon(TUser* user, TStringView password, const TString& client, const TString& account,
                             int32_t& waitSeconds);
// Whether a built-in user (Sys, SysTech) still has the initial password: the hash that a control
// file without hashes stands for.
bool HasInitialPassword(const TUser& user);

}  // namespace molvex
