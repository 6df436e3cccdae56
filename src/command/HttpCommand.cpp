/*
 * Carries a request from its context to an answer in FOutput. Check goes from the server's state
 * through the session and the database to the user's rights, and the first failure writes its
 * message and ends it. The order matters, because CheckSession sets the FDatabase and FUser that
 * the later stages test, through SetSession. The database lock is separate: Check does not take
 * it, and TakeDatabaseLock and UnlockDatabase pair up through FDatabaseLockTaken.
 */
#include "command/HttpCommand.h"

#include <exception>
#include <shared_mutex>

#include "foundation/Clock.h"
#include "foundation/UtilSecret.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using N = THttpCommandNeeded;

constexpr TStringView kUnexpectedError =
    u"Error: Unexpected error. Please copy this message and send it to the support.";

}  // namespace

THttpCommand::THttpCommand(THttpServerContext* context)
    : FContext(context), FStart(Clock().Now()), FStartTick(std::chrono::steady_clock::now()) {
    if (!context) return;
    // CheckSession compares this hash and FClientIpHash with those held by the session, so both
    // sides must be computed and cut to 32 bits alike.
    FClientUserAgentHash = static_cast<uint32_t>(StrHash(Utf8ToStr(context->RequestHeader("user-agent"))));
    FClientAddress = context->ClientAddress();
    FClientIpHash = static_cast<uint32_t>(StrHash(FClientAddress));
    FClientIpIsLocal = IsLocalhostIp(FClientAddress);
    FServerHost = context->UriHost();
    FServerPort = context->UriPort();
}

// Resets what one run leaves behind; the input lines and the client and server values read by the
// constructor stay. A held database lock must be released first, since this forgets both the
// database and the flag without unlocking.
void THttpCommand::RenewRequest() {
    FStart = Clock().Now();
    FStartTick = std::chrono::steady_clock::now();
    FUid.clear();
    SetSession(nullptr);
    FOutput.Clear();
    FStatistic.Clear();
    FDatabaseLockTaken = false;
}

// Needs a non-null FDatabase. When the lock is refused the flag stays false, so a later
// UnlockDatabase does nothing.
bool THttpCommand::TakeDatabaseLock() {
    TLock& lock = FDatabase->CommandLock();
    FDatabaseLockTaken = FDatabaseLock == TDatabaseLock::dlRead ? lock.BeginRead() : lock.BeginWrite();
    return FDatabaseLockTaken;
}

// A second call has no effect. FDatabaseLock must not change while the lock is held, because it
// selects the matching end call.
void THttpCommand::UnlockDatabase() {
    if (!FDatabaseLockTaken) return;
    FDatabaseLockTaken = false;
    TLock& lock = FDatabase->CommandLock();
    if (FDatabaseLock == TDatabaseLock::dlRead)
        lock.EndRead();
    else
        lock.EndWrite();
}

void THttpCommand::SetNeeded(THttpCommandNeededSet needed) {
    if (needed == FNeeded) return;
    FNeeded = needed;
    // Called after the assignment, so an override sees the new set, and only when the set really
    // changed.
    NeededChanged();
}

// Connection, database and user change together; null clears all three. The parameter is empty
// after the move, so the member is read.
void THttpCommand::SetSession(std::shared_ptr<TCommandSession> connection) {
    FConnection = std::move(connection);
    FDatabase = FConnection ? FConnection->FDatabase : nullptr;
    FUser = FConnection ? FConnection->FUser : nullptr;
}

// Measured on the steady clock, so setting the system time does not distort it. Fractions are
// dropped: 1.9 ms gives 1.
int64_t THttpCommand::ElapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStartTick).count();
}

// Not a pure query: empty output gains a line, so a repeated call compares that line with OK and
// still returns false.
bool THttpCommand::Success() {
    if (FOutput.Empty()) {
        FOutput.Add(u"Output is empty");
        return false;
    }
    return FOutput[0] == u"OK";
}

bool THttpCommand::CheckSession() {
    FUid = FInput.ValueByName(u"Uid");
    if (FUid.empty()) {
        FOutput.Error(u"No Uid.");
        return false;
    }
    TCommandHost& host = CommandHost();
    TLock& lock = host.SessionLock();
    if (!lock.BeginRead()) return false;
    bool ok = false;
    // Exceptions derived from std::exception are caught here so that control still reaches
    // EndRead.
    try {
        std::shared_ptr<TCommandSession> session = host.FindHashConnection(FUid);
        if (!session) {
            FOutput.Error(u"Not connected.");
        } else if (!host.DynamicUserAgent() && session->FClientUserAgentHash != FClientUserAgentHash) {
            FOutput.Error(u"Invalid connection. (1)");
        } else if (!host.DynamicClientIp() && session->FClientIpHash != FClientIpHash) {
            FOutput.Error(u"Invalid connection. (2)");
        } else if (session->FServerHost != FServerHost) {
            FOutput.Error(u"Invalid connection. (3)");
        } else if (session->FServerPort != FServerPort) {
            FOutput.Error(u"Invalid connection. (4)");
        } else {
            session->FLast = Clock().Now();
            SetSession(std::move(session));
            ok = true;
        }
    } catch (const std::exception& e) {
        UnexpectedError(Utf8ToStr(e.what()), u"ABD76F06-B975-471C-8106-9C0B4D03DB8D");
        ok = false;
    }
    lock.EndRead();
    return ok;
}

bool THttpCommand::Check() {
    if (CommandHost().ServerStopped()) {
        FOutput.Error(u"Server stopped.");
        return false;
    }
    if (FNeeded.Contains(N::cnUid)) {
        if (!CheckSession()) return false;
    } else {
        // No session is looked up here, so FUser stays as it was; if it is null, any right needed
        // below is refused.
        FInput.DeleteUid();
    }
    if (FNeeded.Contains(N::cnDatabase)) {
        if (!FDatabase) {
            FOutput.Error(u"Database not selected.");
            return false;
        }
        if (FDatabase->CommandLock().Closing()) {
            FOutput.Error(u"Database stopped.");
            return false;
        }
    }
    // The rows are tested in order and the first failure gives the message: a user lacking both
    // cnSys and cnAdmin reads only the one about 'Sys'.
    struct Right {
        N Need;
        bool (TCommandUser::*Test)() const;
        const char16_t* Message;
    };
    static const Right kRights[] = {
        {N::cnSys, &TCommandUser::IsSys, u"Not connected as 'Sys'."},
        {N::cnSysTech, &TCommandUser::IsSysTech, u"Not connected as 'Sys' or 'SysTech'."},
        {N::cnSysTechOrAdmin, &TCommandUser::IsSysTechOrAdmin,
         u"Not connected as 'Sys', 'SysTech' or 'Administrator'."},
        {N::cnAdmin, &TCommandUser::IsAdmin, u"User is not administrator."},
        {N::cnDesigner, &TCommandUser::IsDesigner, u"User is not designer."},
        {N::cnImport, &TCommandUser::IsImport, u"User is not import."},
    };
    // Held until the return, so all rows are tested against one state of the rights.
    std::shared_lock<std::shared_mutex> rights(CommandRightsMutex());
    for (const Right& r : kRights) {
        if (FNeeded.Contains(r.Need) && !(FUser && ((*FUser).*r.Test)())) {
            FOutput.Error(r.Message);
            return false;
        }
    }
    return true;
}

TString THttpCommand::ExceptionText(const std::exception& e) { return Utf8ToStr(e.what()); }

// Replaces the output with a report whose first line is not OK, so Success then returns false. The
// [Input] heading is always written, [Output] and [Statistic] only when they have lines.
void THttpCommand::UnexpectedError(TStringView message, TStringView id) {
    // Keeps the Uid and secret lines out of the copied sections.
    auto keep = [](const TString& line) {
        return !StrSame(THttpCommandStrings::NameOf(line), u"Uid") && !IsSecretLine(line);
    };
    THttpCommandStrings block;
    block.Add(TString(kUnexpectedError));
    block.Add(u"[Id]");
    block.Add(u"  " + TString(id));
    block.Add(u"[Error]");
    block.Add(u"  " + TString(message));
    block.Add(u"[Input]");
    for (const TString& line : FInput.Lines())
        if (keep(line)) block.Add(u"  " + line);
    if (!FOutput.Empty()) {
        block.Add(u"[Output]");
        for (const TString& line : FOutput.Lines())
            if (keep(line)) block.Add(u"  " + line);
    }
    if (!FStatistic.Empty()) {
        block.Add(u"[Statistic]");
        for (const TString& line : FStatistic.Lines())
            if (keep(line)) block.Add(u"  " + line);
    }
    // Assigned last, because the old output is still read for the [Output] section.
    FOutput = std::move(block);
}

}  // namespace molvex
