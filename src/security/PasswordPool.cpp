#include "security/PasswordPool.h"

#include <algorithm>
#include <utility>

#include "security/SecuritySettings.h"

namespace molvex {

namespace {

constexpr int32_t kMaxPasswordThreads = 64;

int32_t PoolSize() { return std::clamp(SecuritySettings().PasswordThreads(), 1, kMaxPasswordThreads); }

// The slots the calling thread holds: nested computations run on the outermost one.
thread_local int32_t tSlotsHeld = 0;

}  // namespace

void TPasswordPool::Acquire(const TString& client) {
    std::unique_lock lock(FMutex);
    TWaiter waiter{&client};
    FWaiting.push_back(&waiter);
    ++FClients[client].Waiting;
    Grant();
    FGranted.wait(lock, [&waiter] { return waiter.Granted; });
}

void TPasswordPool::Release(const TString& client) {
    std::lock_guard lock(FMutex);
    --FActive;
    const auto it = FClients.find(client);
    if (it != FClients.end()) {
        --it->second.Active;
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
        for (auto it = FWaiting.begin(); it != FWaiting.end(); ++it) {
            // Every waiting client has its entry.
            const TClient& client = FClients.find(*(*it)->Client)->second;
            if (!best || client.Active < best->Active ||
                (client.Active == best->Active && client.LastServed < best->LastServed)) {
                best = &client;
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

TPasswordSlot::~TPasswordSlot() {
    --tSlotsHeld;
    if (FTaken) PasswordPool().Release(FClient);
}

}  // namespace molvex
