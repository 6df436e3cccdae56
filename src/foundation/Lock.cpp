#include "foundation/Lock.h"

#include <mutex>

namespace molvex {

bool TLock::BeginRead() {
    // The flag is read before waiting: a caller that was already queued when Stop began still
    // enters once Stop has released the lock.
    if (Stopped()) return false;
    FLock.lock_shared();
    return true;
}

void TLock::EndRead() { FLock.unlock_shared(); }

bool TLock::BeginWrite() {
    if (Stopped()) return false;
    FLock.lock();
    return true;
}

void TLock::EndWrite() { FLock.unlock(); }

void TLock::Stop() {
    if (Stopped()) return;
    std::unique_lock<std::shared_mutex> exclusive(FLock);
    FStopped.store(true, std::memory_order_release);
}

void TLock::Reset() { FStopped.store(false, std::memory_order_release); }

}  // namespace molvex
