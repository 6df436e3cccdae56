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
// keeps another's waiting for one computation at most.
class TPasswordPool {
public:
    TPasswordPool() = default;
    TPasswordPool(const TPasswordPool&) = delete;
    TPasswordPool& operator=(const TPasswordPool&) = delete;

    // Waits for a slot for the client ("" for a computation no client asked for).
    void Acquire(const TString& client);
    void Release(const TString& client);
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
        bool Granted = false;
    };

    // Hands the free slots to the waiters whose turn it is; the caller holds FMutex.
    void Grant();
    void Forget(const TString& client);

    mutable std::mutex FMutex;
    std::condition_variable FGranted;
    int32_t FActive = 0;
    uint64_t FTurn = 0;
    std::unordered_map<TString, TClient> FClients;
    std::list<TWaiter*> FWaiting;
};

// The process's pool; its size is SecuritySettings().PasswordThreads(), read at each turn.
TPasswordPool& PasswordPool();

// Holds a slot of the process's pool for its scope. A thread that holds one already takes no
// second: a logon holds its slot across the whole check, and the computations inside it run on it.
class TPasswordSlot {
public:
    explicit TPasswordSlot(TString client = {});
    ~TPasswordSlot();
    TPasswordSlot(const TPasswordSlot&) = delete;
    TPasswordSlot& operator=(const TPasswordSlot&) = delete;

private:
    TString FClient;
    bool FTaken = false;
};

}  // namespace molvex
