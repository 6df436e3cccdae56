#pragma once

#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "command/CommandHost.h"
#include "foundation/Lock.h"

namespace molvex {

class TCommandAnswer;
class TDatabase;
class TFind;
class TUser;

// One session: the client it was made for, its database and user, and its key.
class TConnection : public TCommandSession {
public:
    TConnection(uint32_t clientUserAgentHash, uint32_t clientIpHash, TString serverHost, int serverPort,
                std::shared_ptr<TDatabase> database, std::shared_ptr<TUser> user, const TString& uid,
                const TString& csrf);

    const TString& Uid() const { return FUid; }
    TDatabase* ConnectionDatabase() const { return FDatabaseObject; }
    TUser* ConnectionUser() const { return FUserObject; }
    // Whether a listing filter accepts the session by one of its facts.
    bool CheckFind(const TFind* find) const;
    // The session record of "Show Connection"; "Show Connections" adds the last contact (last).
    void WriteRecord(TCommandAnswer& answer, bool last) const;

private:
    friend class TConnectionList;

    TString FUid;
    TDatabase* FDatabaseObject;
    TUser* FUserObject;
    // The last contact under which the list's idle order files the session; FLast may be later.
    double FFiled = 0;
};

// What "Connect" reads: the database and user the session is for, the user's password, and whether
// the logon is only checked or its key answered in a cookie. Without a database nothing is done.
struct TConnectOptions {
    std::optional<TString> Database;
    TString User;
    TString Password;
    bool Check = false;
    bool SetCookie = false;
};

// What "Show Connections" reads: the database whose sessions are listed (empty: every one the
// caller may see), the filter and the limit.
struct TShowConnectionsOptions {
    TString Database;
    std::optional<TString> Find;
    int32_t MaxRecords = 500000;
};

// The sessions of the process, in memory only. Lookups go through a hash of the keys; listings
// walk the keys in order. An order by last contact finds the idle sessions without looking at the
// others, so a Connect costs the same with a hundred thousand sessions open as with none.
class TConnectionList {
public:
    TConnectionList() = default;
    TConnectionList(const TConnectionList&) = delete;
    TConnectionList& operator=(const TConnectionList&) = delete;

    TLock& Lock() { return FLock; }
    int32_t Count();
    // Stops the lock (it stays stopped until reset) and frees every session.
    void Clear();

    // The new session's key; nothing is added for an empty or known key or a stopped lock.
    TString CreateConnection(std::shared_ptr<TConnection> connection);
    // The caller holds the read lock.
    std::shared_ptr<TConnection> FindHashConnection(const TString& uid) const;
    bool HasConnection(const TString& uid);
    bool FindConnectionInfo(const TString& uid, TString& databaseName, TString& userName, bool& individualLog);
    int32_t CountDatabase(const TCommandDatabase* database);
    void DeleteConnection(const TString& uid);
    void DeleteDatabase(const TCommandDatabase* database);
    void DeleteUser(const TCommandDatabase* database, const std::vector<const TCommandUser*>& users);
    // Sessions idle for the AutoDisconnect minutes or longer.
    void DeleteInactive(int32_t autoDisconnectMinutes);

    // The caller's client facts come from the answer's request.
    void Connect(const TConnectOptions& options, TCommandAnswer& answer);
    // The caller's own session.
    void ShowConnection(TCommandAnswer& answer);
    void ShowConnections(const TShowConnectionsOptions& options, TCommandAnswer& answer);

private:
    using TIdleOrder = std::set<std::pair<double, TConnection*>>;

    template <typename F>
    void DeleteWhere(F&& test);
    // The caller holds the write lock.
    void DeleteIdle(double limit);

    TLock FLock;
    // By the upper-cased key: keys compare without regard to case.
    std::unordered_map<TString, std::shared_ptr<TConnection>> FList;
    // Every session of FList by the time it is filed under, oldest first. The check of each request
    // renews a session's FLast under the read lock without telling the list, so a session may
    // stand earlier here than its last contact: a sweep looks only at the sessions filed at or
    // before its limit, files again those used since and drops the others. Each session is looked
    // at no more than once per idle period, however many Connects come.
    TIdleOrder FIdleOrder;
};

// The process's session list.
TConnectionList& ConnectionList();
// For start-up and tests; nullptr restores an empty list of its own.
void SetConnectionList(std::shared_ptr<TConnectionList> list);

}  // namespace molvex
