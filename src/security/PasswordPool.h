#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

#include "foundation/TypeString.h"

namespace molvex {

// The password computations (PBKDF2) of the process: at most PasswordThreads of them run at once,
// each on the thread that asked for it, and the others wait their turn, so logons that fail in a
// loop cannot take every core. The waiters are grouped by client address and the clients take
// turns: a slot that comes free goes to the waiting client that holds the fewest slots, of those
// the one served longest ago, and to its earliest waiter, so a client with many logons waiting
// keeps another's waiting for one computation at most. The logons of clients that have been
// failing wait behind every other waiter, and only a few of them are under way at once (one per
// account, twice the slots in all): the others are refused before they wait, so that guesses from
// many addresses hold neither the slots nor the request threads that other clients need.
class TPasswordPool {
public:
    // The logons of failing clients that may be under way (waiting or computing) for one account.
    static constexpr int32_t kFailingPerAccount = 1;

    TPasswordPool() = default;
    TPasswordPool(const TPasswordPool&) = delete;
    TPasswordPool& operator=(const TPasswordPool&) = delete;

    // Waits for a slot for the client ("" for a computation no client asked for).
    void Acquire(const TString& client);
    void Release(const TString& client);
    // As Acquire for a logon to the account by a client that has been failing logons; false at once,
    // with no slot, when too many of those are under way.
    bool AcquireFailing(const TString& client, const TString& account);
    void ReleaseFailing(const TString& client, const TString& account);
    // The slots in use and the threads waiting for one, as they are now.
    int32_t Active() const;
    size_t Waiting() const;

private:
    // A client with slots or waiters; forgotten when it has neither.
    struct TClient {
        int32_t Active = 0;
        int32_t Waiting = 0;
        uint64_t LastServed = 0;  // the turn of its last slot; 0: none yet
    };
    struct TWaiter {
        const TString* Client;
        bool Failing = false;
        bool Granted = false;
    };

    // Waits for the waiter's turn; the lock holds FMutex.
    void Wait(std::unique_lock<std::mutex>& lock, TWaiter& waiter);
    void ReleaseLocked(const TString& client);
    // Hands the free slots to the waiters whose turn it is; the caller holds FMutex.
    void Grant();
    void Forget(const TString& client);

    mutable std::mutex FMutex;
    std::condition_variable FGranted;
    int32_t FActive = 0;
    uint64_t FTurn = 0;
    std::unordered_map<TString, TClient> FClients;
    std::list<TWaiter*> FWaiting;
    // The logons of failing clients under way, in all and by account.
    int32_t FFailing = 0;
    std::unordered_map<TString, int32_t> FFailingAccounts;
};

// The process's pool; its size is SecuritySettings().PasswordThreads(), read at each turn.
TPasswordPool& PasswordPool();

// Holds a slot of the process's pool for its scope. A thread that holds one already takes no
// second: a logon holds its slot across the whole check, and the computations inside it run on it.
class TPasswordSlot {
public:
    explicit TPasswordSlot(TString client = {});
    // The slot of a logon to the account; a client that has been failing logons waits behind the
    // others, or gets none (Refused) when too many logons of failing clients are under way.
    TPasswordSlot(TString client, TString account, bool failing);
    ~TPasswordSlot();
    TPasswordSlot(const TPasswordSlot&) = delete;
    TPasswordSlot& operator=(const TPasswordSlot&) = delete;

    bool Refused() const { return FRefused; }

private:
    TString FClient;
    TString FAccount;
    bool FFailing = false;
    bool FTaken = false;
    bool FRefused = false;
};

}  // namespace molvex
