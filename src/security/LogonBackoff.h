#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/TypeString.h"

namespace molvex {

// Failed logons back off, per client address and per account (a database's user name) asked for
// from that address: after a failure, a logon from that address within the delay is refused before
// any password is checked, so guessing costs the server nothing beyond one check per delay. The
// account's back-off is the address's own: another address that has not been failing logs on to
// the same account at once, so nobody can lock a user out by failing on purpose. The delay is one
// second after the first failure and doubles with each further one up to thirty; a logon with the
// right password ends the address's back-offs. What is kept stays bounded: an entry is forgotten a
// quarter of an hour after its last failure, and when the entries of one kind are full the stalest
// goes first.
class TLogonBackoff {
public:
    using TClockTime = std::chrono::steady_clock::time_point;
    using TNow = std::function<TClockTime()>;

    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kMaxDelay{30};
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr size_t kMaxEntries = 10000;

    // now: the time source (the steady clock when empty); maxEntries: per kind.
    explicit TLogonBackoff(TNow now = {}, size_t maxEntries = kMaxEntries);
    TLogonBackoff(const TLogonBackoff&) = delete;
    TLogonBackoff& operator=(const TLogonBackoff&) = delete;

    // The account key of a user name of a database: names compare without regard to case.
    static TString Account(TStringView databaseName, TStringView userName);

    // False, with the whole seconds still to wait, while the client, or the account from this
    // client, backs off.
    bool Admit(const TString& client, const TString& account, int32_t& waitSeconds) const;
    // Whether the client has failed a logon that is not forgotten or ended by a right one.
    bool Failing(const TString& client) const;
    void Failed(const TString& client, const TString& account);
    void Succeeded(const TString& client, const TString& account);
    // The entries kept (clients and accounts).
    size_t Size() const;

private:
    struct TEntry {
        int32_t Failures = 0;
        TClockTime Last;
        TClockTime Until;
    };
    using TEntries = std::unordered_map<TString, TEntry>;

    void Fail(TEntries& entries, const TString& key, TClockTime now);
    // Makes room for one more entry.
    void Trim(TEntries& entries, TClockTime now);

    TNow FNow;
    size_t FMaxEntries;
    mutable std::mutex FMutex;
    TEntries FClients;
    // Keyed by account and client.
    TEntries FAccounts;
};

// The process's back-off.
TLogonBackoff& LogonBackoff();
// For tests; nullptr restores the process's own.
void SetLogonBackoff(std::shared_ptr<TLogonBackoff> backoff);

}  // namespace molvex
