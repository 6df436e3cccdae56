#include "security/UtilPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/UtilString.h"
#include "security/User.h"

namespace molvex {

namespace {

// Changing any of these invalidates every stored hash of the built-in users.
constexpr char16_t kSysSaltPrefix[] = u"{B3E9D1F7-2A6C-4D8B-9E0F-7C1A3B5D9E2F}";
constexpr char16_t kSysSaltSuffix[] = u"{1D7E5C3A-9F2B-4E6D-A1C8-3B9F7E2D5A61}";
constexpr char16_t kSysTechSaltPrefix[] = u"{E2A4C6F8-1B3D-4F5A-8C7E-9D0B2F4A6C8E}";
constexpr char16_t kSysTechSaltSuffix[] = u"{7F1B9D3E-C5A2-4B8F-9A6D-E1C3F5B7D9A2}";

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
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

TString HashSalted(TStringView prefix, TStringView password, TStringView suffix) {
    TString text;
    text.reserve(prefix.size() + password.size() + suffix.size());
    text.append(prefix).append(password).append(suffix);
    return Str(Sha512Hex(StrToUtf8(text)));
}

}  // namespace

TString HashPassword(TStringView password, const TIdentifier& identifier) {
    if (StrSame(identifier.Name(), u"Sys")) return HashBuiltInPassword(false, password);
    if (StrSame(identifier.Name(), u"SysTech")) return HashBuiltInPassword(true, password);
    const TString salt = IntToStr(identifier.Number());
    return HashSalted(salt, password, salt);
}

TString HashBuiltInPassword(bool sysTech, TStringView password) {
    return sysTech ? HashSalted(kSysTechSaltPrefix, password, kSysTechSaltSuffix)
                   : HashSalted(kSysSaltPrefix, password, kSysSaltSuffix);
}

bool SameHash(TStringView a, TStringView b) {
    // The length of a hash is no secret; its content is compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

bool CheckPassword(const TUser& user, TStringView password) {
    if (!user.Domain().empty() && !user.IsSys()) return false;
    return SameHash(HashPassword(password, user), user.PasswordHash());
}

}  // namespace molvex
