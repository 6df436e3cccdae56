#include "foundation/Lock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace molvex {

namespace {

// The locks the thread holds, most recent last; a thread holds only a few at a time.
thread_local std::vector<const TLock*> tHeld;

void Held(const TLock* lock) { tHeld.push_back(lock); }

void Released(const TLock* lock) {
    auto it = std::find(tHeld.rbegin(), tHeld.rend(), lock);
    if (it != tHeld.rend()) tHeld.erase(std::next(it).base());
}

}  // namespace

bool TLock::HeldByThisThread() const { return std::find(tHeld.begin(), tHeld.end(), this) != tHeld.end(); }

bool TLock::BeginRead() {
    // The flag is read before waiting: a caller that was already queued when Stop began still
    // enters once Stop has released the lock.
    if (Stopped()) return false;
    FLock.lock_shared();
    Held(this);
    return true;
}

void TLock::EndRead() {
    Released(this);
    FLock.unlock_shared();
}

bool TLock::BeginWrite() {
    if (Stopped()) return false;
    FLock.lock();
    Held(this);
    return true;
}

void TLock::EndWrite() {
    Released(this);
    FLock.unlock();
}

void TLock::Stop() {
    if (Stopped()) return;
    std::unique_lock<std::shared_mutex> exclusive(FLock);
    FStopped.store(true, std::memory_order_release);
}

TLockScope::TLockScope(TLock& lock, bool write, bool passThrough)
    : FLock(lock),
      FWrite(write),
      FTaken(!passThrough && (write ? lock.BeginWrite() : lock.BeginRead())),
      FLocked(passThrough || FTaken) {}

TLockScope::~TLockScope() {
    if (!FTaken) return;
    if (FWrite)
        FLock.EndWrite();
    else
        FLock.EndRead();
}

void TLock::Reset() { FStopped.store(false, std::memory_order_release); }

}  // namespace molvex
