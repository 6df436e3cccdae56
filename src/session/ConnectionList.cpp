/*
 * Keeps the process's sessions and answers the commands that open and list them. FList owns each
 * session under its upper-cased key and FIdleOrder points at the same sessions by filed time, so
 * both change together under FLock's write side. Connect finds the user, checks the password with
 * no lock held, then goes back under the locks to confirm that database and user are still the
 * same, sweep idle sessions and file the new one. Locks are taken in the order database list,
 * database, session list. A method refused FLock returns false, 0, an empty key or nothing.
 */
#include "session/ConnectionList.h"

#include <algorithm>
#include <chrono>
#include <shared_mutex>

#include "command/CommandAnswer.h"
#include "database/DatabaseList.h"
#include "foundation/Clock.h"
#include "foundation/Find.h"
#include "foundation/ProcessObject.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/UserList.h"
#include "security/UtilPassword.h"

namespace molvex {

namespace {

// Failed connects are answered late, so guessing passwords is slow; the answer waits on a timer,
// not on the request's thread.
constexpr auto kConnectFailureDelay = std::chrono::milliseconds(100);

// Each access to FList by key goes through here; a uid with lower-case letters used as it stands
// would miss its entry.
TString Key(const TString& uid) { return StrUpper(uid); }

// What listings show of a key: enough to tell sessions apart, never enough to use one.
TString ShortUid(const TString& uid) { return uid.substr(0, 8) + u"..."; }

// The hash is shown as a signed number, so values from 2147483648 up come out negative: 4294967295
// gives -1.
TString HashText(uint32_t hash) { return IntToStr(static_cast<int32_t>(hash)); }

// A function's static is built on first use, so the slot is ready even for a caller that runs
// during static initialization.
TProcessObject<TConnectionList>& Slot() {
    static TProcessObject<TConnectionList> slot;
    return slot;
}

// The Sys, SysTech, Admin, Designer, Import and Fixed values that end every session record.
void WriteUserFlags(TCommandAnswer& command, const TUser& user) {
    // Held over all six reads, so a writer that takes the mutex exclusively cannot change the
    // rights halfway through a record.
    std::shared_lock<std::shared_mutex> rights(CommandRightsMutex());
    command.WriteBoolean(user.IsSys());
    command.WriteBoolean(user.IsSysTech());
    command.WriteBoolean(user.IsAdmin());
    command.WriteBoolean(user.IsDesigner());
    command.WriteBoolean(user.IsImport());
    command.WriteBoolean(user.IsFixed());
}

}  // namespace

// FDatabaseObject and FUserObject are taken in the initializer list, before the body moves the
// owning pointers into FDatabase and FUser; read after the move they would be null. They own
// nothing and stay valid through those two members. Both arguments must be non-null, since
// CheckFind and WriteRecord dereference them untested. The session's key is uid and csrf joined;
// an empty csrf leaves uid alone as the key.
TConnection::TConnection(uint32_t clientUserAgentHash, uint32_t clientIpHash, TString serverHost, int serverPort,
                         std::shared_ptr<TDatabase> database, std::shared_ptr<TUser> user, const TString& uid,
                         const TString& csrf)
    : FUid(uid + csrf), FDatabaseObject(database.get()), FUserObject(user.get()) {
    FClientUserAgentHash = clientUserAgentHash;
    FClientIpHash = clientIpHash;
    FServerHost = std::move(serverHost);
    FServerPort = serverPort;
    FDatabase = std::move(database);
    FUser = std::move(user);
    FLast = Clock().Now();
}

bool TConnection::CheckFind(const TFind* find) const {
    if (!find || find->Kind() == TFindKind::fiNone) return true;
    // The key takes part only in its shortened form, so a filter cannot be used to probe the rest
    // of it.
    const TString texts[] = {HashText(FClientUserAgentHash),
                             HashText(FClientIpHash),
                             FDatabaseObject->Name(),
                             DateTimeToText(FLast),
                             FServerHost,
                             IntToStr(FServerPort),
                             ShortUid(FUid),
                             FUserObject->Name()};
    // Each fact is tested by itself and one match is enough; a filter text that would span two
    // facts does not match.
    for (const TString& text : texts)
        if (find->Check(StrUpper(text))) return true;
    return false;
}

void TConnection::WriteRecord(TCommandAnswer& command, bool last) const {
    command.WriteString(FUserObject->Name());
    command.WriteString(ShortUid(FUid));
    command.WriteString(FDatabaseObject->Name());
    // The last contact stands in the middle of the record, so a reader of both listings finds
    // every later value one place further on here.
    if (last) command.WriteString(DateTimeToText(FLast.load()));
    command.WriteString(HashText(FClientUserAgentHash));
    command.WriteString(HashText(FClientIpHash));
    command.WriteString(FServerHost);
    command.WriteInteger(FServerPort);
    WriteUserFlags(command, *FUserObject);
}

// ---- The list ------------------------------------------------------------------------------

int32_t TConnectionList::Count() {
    // EndRead and EndWrite follow only a Begin that returned true; a refused lock is not held and
    // must not be released.
    if (!FLock.BeginRead()) return 0;
    const auto count = static_cast<int32_t>(FList.size());
    FLock.EndRead();
    return count;
}

// The lock stays stopped afterwards, so Count then gives 0, CreateConnection an empty key, and the
// Delete methods change nothing.
void TConnectionList::Clear() {
    FLock.Stop();
    // Stop waited for every holder and turns new ones away: nobody else touches the list now.
    FIdleOrder.clear();
    FList.clear();
}

TString TConnectionList::CreateConnection(std::shared_ptr<TConnection> connection) {
    // BeginWrite is tested last, so a null session or an empty key is turned down before the lock
    // is taken and there is nothing to release.
    if (!connection || connection->Uid().empty() || !FLock.BeginWrite()) return TString();
    // emplace leaves an existing entry as it is: a second session with a known key is not filed in
    // either container, and the caller gets an empty key.
    const bool added = FList.emplace(Key(connection->Uid()), connection).second;
    if (added) {
        // FFiled must equal the time in the FIdleOrder entry exactly, because removals search for
        // that pair.
        connection->FFiled = connection->FLast.load();
        FIdleOrder.emplace(connection->FFiled, connection.get());
    }
    FLock.EndWrite();
    return added ? connection->Uid() : TString();
}

std::shared_ptr<TConnection> TConnectionList::FindHashConnection(const TString& uid) const {
    auto it = FList.find(Key(uid));
    // The returned pointer shares ownership, so the session stays allocated for the caller even
    // when it is deleted from the list after the lock is released.
    return it == FList.end() ? nullptr : it->second;
}

bool TConnectionList::HasConnection(const TString& uid) {
    if (!FLock.BeginRead()) return false;
    const bool found = FindHashConnection(uid) != nullptr;
    FLock.EndRead();
    return found;
}

bool TConnectionList::FindConnectionInfo(const TString& uid, TString& databaseName, TString& userName,
                                         bool& individualLog) {
    // Cleared before anything can fail, so a false result never leaves the caller's old values in
    // place.
    databaseName.clear();
    userName.clear();
    individualLog = false;
    if (!FLock.BeginRead()) return false;
    std::shared_ptr<TConnection> connection = FindHashConnection(uid);
    if (connection) {
        databaseName = connection->ConnectionDatabase()->Name();
        userName = connection->ConnectionUser()->Name();
        individualLog = connection->ConnectionUser()->IsIndividualLog();
    }
    FLock.EndRead();
    return connection != nullptr;
}

int32_t TConnectionList::CountDatabase(const TCommandDatabase* database) {
    if (!FLock.BeginRead()) return 0;
    int32_t count = 0;
    // Databases are compared by identity, not by name: sessions of an earlier object with the same
    // name are not counted.
    for (const auto& [key, connection] : FList) count += connection->FDatabase.get() == database;
    FLock.EndRead();
    return count;
}

// Walks every session and drops those that test accepts. The idle entry goes first, while the
// session is surely still allocated; left behind, its bare pointer would later be dereferenced by
// DeleteIdle. The entry is looked up by FFiled because FLast may have moved on since filing, and a
// pair built from it would not be found.
template <typename F>
void TConnectionList::DeleteWhere(F&& test) {
    if (!FLock.BeginWrite()) return;
    std::erase_if(FList, [&](const auto& entry) {
        if (!test(*entry.second)) return false;
        FIdleOrder.erase({entry.second->FFiled, entry.second.get()});
        return true;
    });
    FLock.EndWrite();
}

void TConnectionList::DeleteConnection(const TString& uid) {
    if (uid.empty()) return;
    const TString key = Key(uid);
    if (!FLock.BeginWrite()) return;
    const auto it = FList.find(key);
    if (it != FList.end()) {
        // Same order as in DeleteWhere: the session is still needed to find its idle entry.
        FIdleOrder.erase({it->second->FFiled, it->second.get()});
        FList.erase(it);
    }
    FLock.EndWrite();
}

void TConnectionList::DeleteDatabase(const TCommandDatabase* database) {
    DeleteWhere([&](const TConnection& c) { return c.FDatabase.get() == database; });
}

void TConnectionList::DeleteUser(const TCommandDatabase* database, const std::vector<const TCommandUser*>& users) {
    DeleteWhere([&](const TConnection& c) {
        // Both the database and one of the users must match, so an empty user list deletes
        // nothing.
        return c.FDatabase.get() == database && std::find(users.begin(), users.end(), c.FUser.get()) != users.end();
    });
}

void TConnectionList::DeleteInactive(int32_t autoDisconnectMinutes) {
    // Times are counted in days: 360 minutes are 360 / 1440.0 = 0.25. The divisor is a double
    // because an integer division would turn anything below a day into 0. With 0 minutes the limit
    // is the present moment.
    const double limit = Clock().Now() - autoDisconnectMinutes / 1440.0;
    if (!FLock.BeginWrite()) return;
    DeleteIdle(limit);
    FLock.EndWrite();
}

void TConnectionList::DeleteIdle(double limit) {
    while (!FIdleOrder.empty() && FIdleOrder.begin()->first <= limit) {
        TConnection* connection = FIdleOrder.begin()->second;
        FIdleOrder.erase(FIdleOrder.begin());
        const double last = connection->FLast.load();
        if (last > limit) {
            // Used since it was filed: it goes to its place by its real last contact.
            connection->FFiled = last;
            FIdleOrder.emplace(last, connection);
            continue;
        }
        // May free the session, whose idle entry is already gone. Key builds a separate string, so
        // the erase does not depend on the session's own text.
        FList.erase(Key(connection->Uid()));
    }
}

// ---- Commands ------------------------------------------------------------------------------

void TConnectionList::Connect(const TConnectOptions& options, TCommandAnswer& command) {
    // Lives outside the guarded body because the delay is decided after that body has ended.
    bool failed = false;
    command.Guarded(u"8F10AA77-EF34-4FAF-8190-81FB229A9BB4", [&] {
        TDatabaseList& databases = DatabaseList();
        const bool check = options.Check;
        const bool setCookie = options.SetCookie;
        const TString& password = options.Password;
        const TString& userName = options.User;
        if (!options.Database) return;
        const TString& databaseName = *options.Database;
        auto refuse = [&](const char16_t* message) {
            command.Output().Error(message);
            command.Output().Value(u"User", userName);
            failed = true;
        };

        // Runs the step with the database list and the named database read; false, with the error
        // written, when the database is not (or no longer) the one found first, or stopped. The
        // database is looked for first: a client that names none that is loaded learns nothing
        // about its users.
        std::shared_ptr<TDatabase> database;
        // Called twice. The first call fills database; the second compares against it, so a
        // database replaced under the same name during the password check is refused instead of
        // being paired with a user of the old one.
        const auto underLocks = [&](auto&& step) {
            if (!databases.Lock().BeginRead()) return false;
            struct TListRead {
                TLock& Lock;
                // Releases the list on every return path. The database's lock scope is declared
                // later and so ends first, the reverse of the order in which the locks were taken.
                ~TListRead() { Lock.EndRead(); }
            } listRead{databases.Lock()};
            std::shared_ptr<TDatabase> found = databases.FindDatabase(databaseName);
            if (!found || (database && found != database)) {
                command.Output().Error(u"Database not found.");
                command.Output().Value(u"Database", databaseName);
                failed = true;
                return false;
            }
            database = std::move(found);
            TLockScope databaseRead(database->Lock(), false);
            if (!databaseRead.Locked()) {
                command.Output().Error(u"Database stopped.");
                failed = true;
                return false;
            }
            step();
            // True means only that the step ran. A refusal inside the step returns from the step
            // alone and shows in failed.
            return true;
        };

        // The user stays allocated as long as its database, also when it is deleted meanwhile.
        TUser* user = nullptr;
        if (!underLocks([&] { user = database->Users().FindUser(userName); })) return;
        // The password is checked with no lock held, so logons that wait for their turn at the
        // password computations hold back no write. It is checked first, so a wrong password never
        // tells whether a user is active.
        int32_t waitSeconds = 0;
        // An unknown name arrives here as a null user. The second step dereferences user, so
        // lcRight must never be the result for a null one.
        switch (CheckClientLogon(user, password, command.ClientAddress(),
                                 TLogonBackoff::Account(database->Name(), userName), waitSeconds)) {
            case TLogonCheck::lcBackOff:
                command.Output().Error(u"Too many failed logons.");
                command.Output().Value(u"Seconds", waitSeconds);
                failed = true;
                return;
            case TLogonCheck::lcWrong:
                return refuse(u"User or password wrong.");
            case TLogonCheck::lcRight:
                break;
        }

        // The user list changes under the database's write lock; the session is made before the
        // lock is left, so a user deleted meanwhile cannot keep a session.
        underLocks([&] {
            // Deleted or renamed while its password was checked: the name no longer names it.
            if (database->Users().FindUser(userName) != user) return refuse(u"User or password wrong.");
            if (user->IsInactive()) return refuse(u"User inactive.");
            // The initial password is known to everyone; it opens a built-in user only to a client on
            // the server's own machine, until an administrator sets one.
            if (HasInitialPassword(*user) && !command.ClientIpIsLocal()) {
                command.Output().Error(u"Initial password allowed from this computer only.");
                failed = true;
                return;
            }
            if (StrStarts(u"LOCAL", StrUpper(user->Name())) && !command.ClientIpIsLocal()) {
                command.Output().Error(u"A local user can only connect from 'localhost'.");
                failed = true;
                return;
            }

            const TServerFacts server = CommandHost().ServerFacts();
            TString uid;
            // With Check set, all the tests above still apply and the same record is written, but
            // no session is made and no idle ones are swept.
            if (!check) {
                // Sweeps before the new session is filed: with 0 minutes the limit is the present
                // moment, and a later sweep could drop the session just made. This and
                // CreateConnection each take the session list's write lock in turn, inside the two
                // read locks, so code holding that lock must not wait for either of the others.
                DeleteInactive(server.AutoDisconnect);
                const TString token = NewLongToken();
                TString csrf;
                if (setCookie) {
                    // With a cookie the session is filed under token and csrf joined, as AB and CD
                    // give ABCD, so a lookup needs both parts. Without one, csrf stays empty and
                    // the token answered below is the whole key.
                    csrf = NewLongToken();
                    if (THttpServerContext* context = command.Context())
                        CommandHost().SetSessionCookie(*context, database->Name(), token, csrf);
                }
                // The session keeps the database alive, and the user with it (deleted users stay
                // allocated as long as their database).
                std::shared_ptr<TUser> sessionUser(database, user);
                CreateConnection(std::make_shared<TConnection>(command.ClientUserAgentHash(), command.ClientIpHash(),
                                                               command.ServerHost(), command.ServerPort(), database,
                                                               sessionUser, token, csrf));
                uid = token;
            }
            // The placeholder replaces the token, which keeps the key out of the answer's text.
            if (setCookie) uid = u"<In Cookie>";

            command.WriteFieldsPart();
            command.InitRecords();
            command.WriteString(userName);
            command.WriteString(uid);
            command.WriteString(user->Domain());
            command.WriteString(database->Name());
            command.WriteString(user->CheckWorksheet());
            command.WriteString(HashText(command.ClientUserAgentHash()));
            command.WriteString(HashText(command.ClientIpHash()));
            command.WriteString(command.ServerHost());
            command.WriteInteger(command.ServerPort());
            command.WriteString(server.CsrfServerHeader);
            command.WriteString(server.CsrfClientHeader);
            WriteUserFlags(command, *user);
            command.WriteInteger(1990);
            command.WriteInteger(2100);
            command.WriteInteger(500000);
            command.EndRecords(1);
        });
    });
    // Applies to every refusal that set failed, an unknown or stopped database included. A request
    // that names no database leaves failed false and is answered without delay.
    if (failed && command.Context()) command.Context()->DelayResponse(kConnectFailureDelay);
}

void TConnectionList::ShowConnection(TCommandAnswer& command) {
    if (!FLock.BeginRead()) return;
    command.Guarded(u"1ECF42E6-9707-4AA8-99EA-4B39D4856103", [&] {
        // The cast gives null both for a command without a session and for a session of another
        // type; either is answered as not connected.
        auto* connection = dynamic_cast<TConnection*>(command.Connection().get());
        if (!connection) {
            command.Output().Error(u"Not connected.");
            return;
        }
        command.WriteFieldsPart();
        command.InitRecords();
        connection->WriteRecord(command, false);
        command.EndRecords(1);
    });
    FLock.EndRead();
}

void TConnectionList::ShowConnections(const TShowConnectionsOptions& options, TCommandAnswer& command) {
    // The database list's lock comes before this list's.
    TDatabaseList& databases = DatabaseList();
    if (!databases.Lock().BeginRead()) return;
    if (!FLock.BeginRead()) {
        databases.Lock().EndRead();
        return;
    }
    command.Guarded(u"1A9B0E2F-517F-4148-9194-1E598E1D22A0", [&] {
        const TString databaseName = StrTrim(options.Database);
        TFind find;
        if (options.Find) find.SetFind(*options.Find);
        const int32_t maxRecords = options.MaxRecords;
        // Null stands for every database. The pointer is only compared, never dereferenced.
        const TCommandDatabase* filter = nullptr;
        if (!databaseName.empty()) {
            std::shared_ptr<TDatabase> named = databases.FindDatabase(databaseName);
            if (!named) {
                command.Output().Error(u"Database not found.");
                command.Output().Value(u"Database", databaseName);
                return;
            }
            filter = named.get();
        }
        const TCommandUser* caller = command.User().get();
        // A command without a user is treated like one whose user is not Sys: naming a database
        // other than its own is an error, and naming none selects its own.
        if (!(caller && caller->IsSys())) {
            if (filter && filter != command.Database().get()) {
                command.Output().Error(u"Invalid database.");
                return;
            }
            filter = command.Database().get();
        }
        // The hash has no useful order, so all sessions are sorted by key before the limit
        // applies; a limited listing thus holds the lowest matching keys. The bare pointers stay
        // valid because the read lock is held until the end.
        std::vector<std::pair<TString, const TConnection*>> sorted;
        for (const auto& [key, connection] : FList) sorted.emplace_back(key, connection.get());
        std::sort(sorted.begin(), sorted.end());
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (const auto& [key, connection] : sorted) {
            // Only written records count. With a limit of 2 and four sessions of which the first
            // is filtered out, the second and third are written and the loop stops at the fourth.
            // A limit of 0 or less means none.
            if (maxRecords > 0 && records >= maxRecords) break;
            if (filter && connection->FDatabase.get() != filter) continue;
            if (!connection->CheckFind(&find)) continue;
            connection->WriteRecord(command, true);
            ++records;
        }
        command.EndRecords(records);
    });
    FLock.EndRead();
    databases.Lock().EndRead();
}

// ---- Process object ------------------------------------------------------------------------

TConnectionList& ConnectionList() {
    // While the slot is empty, callers share one static list that is built at first need and kept,
    // sessions included. The returned reference carries no ownership.
    if (TConnectionList* list = Slot().Get()) return *list;
    static TConnectionList defaultList;
    return defaultList;
}

void SetConnectionList(std::shared_ptr<TConnectionList> list) { Slot().Set(std::move(list)); }

}  // namespace molvex
