#include "security/LogonBackoff.h"

#include <algorithm>
#include <utility>

#include "foundation/ProcessObject.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using std::chrono::steady_clock;

TProcessObject<TLogonBackoff>& Slot() {
    static TProcessObject<TLogonBackoff> slot;
    return slot;
}

// An account as asked for from one client; no address holds a line break either.
TString AccountOfClient(const TString& account, const TString& client) { return account + u'\n' + client; }

}  // namespace

TLogonBackoff::TLogonBackoff(TNow now, size_t maxEntries)
    : FNow(now ? std::move(now) : TNow([] { return steady_clock::now(); })),
      FMaxEntries(std::max<size_t>(maxEntries, 1)) {}

TString TLogonBackoff::Account(TStringView databaseName, TStringView userName) {
    // A line break is in no name, so no two pairs share a key.
    return StrUpperTrim(databaseName) + u'\n' + StrUpperTrim(userName);
}

bool TLogonBackoff::Admit(const TString& client, const TString& account, int32_t& waitSeconds) const {
    waitSeconds = 0;
    const TClockTime now = FNow();
    const auto until = [](const TEntries& entries, const TString& key, TClockTime at) {
        const auto it = entries.find(key);
        return it == entries.end() ? at : std::max(at, it->second.Until);
    };
    TClockTime end;
    {
        std::lock_guard lock(FMutex);
        end = until(FAccounts, AccountOfClient(account, client), until(FClients, client, now));
    }
    if (end <= now) return true;
    // Whole seconds, rounded up: a client that waits as long as it was told is let in.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    waitSeconds = static_cast<int32_t>((left + 999) / 1000);
    return false;
}

bool TLogonBackoff::Failing(const TString& client) const {
    const TClockTime now = FNow();
    std::lock_guard lock(FMutex);
    const auto it = FClients.find(client);
    return it != FClients.end() && now - it->second.Last < kForgetAfter;
}

void TLogonBackoff::Failed(const TString& client, const TString& account) {
    const TClockTime now = FNow();
    std::lock_guard lock(FMutex);
    Fail(FClients, client, now);
    Fail(FAccounts, AccountOfClient(account, client), now);
}

void TLogonBackoff::Succeeded(const TString& client, const TString& account) {
    std::lock_guard lock(FMutex);
    FClients.erase(client);
    FAccounts.erase(AccountOfClient(account, client));
}

size_t TLogonBackoff::Size() const {
    std::lock_guard lock(FMutex);
    return FClients.size() + FAccounts.size();
}

void TLogonBackoff::Fail(TEntries& entries, const TString& key, TClockTime now) {
    auto it = entries.find(key);
    if (it != entries.end() && now - it->second.Last >= kForgetAfter) {
        entries.erase(it);
        it = entries.end();
    }
    if (it == entries.end()) {
        if (entries.size() >= FMaxEntries) Trim(entries, now);
        it = entries.emplace(key, TEntry()).first;
    }
    TEntry& entry = it->second;
    ++entry.Failures;
    // 1, 2, 4, ... seconds: the shift stays small, the cap is reached after six failures.
    const int32_t doublings = std::min(entry.Failures - 1, 5);
    entry.Until = now + std::min<steady_clock::duration>(kFirstDelay * (1 << doublings), kMaxDelay);
    entry.Last = now;
}

void TLogonBackoff::Trim(TEntries& entries, TClockTime now) {
    // Only when full, and failures come no faster than passwords are checked, so a walk is cheap.
    std::erase_if(entries, [&](const auto& entry) { return now - entry.second.Last >= kForgetAfter; });
    if (entries.size() < FMaxEntries) return;
    const auto stalest = std::min_element(entries.begin(), entries.end(),
                                          [](const auto& a, const auto& b) { return a.second.Last < b.second.Last; });
    entries.erase(stalest);
}

TLogonBackoff& LogonBackoff() {
    if (TLogonBackoff* backoff = Slot().Get()) return *backoff;
    static TLogonBackoff defaultBackoff;
    return defaultBackoff;
}

void SetLogonBackoff(std::shared_ptr<TLogonBackoff> backoff) { Slot().Set(std::move(backoff)); }

}  // namespace molvex
