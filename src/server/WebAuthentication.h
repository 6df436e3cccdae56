#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/HttpServerContext.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDatabase;
class TUser;

// The realm of the Basic challenge of a database's web directory.
inline constexpr char kWebRealm[] = "Directory is protected by database";

// The user name and password of a "Basic" "Authorization" header (scheme case ignored): the
// Base64 text decoded and read as UTF-8, split at its first ":". False when the header is missing,
// of another scheme, not Base64 or without ":".
bool ParseBasicAuthorization(const THttpServerContext& context, TString& userName, TString& password);

// Logons to web directories that succeeded lately. An entry is found by a keyed digest (HMAC-SHA256
// with a random key of the process) of database, user name and password, so no password is kept,
// and it counts only while the user is still the same object, with the same stored password hash
// and active: a password change, a deactivation or a deletion drops it at the next request.
class TWebLogonCache {
public:
    static constexpr std::chrono::seconds kLifetime{60};
    static constexpr size_t kMaxEntries = 4096;

    TWebLogonCache();
    TWebLogonCache(const TWebLogonCache&) = delete;
    TWebLogonCache& operator=(const TWebLogonCache&) = delete;

    std::string Key(const TDatabase& database, TStringView userName, TStringView password) const;
    // The caller holds the database's read lock; user is the one the name finds now.
    bool Find(const std::string& key, const TDatabase& database, const TUser& user);
    void Add(const std::string& key, const TDatabase& database, const TUser& user);
    void Clear();

private:
    struct TEntry {
        const TDatabase* Database = nullptr;
        const TUser* User = nullptr;
        TString PasswordHash;
        std::chrono::steady_clock::time_point Expires;
    };

    unsigned char FKey[32];
    std::mutex FMutex;
    std::unordered_map<std::string, TEntry> FEntries;
};

// The process's cache of web logons.
TWebLogonCache& WebLogonCache();

// Whether the user of that name in the database may open its web directory with the password: it
// exists, its password checks (with the logon back-off of Connect for the client address), it is
// active, and a built-in user with the initial password or a "LOCAL" user asks from this machine.
// The user is looked up under the database list's and the database's read locks and checked again
// under them after the password, as Connect does; the password is checked with no lock held.
bool CheckWebUser(const std::shared_ptr<TDatabase>& database, TStringView userName, TStringView password,
                  const TString& clientAddress);

// The Basic authentication of the web directories, for a request whose paths (normalised, each
// beginning with "/") are the path asked for and the real path of the file it reaches. True lets
// the request on. False means the answer is sent: 401 with the Basic challenge when credentials are
// missing, 403 when they are refused, 503 while the database list is stopped (the server stops) or
// while a database whose web directory covers one of the paths is not loaded. Every database whose
// web directory covers one of the paths must admit the credentials.
bool CheckWebAuthentication(THttpServerContext& context, const std::vector<std::string>& paths);

}  // namespace molvex
