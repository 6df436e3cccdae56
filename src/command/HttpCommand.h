#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

#include "command/CommandHost.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"

namespace molvex {

// One request: its context, raw text and parameter lines, what it needs before it may run, the
// session, database and user it runs for, and its answer lines.
class THttpCommand {
public:
    explicit THttpCommand(THttpServerContext* context);
    virtual ~THttpCommand() = default;
    THttpCommand(const THttpCommand&) = delete;
    THttpCommand& operator=(const THttpCommand&) = delete;

    virtual bool Check();

    THttpServerContext* Context() const { return FContext; }
    const TString& Id() const { return FId; }
    double Start() const { return FStart; }
    THttpCommandKind Kind() const { return FKind; }
    const char16_t* Description() const { return FDescription; }
    const char16_t* VersionInfo() const { return FVersionInfo; }
    THttpCommandNeededSet Needed() const { return FNeeded; }
    void SetNeeded(THttpCommandNeededSet needed);
    TDatabaseLock DatabaseLock() const { return FDatabaseLock; }
    void SetDatabaseLock(TDatabaseLock lock) { FDatabaseLock = lock; }
    const TString& Uid() const { return FUid; }
    uint32_t ClientUserAgentHash() const { return FClientUserAgentHash; }
    uint32_t ClientIpHash() const { return FClientIpHash; }
    bool ClientIpIsLocal() const { return FClientIpIsLocal; }
    // The client's address as the request context reports it; empty for a command run internally.
    const TString& ClientAddress() const { return FClientAddress; }
    const TString& ServerHost() const { return FServerHost; }
    int ServerPort() const { return FServerPort; }
    const std::shared_ptr<TCommandSession>& Connection() const { return FConnection; }
    const std::shared_ptr<TCommandDatabase>& Database() const { return FDatabase; }
    const std::shared_ptr<TCommandUser>& User() const { return FUser; }
    THttpCommandEndpoint Endpoint() const { return FEndpoint; }
    void SetEndpoint(THttpCommandEndpoint endpoint) { FEndpoint = endpoint; }
    THttpCommandStrings& Text() { return FText; }
    THttpCommandStrings& Input() { return FInput; }
    THttpCommandStrings& Output() { return FOutput; }
    THttpCommandStrings& Statistic() { return FStatistic; }
    const THttpCommandStrings& Input() const { return FInput; }
    const THttpCommandStrings& Output() const { return FOutput; }
    const THttpCommandStrings& Statistic() const { return FStatistic; }

    // True when the first output line is "OK"; an empty output reads as failure and gets the
    // line "Output is empty".
    bool Success();

    // Replaces the whole output by the block that describes an exception caught at the place
    // named by the identifier. Secret lines are left out.
    void UnexpectedError(TStringView message, TStringView id);
    // Runs an object operation; an exception it raises becomes the unexpected-error block with
    // the identifier of that operation.
    template <typename F>
    void Guarded(TStringView id, F&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            UnexpectedError(ExceptionText(e), id);
        } catch (...) {
            UnexpectedError(u"Unknown exception.", id);
        }
    }

    // For the session list and the database layer, which give a command its session.
    void SetSession(std::shared_ptr<TCommandSession> connection);
    // An internal command run on a database without a session.
    void SetDatabase(std::shared_ptr<TCommandDatabase> database) { FDatabase = std::move(database); }
    void SetUser(std::shared_ptr<TCommandUser> user) { FUser = std::move(user); }
    // After an unload or reload: the session, database and user the command had are gone.
    void ClearSession() { SetSession(nullptr); }

protected:
    // Called when the needs change, so a command can declare the Uid parameter.
    virtual void NeededChanged() {}
    // The request as it was made, for another run of the same command on the same context: the
    // facts read from the context stay, the start is now, and no session, Uid, output or statistic
    // is left. The text and input lines are the caller's to assign: their lines' memory is kept.
    void RenewRequest();
    int64_t ElapsedMilliseconds() const;
    // A lock mode and a database to take it on.
    bool NeedsDatabaseLock() const { return FDatabaseLock != TDatabaseLock::dlNone && FDatabase; }
    // Takes the database's command lock in the command's mode; false when the lock is closing.
    bool TakeDatabaseLock();
    // Gives back the lock that TakeDatabaseLock took, and nothing else.
    void UnlockDatabase();

    THttpServerContext* FContext;
    TString FId;
    double FStart;
    std::chrono::steady_clock::time_point FStartTick;
    THttpCommandKind FKind = THttpCommandKind::ckNone;
    const char16_t* FDescription = u"";
    const char16_t* FVersionInfo = u"";
    THttpCommandNeededSet FNeeded;
    TDatabaseLock FDatabaseLock = TDatabaseLock::dlNone;
    TString FUid;
    uint32_t FClientUserAgentHash = 0;
    uint32_t FClientIpHash = 0;
    bool FClientIpIsLocal = false;
    TString FClientAddress;
    TString FServerHost;
    int FServerPort = -1;
    std::shared_ptr<TCommandSession> FConnection;
    std::shared_ptr<TCommandDatabase> FDatabase;
    std::shared_ptr<TCommandUser> FUser;
    THttpCommandEndpoint FEndpoint = THttpCommandEndpoint::ceNone;
    THttpCommandStrings FText;
    THttpCommandStrings FInput;
    THttpCommandStrings FOutput;
    THttpCommandStrings FStatistic;

private:
    static TString ExceptionText(const std::exception& e);

    bool FDatabaseLockTaken = false;
    bool CheckSession();
};

}  // namespace molvex
