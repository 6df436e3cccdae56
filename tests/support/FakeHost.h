/*
 * Provides a user, a database and a command host that live in memory and are steered through
 * public fields. A test usually builds a TFakeHost, puts sessions from MakeSession into its map
 * under a Uid, and installs it with THostScope, after which code that asks for the command host
 * gets this one. Sessions share ownership of their database and user, so these live as long as a
 * session that refers to them.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>

#include "command/CommandHost.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"

namespace molvex::test {

// One flag is enough for a role, because the methods derive the rest: Sys implies every other
// role, and Admin implies designer and import. SysTech does not make an administrator, though both
// pass IsSysTechOrAdmin. With no flag set the user has no rights, in spite of the default name.
class TFakeUser : public TCommandUser {
public:
    TString Name = u"Admin";
    bool Sys = false, SysTech = false, Admin = false, Designer = false, Import = false, IndividualLog = false;

    TString UserName() const override { return Name; }
    bool IsSys() const override { return Sys; }
    bool IsSysTech() const override { return Sys || SysTech; }
    bool IsSysTechOrAdmin() const override { return IsSysTech() || Admin; }
    bool IsAdmin() const override { return Sys || Admin; }
    bool IsDesigner() const override { return IsAdmin() || Designer; }
    bool IsImport() const override { return IsAdmin() || Import; }
    bool IsIndividualLog() const override { return IndividualLog; }
};

class TFakeDatabase : public TCommandDatabase {
public:
    TString Name = u"Demo";
    TLock Lock;
    std::vector<std::pair<TString, TString>> Variables;

    TString Directory;
    TString DatabaseName() const override { return Name; }
    TString DatabaseDirectory() const override { return Directory; }
    // Hands out the database's own lock, so the object has to outlive whoever holds it.
    TLock& CommandLock() override { return Lock; }
    std::vector<std::pair<TString, TString>> VariableValues() const override { return Variables; }
};

// Sessions by Uid, with the settings the session check reads.
class TFakeHost : public TCommandHost {
public:
    bool Stopped = false;
    bool DynamicAgent = false;
    bool DynamicIp = false;
    TServerFacts Facts;
    std::map<TString, std::shared_ptr<TCommandSession>> Sessions;
    // Records each Uid passed to DeleteConnection in call order, including unknown ones.
    // DeleteDatabaseConnections adds nothing here.
    TStringList Deleted;

    bool ServerStopped() const override { return Stopped; }
    bool DynamicUserAgent() const override { return DynamicAgent; }
    bool DynamicClientIp() const override { return DynamicIp; }
    TServerFacts ServerFacts() const override { return Facts; }
    // An unknown Uid gives a null pointer. The shared pointer keeps a session usable for its
    // holder after it is removed from the map.
    std::shared_ptr<TCommandSession> FindHashConnection(const TString& uid) override {
        auto it = Sessions.find(uid);
        return it == Sessions.end() ? nullptr : it->second;
    }
    bool HasConnection(const TString& uid) override { return Sessions.count(uid) > 0; }
    void DeleteConnection(const TString& uid) override {
        // Recorded before the erase, because uid could refer to the key inside the map and would
        // dangle afterwards.
        Deleted.push_back(uid);
        Sessions.erase(uid);
    }
    void DeleteDatabaseConnections(const TCommandDatabase* database) override {
        // Databases are compared by address, not by name, so two fakes both called Demo stay
        // apart.
        std::erase_if(Sessions, [&](const auto& session) { return session.second->FDatabase.get() == database; });
    }
    int32_t CountDatabaseConnections(const TCommandDatabase* database) override {
        return static_cast<int32_t>(std::count_if(Sessions.begin(), Sessions.end(), [&](const auto& session) {
            return session.second->FDatabase.get() == database;
        }));
    }
};

// A host whose queries take this many threads whatever the machine has.
inline std::shared_ptr<TFakeHost> QueryThreadsHost(int32_t threads) {
    // The host is only built here. The caller still has to install it, for instance with
    // THostScope.
    auto host = std::make_shared<TFakeHost>();
    host->Facts.DataServiceMaxThreadsPerQuery = threads;
    return host;
}

// A session made for the client of a context, as a connect through it would make it.
inline std::shared_ptr<TCommandSession> MakeSession(const TFakeContext& context, std::string_view userAgent,
                                                    std::shared_ptr<TCommandDatabase> database,
                                                    std::shared_ptr<TCommandUser> user) {
    auto session = std::make_shared<TCommandSession>();
    // The agent is a parameter and is not read from the context's headers, so a test can make a
    // session whose client differs from the request. Both hashes are cut to 32 bits to fit the
    // fields.
    session->FClientUserAgentHash = static_cast<uint32_t>(StrHash(Utf8ToStr(userAgent)));
    session->FClientIpHash = static_cast<uint32_t>(StrHash(context.Address));
    // Host and port are copied as they are now. A later change to the context does not reach the
    // session.
    session->FServerHost = context.Host;
    session->FServerPort = context.Port;
    session->FDatabase = std::move(database);
    session->FUser = std::move(user);
    return session;
}

// Installs a host for one scope.
class THostScope {
public:
    explicit THostScope(std::shared_ptr<TCommandHost> host) { SetCommandHost(std::move(host)); }
    // Leaves no host installed and does not bring back an earlier one, so an inner scope that ends
    // also takes away the host of an outer one.
    ~THostScope() { SetCommandHost(nullptr); }
};

}  // namespace molvex::test
