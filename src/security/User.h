#pragma once

#include <mutex>
#include <vector>

#include "command/CommandHost.h"
#include "command/Identifier.h"
#include "security/Role.h"

namespace molvex {

class THttpCommand;

// One change of a user: local time as "YYYY-MM-DD HH:NN:SS" and what was done.
struct THistory {
    TString Date;
    TString Action;
};
using THistoryArray = std::vector<THistory>;

// A user of a database. The admin, designer and import flags are the user's own or come from its
// role; inactive, individual log and the two built-in flags are the user's alone.
class TUser : public TIdentifier, public TCommandUser {
public:
    // A logon may replace the hash under the database's read lock, while other logons and a save
    // read it, so the hash has a lock of its own.
    TString PasswordHash() const;
    void SetPasswordHash(TString hash);
    // Sets the hash only while it is still the expected one, so a logon never undoes a change made
    // meanwhile; false when it was not.
    bool ReplacePasswordHash(const TString& expected, TString hash);
    const TString& Domain() const { return FDomain; }
    void SetDomain(TString domain) { FDomain = std::move(domain); }
    // A role of the database's role list; not owned.
    TRole* Role() const { return FRole; }
    void SetRole(TRole* role) { FRole = role; }
    const TString& Worksheet() const { return FWorksheet; }
    void SetWorksheet(TString worksheet) { FWorksheet = std::move(worksheet); }
    const THistoryArray& History() const { return FHistory; }
    THistoryArray& History() { return FHistory; }
    size_t HistoryCount() const { return FHistory.size(); }

    TString UserName() const override { return Name(); }
    bool IsSys() const override { return Has(TIdentifierOption::ioSys); }
    bool IsSysTech() const override { return Has(TIdentifierOption::ioSysTech); }
    // The role is not consulted here.
    bool IsSysTechOrAdmin() const override { return IsSysTech() || Has(TIdentifierOption::ioAdmin); }
    bool IsAdmin() const override;
    bool IsDesigner() const override;
    bool IsImport() const override;
    bool IsIndividualLog() const override { return Has(TIdentifierOption::ioIndividualLog); }
    bool IsActive() const { return !IsInactive(); }
    bool IsInactive() const { return Has(TIdentifierOption::ioInactive); }
    bool IsSysAdmin() const { return IsSys() || IsAdmin(); }
    bool IsSysAdminDesigner() const { return IsSys() || IsAdmin() || IsDesigner(); }

    // The own worksheet, else the role's.
    TString CheckWorksheet() const;
    // " (Admin,Role=...)" for the history line of a creation or copy; empty without settings.
    TString HistoryInfo() const;
    void AddHistory(TStringView action);

private:
    bool Has(TIdentifierOption option) const { return Options().Contains(option); }

    mutable std::mutex FPasswordMutex;
    TString FPasswordHash;
    TString FDomain;
    TRole* FRole = nullptr;
    TString FWorksheet;
    THistoryArray FHistory;
};

using TUserArray = std::vector<TUser*>;

// The user of the database a command runs for; nullptr for an internal command or another kind of
// caller.
const TUser* CommandUser(const THttpCommand& command);

}  // namespace molvex
