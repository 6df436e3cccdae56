/*
 * Guards the web directories of databases with HTTP Basic authentication. CheckWebAuthentication
 * collects the databases that protect the request's paths, decodes the header once and asks
 * CheckWebUser about each of them. CheckWebUser finds the user under the locks, checks the
 * password without them unless the shared TWebLogonCache remembers the logon, and looks the user
 * up again before admitting it. Locks are taken in one order: database list, database, then the
 * mutex of the cache.
 */
#include "server/WebAuthentication.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "database/Database.h"
#include "database/DatabaseList.h"
#include "foundation/Lock.h"
#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/User.h"
#include "security/UserList.h"
#include "security/UtilPassword.h"

namespace molvex {

namespace {

constexpr int kStatusUnauthorized = 401;
constexpr int kStatusForbidden = 403;
constexpr int kStatusUnavailable = 503;

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // Also the result for "=", so padding in the middle of a text makes the decoding fail.
    return -1;
}

// Standard Base64; the padding may be left out, but nothing may follow it.
bool DecodeBase64(std::string_view text, std::string& bytes) {
    bytes.clear();
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '=' && text.size() - end < 2) --end;
    // Padding, when present, must fill the last group of four: "QQ==" passes and "QQ=" does not,
    // while "QQ" without padding is taken.
    if (end < text.size() && text.size() % 4 != 0) return false;
    // A single character left over carries 6 bits, too few for a byte.
    if (end % 4 == 1) return false;
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0) return false;
        // Bits already written move up and are masked away later, so overflow at the top does no
        // harm. For "QUI=" the values 16 and 20 make 1044 with 12 bits, and 1044 >> 4 is 65, "A";
        // the value 8 then completes "B" and leaves 2 bits unused.
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return true;
}

// Only text is lowered, so the prefix must be given in lower case.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Runs step with the database list and the database read, when the database is still the list's;
// false when it is not, or either lock is stopped.
template <typename Step>
bool UnderDatabaseLocks(const std::shared_ptr<TDatabase>& database, Step&& step) {
    TDatabaseList& databases = DatabaseList();
    TLockScope listRead(databases.Lock(), false);
    // The objects are compared, not just the names, so a database replaced by another of the same
    // name is refused.
    if (!listRead.Locked() || databases.FindDatabase(database->Name()) != database) return false;
    TLockScope databaseRead(database->Lock(), false);
    if (!databaseRead.Locked()) return false;
    return step();
}

void AnswerStatus(THttpServerContext& context, int status) {
    context.SetStatusCode(status);
    context.SendEmpty();
}

}  // namespace

bool ParseBasicAuthorization(const THttpServerContext& context, TString& userName, TString& password) {
    userName.clear();
    password.clear();
    const std::string header = context.RequestHeader("Authorization");
    if (!StartsNoCase(header, "basic ")) return false;
    std::string_view encoded(header);
    // Drops the 6 characters of "basic ". The view points into header, which must outlive it.
    encoded.remove_prefix(6);
    while (!encoded.empty() && (encoded.front() == ' ' || encoded.front() == '\t')) encoded.remove_prefix(1);
    while (!encoded.empty() && (encoded.back() == ' ' || encoded.back() == '\t')) encoded.remove_suffix(1);
    std::string decoded;
    if (!DecodeBase64(encoded, decoded)) return false;
    // Only the first colon separates, so "ann:a:b" gives the user "ann" and the password "a:b".
    const size_t colon = decoded.find(':');
    if (colon == std::string::npos) return false;
    userName = Utf8ToStr(std::string_view(decoded).substr(0, colon));
    password = Utf8ToStr(std::string_view(decoded).substr(colon + 1));
    return true;
}

// ---- Logon cache ---------------------------------------------------------------------------

TWebLogonCache::TWebLogonCache() {
    // Without a random key the digests could be computed by others, so no cache is made.
    // WebLogonCache then tries again at its next call, since its static was not initialised.
    if (RAND_bytes(FKey, sizeof(FKey)) != 1) throw std::runtime_error("no random bytes for the web logon cache");
}

std::string TWebLogonCache::Key(const TDatabase& database, TStringView userName, TStringView password) const {
    // Lengths first, so no two different triples give the same message.
    const std::string name = StrToUtf8(StrUpper(database.Name()));
    // Case and outer blanks of the user name do not matter for the key, while the password goes in
    // exactly as given.
    const std::string user = StrToUtf8(StrUpper(StrTrim(userName)));
    const std::string secret = StrToUtf8(password);
    std::string message;
    // Database "Sales", user " ann " and password "pw" give the message "5:SALES3:ANN2:pw"; the
    // sizes count UTF-8 bytes.
    for (const std::string* part : {&name, &user, &secret}) {
        message += std::to_string(part->size());
        message += ':';
        message += *part;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), FKey, sizeof(FKey), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
         digest, &length);
    std::fill(message.begin(), message.end(), '\0');
    return std::string(reinterpret_cast<const char*>(digest), length);
}

bool TWebLogonCache::Find(const std::string& key, const TDatabase& database, const TUser& user) {
    const TString hash = user.PasswordHash();
    std::lock_guard lock(FMutex);
    const auto it = FEntries.find(key);
    if (it == FEntries.end()) return false;
    const TEntry& entry = it->second;
    // The stored pointers are only compared, never followed, so an entry may outlast its user or
    // database. The hash is compared as well because a changed password leaves the user object in
    // place.
    if (entry.Database != &database || entry.User != &user || entry.Expires <= std::chrono::steady_clock::now() ||
        user.IsInactive() || !SameHash(entry.PasswordHash, hash)) {
        // An entry that fails any of the tests is removed at once, and the caller falls back to
        // the full password check.
        FEntries.erase(it);
        return false;
    }
    return true;
}

void TWebLogonCache::Add(const std::string& key, const TDatabase& database, const TUser& user) {
    TEntry entry{&database, &user, user.PasswordHash(), std::chrono::steady_clock::now() + kLifetime};
    std::lock_guard lock(FMutex);
    // Expired entries go first; if that frees nothing, the whole cache is emptied. This keeps it
    // within kMaxEntries and costs the users no more than another password check.
    if (FEntries.size() >= kMaxEntries) {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(FEntries, [&](const auto& item) { return item.second.Expires <= now; });
        if (FEntries.size() >= kMaxEntries) FEntries.clear();
    }
    FEntries[key] = std::move(entry);
}

void TWebLogonCache::Clear() {
    std::lock_guard lock(FMutex);
    FEntries.clear();
}

TWebLogonCache& WebLogonCache() {
    // Built at the first call and shared by all requests; the language makes that first
    // initialisation thread-safe.
    static TWebLogonCache cache;
    return cache;
}

// ---- Checks --------------------------------------------------------------------------------

bool CheckWebUser(const std::shared_ptr<TDatabase>& database, TStringView userName, TStringView password,
                  const TString& clientAddress) {
    if (!database) return false;
    TWebLogonCache& cache = WebLogonCache();
    const std::string key = cache.Key(*database, userName, password);
    // The user stays allocated as long as its database, which the pointer keeps.
    TUser* user = nullptr;
    bool remembered = false;
    // The step returns true even for an unknown user, so false here means that the database has
    // left the list or a lock is stopped. An unknown name goes on to CheckClientLogon with a null
    // user.
    if (!UnderDatabaseLocks(database, [&] {
            user = database->Users().FindUser(userName);
            remembered = user && cache.Find(key, *database, *user);
            return true;
        }))
        return false;
    if (!remembered) {
        int32_t waitSeconds = 0;
        // Runs with no lock held, so a slow password check does not hold up those who want to
        // change the list or the database.
        if (CheckClientLogon(user, password, clientAddress, TLogonBackoff::Account(database->Name(), userName),
                             waitSeconds) != TLogonCheck::lcRight)
            return false;
    }
    const bool local = IsLocalhostIp(clientAddress);
    return UnderDatabaseLocks(database, [&] {
        // Deleted, renamed or replaced while its password was checked: the name no longer names it.
        if (database->Users().FindUser(userName) != user || user->IsInactive()) return false;
        // The initial password is known to everyone, and a local user is local by its name.
        if (!local && (HasInitialPassword(*user) || StrStarts(u"LOCAL", StrUpper(user->Name())))) return false;
        // Stored only after the second look-up has passed. A remembered logon is not stored again,
        // so its lifetime runs from the last real password check and steady use does not extend
        // it.
        if (!remembered) cache.Add(key, *database, *user);
        return true;
    });
}

bool CheckWebAuthentication(THttpServerContext& context, const std::vector<std::string>& paths) {
    // Shared pointers keep these databases alive after the list lock is released. The lock ends
    // with the block below, before CheckWebUser takes it again for itself.
    std::vector<std::shared_ptr<TDatabase>> protecting;
    bool closed = false;
    {
        TDatabaseList& databases = DatabaseList();
        TLockScope listRead(databases.Lock(), false);
        if (!listRead.Locked()) {
            // The server stops: which paths are protected can no longer be told, so none is served.
            AnswerStatus(context, kStatusUnavailable);
            return false;
        }
        for (const std::string& path : paths) {
            // A directory's own path is covered by its web directory ("/sales" by "/sales/"); a
            // web directory written without its leading "/" covers the same paths.
            const TString text = Utf8ToStr(path.ends_with('/') ? path : path + "/");
            for (const TString& candidate : {text, text.substr(1)}) {
                if (databases.WebDirectoryClosed(candidate)) closed = true;
                std::shared_ptr<TDatabase> database;
                // Several paths or both spellings can lead to the same database; it is entered
                // once, so its users are checked once.
                if (databases.FindWebDirectory(candidate, database) &&
                    std::find(protecting.begin(), protecting.end(), database) == protecting.end())
                    protecting.push_back(std::move(database));
            }
        }
    }
    // A database that protects the path is not loaded: nobody can be checked against its users.
    if (closed) {
        AnswerStatus(context, kStatusUnavailable);
        return false;
    }
    // Reached only when no covering database is closed, so an unprotected path is served without
    // looking at any credentials.
    if (protecting.empty()) return true;
    // Only a missing or empty header brings the challenge; one that is present but cannot be
    // parsed ends in the 403 below.
    if (context.RequestHeader("Authorization").empty()) {
        context.SetResponseHeader("WWW-Authenticate", std::string("Basic realm=\"") + kWebRealm + "\"");
        AnswerStatus(context, kStatusUnauthorized);
        return false;
    }
    TString userName;
    TString password;
    bool admitted = ParseBasicAuthorization(context, userName, password);
    const TString client = context.ClientAddress();
    for (const auto& database : protecting) {
        // Stops at the first refusal. When the header could not be parsed, no database is asked at
        // all, so no logon attempt is made.
        if (!admitted) break;
        admitted = CheckWebUser(database, userName, password, client);
    }
    std::fill(password.begin(), password.end(), u'\0');
    if (!admitted) {
        AnswerStatus(context, kStatusForbidden);
        return false;
    }
    return true;
}

}  // namespace molvex
