/*
 * Turns passwords into stored hashes and checks passwords against them, in a salted SHA-512 form
 * and a PBKDF2 form told apart by their shape alone. A client's logon passes from CheckClientLogon
 * through the back-off and the password pool to CheckLogonPassword, then VerifyPassword, which
 * picks the digest to recompute. CheckLogonPassword also moves a user from the older form to the
 * newer once the password has proved right. The back-off state and the pool are shared between
 * logons, so admission, slot, check and recorded outcome must keep their order. A failing crypto
 * library throws instead of giving a result.
 */
#include "security/UtilPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/PasswordPool.h"
#include "security/SecuritySettings.h"
#include "security/User.h"

namespace molvex {

namespace {

// Changing any of these invalidates every stored hash of the older form of the built-in users.
constexpr char16_t kSysSaltPrefix[] = u"{B3E9D1F7-2A6C-4D8B-9E0F-7C1A3B5D9E2F}";
constexpr char16_t kSysSaltSuffix[] = u"{1D7E5C3A-9F2B-4E6D-A1C8-3B9F7E2D5A61}";
constexpr char16_t kSysTechSaltPrefix[] = u"{E2A4C6F8-1B3D-4F5A-8C7E-9D0B2F4A6C8E}";
constexpr char16_t kSysTechSaltSuffix[] = u"{7F1B9D3E-C5A2-4B8F-9A6D-E1C3F5B7D9A2}";

constexpr size_t kSaltBytes = 16;
// ParsePbkdf2Hash demands exactly this length, so another value would refuse every PBKDF2 hash
// already stored.
constexpr size_t kHashBytes = 64;
// Two hexadecimal digits for each of the 64 digest bytes.
constexpr size_t kSha512HexLength = 128;

// Lets unique_ptr free the context on every way out of Sha512Hex, the throw included.
struct TDigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Sha512Hex(const std::string& bytes) {
    std::unique_ptr<EVP_MD_CTX, TDigestContextFree> context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Only an exhausted or broken crypto library fails here; no hash is better than a wrong one.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        throw std::runtime_error("SHA-512 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, so the byte 0xA7 becomes "a7"; the digits are lower case because
        // IsSha512PasswordHash accepts no others.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// The parts are joined without a separator and converted to UTF-8 as one text. Any change to the
// order or encoding would make the stored older hashes unmatchable.
TString HashSalted(TStringView prefix, TStringView password, TStringView suffix) {
    TString text;
    text.reserve(prefix.size() + password.size() + suffix.size());
    text.append(prefix).append(password).append(suffix);
    return Str(Sha512Hex(StrToUtf8(text)));
}

// Computes length raw bytes and holds its slot until it returns. On the path from CheckClientLogon
// the thread already holds a slot when this one is taken.
std::string Pbkdf2(TStringView password, const std::string& salt, int32_t iterations, size_t length) {
    // Every computation takes its turn in the pool, so none of them can take every core.
    const TPasswordSlot slot;
    const std::string bytes = StrToUtf8(password);
    std::string derived(length, '\0');
    if (PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha512(), static_cast<int>(length),
                          reinterpret_cast<unsigned char*>(derived.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return derived;
}

TString Base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: a 16-byte salt needs 24 + 1. The returned count leaves the NUL out,
    // so the resize drops it.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(written));
    return Str(text);
}

bool IsBase64Char(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// Strict: whole quanta, padding only at the end. EVP_DecodeBlock alone would skip blanks and read
// an inner "=" as zero bits, so a damaged value could still decode.
bool FromBase64(TStringView text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0) return false;
    // The padding is counted here because EVP_DecodeBlock does not subtract it: 24 characters
    // ending in "==" decode to 18 bytes, of which the last two are cut off to give the 16 of a
    // salt.
    const size_t padding = text.ends_with(u"==") ? 2 : text.ends_with(u"=") ? 1 : 0;
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), IsBase64Char)) return false;
    const std::string ascii = StrToUtf8(text);
    bytes.assign(3 * (ascii.size() / 4), '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(ascii.data()), static_cast<int>(ascii.size()));
    if (written < 0 || static_cast<size_t>(written) != bytes.size()) return false;
    bytes.resize(bytes.size() - padding);
    return true;
}

// A stored PBKDF2 value taken apart, with salt and hash as raw bytes after Base64 decoding.
struct TPbkdf2Hash {
    int32_t Iterations = 0;
    std::string Salt;
    std::string Hash;
};

// Accepts only a complete value; after a false return, parsed may be partly filled and must not be
// used.
bool ParsePbkdf2Hash(TStringView text, TPbkdf2Hash& parsed) {
    TStringView parts[4];
    for (size_t i = 0; i < 4; ++i) {
        const size_t dollar = text.find(u'$');
        // The first three parts must end at a "$" and the fourth must not, so "a$b$c" fails at the
        // third part and a value with a fifth part fails at the fourth.
        if ((dollar == TStringView::npos) != (i == 3)) return false;
        parts[i] = text.substr(0, dollar);
        if (dollar != TStringView::npos) text.remove_prefix(dollar + 1);
    }
    if (parts[0] != kPasswordHashScheme) return false;
    // Digits only: the general integer reader would take signs, blanks and hexadecimal too.
    const TStringView count = parts[1];
    // Eight digits reach at most 99999999, so the sum below cannot overflow an int32_t before the
    // range is checked.
    if (count.empty() || count.size() > 8 ||
        !std::all_of(count.begin(), count.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return false;
    parsed.Iterations = 0;
    for (char16_t c : count) parsed.Iterations = parsed.Iterations * 10 + (c - u'0');
    return parsed.Iterations >= 1 && parsed.Iterations <= kMaxPasswordIterations && FromBase64(parts[2], parsed.Salt) &&
           !parsed.Salt.empty() && FromBase64(parts[3], parsed.Hash) && parsed.Hash.size() == kHashBytes;
}

// A value that does not parse is refused before any derivation. The derived length is taken from
// the parsed hash, so the comparison stays within both buffers.
bool VerifyPbkdf2(TStringView password, TStringView hash) {
    TPbkdf2Hash parsed;
    if (!ParsePbkdf2Hash(hash, parsed)) return false;
    const std::string derived = Pbkdf2(password, parsed.Salt, parsed.Iterations, parsed.Hash.size());
    return CRYPTO_memcmp(derived.data(), parsed.Hash.data(), derived.size()) == 0;
}

}  // namespace

TString HashPassword(TStringView password) { return HashPassword(password, SecuritySettings().PasswordIterations()); }

TString HashPassword(TStringView password, int32_t iterations) {
    // The clamped count is both used and written into the value; a count of 0 is stored as 1 and
    // so can be parsed again.
    iterations = std::clamp(iterations, 1, kMaxPasswordIterations);
    // A fresh salt for each call, so hashing one password twice gives two different values:
    // compare through VerifyPassword, not by text.
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    return TString(kPasswordHashScheme) + u"$" + IntToStr(iterations) + u"$" + Base64(salt) + u"$" +
           Base64(Pbkdf2(password, salt, iterations, kHashBytes));
}

// The number stands on both sides of the password: number 42 and password "abc" digest "42abc42".
// The hash is therefore bound to the identifier and does not verify under another number.
TString Sha512PasswordHash(TStringView password, const TIdentifier& identifier) {
    if (StrSame(identifier.Name(), u"Sys")) return Sha512BuiltInPasswordHash(false, password);
    if (StrSame(identifier.Name(), u"SysTech")) return Sha512BuiltInPasswordHash(true, password);
    const TString salt = IntToStr(identifier.Number());
    return HashSalted(salt, password, salt);
}

TString Sha512BuiltInPasswordHash(bool sysTech, TStringView password) {
    return sysTech ? HashSalted(kSysTechSaltPrefix, password, kSysTechSaltSuffix)
                   : HashSalted(kSysSaltPrefix, password, kSysSaltSuffix);
}

// A PBKDF2 value never passes, since it contains "$"; that keeps the choice in the verify
// functions unambiguous.
bool IsSha512PasswordHash(TStringView hash) {
    return hash.size() == kSha512HexLength && std::all_of(hash.begin(), hash.end(), [](char16_t c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

bool VerifyPassword(TStringView password, const TIdentifier& identifier, TStringView hash) {
    if (IsSha512PasswordHash(hash)) return SameHash(Sha512PasswordHash(password, identifier), hash);
    return VerifyPbkdf2(password, hash);
}

bool VerifyBuiltInPassword(bool sysTech, TStringView password, TStringView hash) {
    if (IsSha512PasswordHash(hash)) return SameHash(Sha512BuiltInPasswordHash(sysTech, password), hash);
    return VerifyPbkdf2(password, hash);
}

bool SameHash(TStringView a, TStringView b) {
    // The length of a hash is no secret; its content is compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Changes nothing, unlike CheckLogonPassword, which may replace the stored hash.
bool CheckPassword(const TUser& user, TStringView password) {
    if (!user.Domain().empty() && !user.IsSys()) return false;
    return VerifyPassword(password, user, user.PasswordHash());
}

bool CheckLogonPassword(TUser* user, TStringView password) {
    if (!user || (!user->Domain().empty() && !user->IsSys())) {
        // Spent as a wrong password would spend it.
        Pbkdf2(password, std::string(kSaltBytes, '\0'),
               std::clamp(SecuritySettings().PasswordIterations(), 1, kMaxPasswordIterations), kHashBytes);
        return false;
    }
    // Kept in a local because the same value is verified, tested for its form and handed to
    // ReplacePasswordHash with its successor.
    const TString stored = user->PasswordHash();
    if (!VerifyPassword(password, *user, stored)) return false;
    // Only after the check has succeeded is the plain password known to be the user's, so only
    // here can it be hashed anew. This costs one PBKDF2 derivation on top of the SHA-512 check.
    if (!user->IsFixed() && IsSha512PasswordHash(stored)) user->ReplacePasswordHash(stored, HashPassword(password));
    return true;
}

TLogonCheck CheckClientLogon(TUser* user, TStringView password, const TString& client, const TString& account,
                             int32_t& waitSeconds) {
    TLogonBackoff& backoff = LogonBackoff();
    if (!backoff.Admit(client, account, waitSeconds)) return TLogonCheck::lcBackOff;
    // A client that has been failing waits behind the others, and is turned away while enough
    // guesses are under way: it tries again a second later, as after a failure.
    const TPasswordSlot slot(client, account, backoff.Failing(client));
    // Returns before Failed is reached: no password was checked, so this refusal is not recorded
    // as a failure.
    if (slot.Refused()) {
        waitSeconds = 1;
        return TLogonCheck::lcBackOff;
    }
    // Asked again because the wait for the slot may have been long enough for other logons to
    // fail.
    if (!backoff.Admit(client, account, waitSeconds)) return TLogonCheck::lcBackOff;
    if (!CheckLogonPassword(user, password)) {
        // Recorded while the slot is still held, so a logon that gets the slot next finds the
        // failure at its second Admit.
        backoff.Failed(client, account);
        return TLogonCheck::lcWrong;
    }
    backoff.Succeeded(client, account);
    return TLogonCheck::lcRight;
}

// A hash in the PBKDF2 form has at least 129 characters against 128 here, so SameHash answers
// false by length alone.
bool HasInitialPassword(const TUser& user) {
    if (!user.IsFixed() || !user.IsSysTech()) return false;
    return SameHash(user.PasswordHash(), Sha512BuiltInPasswordHash(!user.IsSys(), kInitialBuiltInPassword));
}

}  // namespace molvex
