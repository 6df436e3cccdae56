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
    const bool reading = HeldMode() == TLockMode::lmRead;
    {
        std::unique_lock guard(FMutex);
        if (FClosing.load(std::memory_order_relaxed) && !reading) return false;
        if (reading || (!FWriter && FWaitingWriters == 0)) {
            ++FReaders;
        } else {
            // Queued behind the writer that holds the lock or waits for it; the writer that leaves
            // next lets this whole batch in before any other writer.
            const uint64_t batch = FReadBatch;
            ++FWaitingReaders;
            FReadable.wait(guard, [&] { return FReadBatch != batch || FClosing.load(std::memory_order_relaxed); });
            if (FReadBatch == batch) {
                --FWaitingReaders;
                return false;
            }
        }
    }
    Held(this, TLockMode::lmRead);
    return true;
}

void TLock::EndRead() {
    Released(this);
    std::lock_guard guard(FMutex);
    if (--FReaders == 0) {
        if (FWaitingWriters > 0) FWritable.notify_all();
        NotifyIdle();
    }
}

bool TLock::BeginWrite() {
    {
        std::unique_lock guard(FMutex);
        if (FClosing.load(std::memory_order_relaxed)) return false;
        ++FWaitingWriters;
        FWritable.wait(guard, [&] { return FClosing.load(std::memory_order_relaxed) || (!FWriter && FReaders == 0); });
        --FWaitingWriters;
        if (FClosing.load(std::memory_order_relaxed)) return false;
        FWriter = true;
    }
    Held(this, TLockMode::lmWrite);
    return true;
}

void TLock::EndWrite() {
    Released(this);
    std::lock_guard guard(FMutex);
    FWriter = false;
    if (FWaitingReaders > 0 && !FClosing.load(std::memory_order_relaxed)) {
        // The readers that queued while this writer held the lock go before the next writer.
        FReaders += FWaitingReaders;
        FWaitingReaders = 0;
        ++FReadBatch;
        FReadable.notify_all();
        return;
    }
    if (FWaitingWriters > 0) FWritable.notify_all();
    NotifyIdle();
}

void TLock::NotifyIdle() {
    if (FClosing.load(std::memory_order_relaxed) && FReaders == 0 && !FWriter) FIdle.notify_all();
}

bool TLock::Drain(bool requestStop) {
    std::unique_lock guard(FMutex);
    if (requestStop) FStopRequested.store(true, std::memory_order_release);
    const bool first = !FClosing.load(std::memory_order_relaxed);
    if (!first && !requestStop) return false;
    FClosing.store(true, std::memory_order_release);
    // Those queued give up.
    FReadable.notify_all();
    FWritable.notify_all();
    FIdle.wait(guard, [&] { return FReaders == 0 && !FWriter; });
    FStopped.store(true, std::memory_order_release);
    return first;
}

void TLock::Stop() {
    if (Stopped()) return;
    Drain(true);
}

bool TLock::Close() { return Drain(false); }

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
    std::lock_guard guard(FMutex);
    FClosing.store(false, std::memory_order_release);
    FStopped.store(false, std::memory_order_release);
    FStopRequested.store(false, std::memory_order_release);
}

}  // namespace molvex
