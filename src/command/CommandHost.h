#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "foundation/Lock.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"
#include "foundation/UtilProcess.h"

namespace molvex {

class THttpServerContext;

// What the command core needs of the connected user: its name and the rights questions of the
// check. The user objects of the security layer implement it.
class TCommandUser {
public:
    virtual ~TCommandUser() = default;
    virtual TString UserName() const = 0;
    virtual bool IsSys() const = 0;
    virtual bool IsSysTech() const = 0;
    virtual bool IsSysTechOrAdmin() const = 0;
    virtual bool IsAdmin() const = 0;
    virtual bool IsDesigner() const = 0;
    virtual bool IsImport() const = 0;
    virtual bool IsIndividualLog() const = 0;
};

// What the command core needs of a database: its name, its command lock and its variables.
class TCommandDatabase {
public:
    virtual ~TCommandDatabase() = default;
    virtual TString DatabaseName() const = 0;
    // The database directory, "/"-separated.
    virtual TString DatabaseDirectory() const = 0;
    virtual TLock& CommandLock() = 0;
    // The variables as (name, value), in the order of their list.
    virtual std::vector<std::pair<TString, TString>> VariableValues() const = 0;

    // A write that gave up half-way because the lock was being stopped leaves a state no request
    // asked for: from then on the database is not saved, and only an unload or reload without
    // saving lets it go.
    void SetWriteStopped() { FWriteStopped.store(true, std::memory_order_release); }
    bool WriteStopped() const { return FWriteStopped.load(std::memory_order_acquire); }

private:
    std::atomic<bool> FWriteStopped{false};
};

// A session, as its check reads it: the client it was made for and what it is connected to.
struct TCommandSession {
    uint32_t FClientUserAgentHash = 0;
    uint32_t FClientIpHash = 0;
    TString FServerHost;
    int FServerPort = -1;
    std::shared_ptr<TCommandDatabase> FDatabase;
    std::shared_ptr<TCommandUser> FUser;
    std::atomic<double> FLast{0};

    virtual ~TCommandSession() = default;
};

// What "Show System" shows of the server, and the settings the session commands read. The
// defaults are those of a server that never started, with a control file without lines.
struct TServerFacts {
    // When the server last started, as a date-time.
    double Started = 0;
    bool DataService = true;
    int32_t DataServicePort = 8700;
    int32_t DataServiceMaxThreadsPerQuery = GetProcessorCount();
    // The most records one "Create Records" may visit.
    int64_t DataServiceMaxCreateRecords = 10000000;
    // The most bytes one answer may grow to while it is built.
    int64_t DataServiceMaxAnswerBytes = 268435456;
    // The longest name of a named object, in characters.
    int32_t DataServiceMaxNameLength = 1000;
    // The most calls one run of a stored command or command group may make.
    int64_t DataServiceMaxInternalCommands = 100000;
    // The longest line of a text file an import reads, in characters.
    int32_t DataServiceMaxLineLength = 1048576;
    // The time the visual of one request may take, in milliseconds: a longer run holds the database
    // for every other request. The server keeps this; no setting changes it.
    int64_t VisualBudgetMilliseconds = 30000;
    bool WebService = false;
    int32_t WebServicePort = 80;
    // "BuiltIn" or "HttpSys".
    TString ServerType = u"BuiltIn";
    // Idle minutes after which a session is dropped.
    int32_t AutoDisconnect = 240;
    bool Tls = false;
    TString CsrfServerHeader = u"CSRF-Token";
    TString CsrfClientHeader = u"X-CSRF-Token";
    // The kinds of entries written to the log files.
    THttpCommandKindSet Log;
    bool RunningInContainer = false;
    // The limits of one script run (and of the runs it starts): wall-clock seconds and megabytes.
    int32_t ScriptMaxSeconds = 3600;
    int32_t ScriptMaxMegabytes = 1024;
    // The runs one user, one database and the whole server may have at once; 0: no limit. The
    // server's is half its request threads, so that the others serve every other request.
    int32_t ScriptMaxRunsPerUser = 8;
    int32_t ScriptMaxRunsPerDatabase = 32;
    int32_t ScriptMaxRuns = 0;
    // The programs a script may start, by absolute path; none unless the control file lists them.
    TStringList ScriptPrograms;
};

// The process-wide services a command relies on: the server's stop state and settings, the
// session list and the session cookie. The server implements it; until one is set, there are no
// sessions and no cookies.
class TCommandHost {
public:
    virtual ~TCommandHost() = default;
    // The database list's lock has been stopped by the server's shutdown.
    virtual bool ServerStopped() const { return false; }
    virtual bool DynamicUserAgent() const { return false; }
    virtual bool DynamicClientIp() const { return false; }
    // Lists load and save their object files on the shared thread pool.
    virtual bool Parallel() const { return false; }
    virtual TServerFacts ServerFacts() const { return {}; }
    // The one fact every name check reads: cheap, where ServerFacts gathers every setting.
    virtual int32_t MaxNameLength() const { return ServerFacts().DataServiceMaxNameLength; }
    // The session list's lock: shared for lookups.
    virtual TLock& SessionLock() { return FSessionLock; }
    // The session of a Uid; the caller holds the session lock for reading.
    virtual std::shared_ptr<TCommandSession> FindHashConnection(const TString& /*uid*/) { return nullptr; }
    // Database name, user name and individual-log flag of a Uid's session; takes the lock itself.
    virtual bool FindConnectionInfo(const TString& /*uid*/, TString& databaseName, TString& userName,
                                    bool& individualLog) {
        databaseName.clear();
        userName.clear();
        individualLog = false;
        return false;
    }
    virtual void DeleteConnection(const TString& /*uid*/) {}
    // Whether a session of that key exists; takes the session lock itself.
    virtual bool HasConnection(const TString& /*uid*/) { return false; }
    // The sessions of a database that is being unloaded, and of users that are deleted or
    // deactivated; the database layer calls these before it frees what the sessions refer to.
    virtual void DeleteDatabaseConnections(const TCommandDatabase* /*database*/) {}
    virtual void DeleteUserConnections(const TCommandDatabase* /*database*/,
                                       const std::vector<const TCommandUser*>& /*users*/) {}
    virtual int32_t CountDatabaseConnections(const TCommandDatabase* /*database*/) { return 0; }
    // A browser's session goes in a cookie: a connect asking for it hands the session's token over
    // as the cookie of its database and the CSRF value in the answer's CSRF header, and a
    // disconnect expires the cookie when the request carried the one of the session it ended. The
    // cookie's name and attributes are the server's cookie middleware's.
    virtual void SetSessionCookie(THttpServerContext& /*context*/, TStringView /*databaseName*/, TStringView /*token*/,
                                  TStringView /*csrf*/) {}
    virtual void ExpireSessionCookie(THttpServerContext& /*context*/, TStringView /*databaseName*/,
                                     TStringView /*uid*/) {}

    // A script run holds its request's thread while it runs: a run that would make more than
    // limit (above 0) of them in the whole server is refused (false). Each taken run is given
    // back when it ends.
    bool TakeScriptRun(int32_t limit);
    void ReleaseScriptRun() { FScriptRuns.fetch_sub(1, std::memory_order_acq_rel); }

private:
    TLock FSessionLock;
    std::atomic<int32_t> FScriptRuns{0};
};

TCommandHost& CommandHost();

// Guards what the rights check reads of users and roles (their flags and a user's role): the check
// runs before the database lock, so changes to those take this lock exclusively, the check shares it.
std::shared_mutex& CommandRightsMutex();
// For start-up and tests; nullptr restores the host without sessions.
void SetCommandHost(std::shared_ptr<TCommandHost> host);

}  // namespace molvex
