/*
 * Limits how many password computations run at once and shares the slots fairly among clients. A
 * TPasswordSlot takes a slot in its constructor and gives it back in its destructor; in between,
 * the thread may block in Wait until Grant picks its waiter. Grant runs whenever a waiter arrives
 * or a slot comes free, and all counts change under FMutex. Requests marked failing are served
 * after the others and can be refused outright instead of queued.
 */
#include "security/PasswordPool.h"

#include <algorithm>
#include <utility>

#include "security/SecuritySettings.h"

namespace molvex {

namespace {

constexpr int32_t kMaxPasswordThreads = 64;

// Read anew on each call, so a changed setting counts from the next Grant. The lower bound keeps
// waiters moving: 0 gives 1, and 200 gives 64.
int32_t PoolSize() { return std::clamp(SecuritySettings().PasswordThreads(), 1, kMaxPasswordThreads); }

// The slots the calling thread holds: nested computations run on the outermost one.
thread_local int32_t tSlotsHeld = 0;

}  // namespace

void TPasswordPool::Acquire(const TString& client) {
    std::unique_lock lock(FMutex);
    TWaiter waiter{&client};
    Wait(lock, waiter);
}

bool TPasswordPool::AcquireFailing(const TString& client, const TString& account) {
    std::unique_lock lock(FMutex);
    // Twice the slots: the pool never idles for want of them, and no more hold request threads.
    if (FFailing >= 2 * PoolSize()) return false;
    const auto entry = FFailingAccounts.try_emplace(account, 0).first;
    if (entry->second >= kFailingPerAccount) return false;
    // Both counts cover the wait as well as the computation, and only ReleaseFailing takes them
    // back. With 4 slots, a ninth failing request is refused while eight wait or run.
    ++entry->second;
    ++FFailing;
    TWaiter waiter{&client, true};
    Wait(lock, waiter);
    return true;
}

void TPasswordPool::Wait(std::unique_lock<std::mutex>& lock, TWaiter& waiter) {
    FWaiting.push_back(&waiter);
    // Counted before Grant, which looks up the entry of every waiter. Grant may pick this very
    // waiter, and then the wait below returns at once.
    ++FClients[*waiter.Client].Waiting;
    Grant();
    FGranted.wait(lock, [&waiter] { return waiter.Granted; });
}

void TPasswordPool::Release(const TString& client) {
    std::lock_guard lock(FMutex);
    ReleaseLocked(client);
}

void TPasswordPool::ReleaseFailing(const TString& client, const TString& account) {
    std::lock_guard lock(FMutex);
    --FFailing;
    const auto entry = FFailingAccounts.find(account);
    if (entry != FFailingAccounts.end() && --entry->second <= 0) FFailingAccounts.erase(entry);
    ReleaseLocked(client);
}

void TPasswordPool::ReleaseLocked(const TString& client) {
    --FActive;
    const auto it = FClients.find(client);
    if (it != FClients.end()) {
        --it->second.Active;
        // Drops the entry only when the client neither runs nor waits, so Grant still finds those
        // of all waiters.
        Forget(client);
    }
    Grant();
}

int32_t TPasswordPool::Active() const {
    std::lock_guard lock(FMutex);
    return FActive;
}

size_t TPasswordPool::Waiting() const {
    std::lock_guard lock(FMutex);
    return FWaiting.size();
}

void TPasswordPool::Forget(const TString& client) {
    const auto it = FClients.find(client);
    if (it != FClients.end() && it->second.Active <= 0 && it->second.Waiting <= 0) FClients.erase(it);
}

void TPasswordPool::Grant() {
    bool granted = false;
    const int32_t size = PoolSize();
    while (FActive < size && !FWaiting.empty()) {
        // The waiters are few (request threads), so a walk over them costs nothing beside a hash.
        auto next = FWaiting.end();
        const TClient* best = nullptr;
        bool bestFailing = false;
        for (auto it = FWaiting.begin(); it != FWaiting.end(); ++it) {
            // Every waiting client has its entry.
            const TClient& client = FClients.find(*(*it)->Client)->second;
            const bool failing = (*it)->Failing;
            // Non-failing first, then the client with the fewest active slots, then the one served
            // longest ago. With A holding 2 slots and B none, B goes next even if A queued
            // earlier. Full ties keep the earlier waiter.
            if (!best || (bestFailing && !failing) ||
                (failing == bestFailing && (client.Active < best->Active ||
                                            (client.Active == best->Active && client.LastServed < best->LastServed)))) {
                best = &client;
                bestFailing = failing;
                next = it;
            }
        }
        TWaiter& waiter = **next;
        FWaiting.erase(next);
        TClient& client = FClients.find(*waiter.Client)->second;
        --client.Waiting;
        ++client.Active;
        client.LastServed = ++FTurn;
        ++FActive;
        waiter.Granted = true;
        granted = true;
    }
    // All waiters share one condition, so each wakes and checks its own Granted.
    if (granted) FGranted.notify_all();
}

TPasswordPool& PasswordPool() {
    static TPasswordPool pool;
    return pool;
}

TPasswordSlot::TPasswordSlot(TString client) : FClient(std::move(client)) {
    if (tSlotsHeld++ > 0) return;
    PasswordPool().Acquire(FClient);
    FTaken = true;
}

TPasswordSlot::TPasswordSlot(TString client, TString account, bool failing)
    : FClient(std::move(client)), FAccount(std::move(account)), FFailing(failing) {
    if (tSlotsHeld++ > 0) return;
    if (!FFailing) {
        PasswordPool().Acquire(FClient);
    } else if (!PasswordPool().AcquireFailing(FClient, FAccount)) {
        FRefused = true;
        return;
    }
    FTaken = true;
}

TPasswordSlot::~TPasswordSlot() {
    // Undoes the constructor's increment, which happens for nested and refused slots too.
    --tSlotsHeld;
    if (!FTaken) return;
    if (FFailing)
        PasswordPool().ReleaseFailing(FClient, FAccount);
    else
        PasswordPool().Release(FClient);
}

}  // namespace molvex
