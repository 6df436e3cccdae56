#include "foundation/Lock.h"

#include <algorithm>
#include <vector>

namespace molvex {

namespace {

struct THeld {
    const TLock* Lock;
    TLockMode Mode;
};

// The locks the thread holds with their modes, most recent last; a thread holds only a few at a
// time.
thread_local std::vector<THeld> tHeld;

void Held(const TLock* lock, TLockMode mode) { tHeld.push_back({lock, mode}); }

void Released(const TLock* lock) {
    auto it = std::find_if(tHeld.rbegin(), tHeld.rend(), [lock](const THeld& held) { return held.Lock == lock; });
    if (it != tHeld.rend()) tHeld.erase(std::next(it).base());
}

}  // namespace

TLockMode TLock::HeldMode() const {
    TLockMode mode = TLockMode::lmNone;
    for (const THeld& held : tHeld)
        if (held.Lock == this && held.Mode > mode) mode = held.Mode;
    return mode;
}

bool TLock::HeldByThisThread() const { return HeldMode() != TLockMode::lmNone; }

bool TLock::BeginRead() {
    // The flag is read before waiting: a caller that was already queued when Stop began still
    // enters once Stop has released the lock.
    if (Stopped()) return false;
    const bool reading = HeldMode() == TLockMode::lmRead;
    {
        std::unique_lock guard(FMutex);
        FReadable.wait(guard, [&] { return !FWriter && (FWaitingWriters == 0 || reading); });
        ++FReaders;
    }
    Held(this, TLockMode::lmRead);
    return true;
}

void TLock::EndRead() {
    Released(this);
    std::lock_guard guard(FMutex);
    if (--FReaders == 0 && FWaitingWriters > 0) FWritable.notify_one();
}

void TLock::TakeExclusive() {
    std::unique_lock guard(FMutex);
    ++FWaitingWriters;
    FWritable.wait(guard, [&] { return !FWriter && FReaders == 0; });
    --FWaitingWriters;
    FWriter = true;
}

void TLock::ReleaseExclusive() {
    std::lock_guard guard(FMutex);
    FWriter = false;
    if (FWaitingWriters > 0)
        FWritable.notify_one();
    else
        FReadable.notify_all();
}

bool TLock::BeginWrite() {
    if (Stopped()) return false;
    TakeExclusive();
    Held(this, TLockMode::lmWrite);
    return true;
}

void TLock::EndWrite() {
    Released(this);
    ReleaseExclusive();
}

void TLock::Stop() {
    if (Stopped()) return;
    FStopRequested.store(true, std::memory_order_release);
    TakeExclusive();
    FStopped.store(true, std::memory_order_release);
    ReleaseExclusive();
}

TLockScope::TLockScope(TLock& lock, bool write) : FLock(lock), FWrite(write), FTaken(false), FLocked(false) {
    const TLockMode held = lock.HeldMode();
    if (held == TLockMode::lmWrite || (held == TLockMode::lmRead && !write)) {
        FLocked = true;
        return;
    }
    // Taking the lock for writing on top of this thread's own read would wait for that read forever.
    if (held == TLockMode::lmRead) {
        FRefused = true;
        return;
    }
    FTaken = write ? lock.BeginWrite() : lock.BeginRead();
    FLocked = FTaken;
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

void TLock::Reset() {
    FStopped.store(false, std::memory_order_release);
    FStopRequested.store(false, std::memory_order_release);
}

}  // namespace molvex
