#pragma once

#include <atomic>
#include <shared_mutex>

namespace molvex {

// The one lock type of the server: many readers or one writer, plus a stop flag. Once stopped it
// turns every new entry away at once instead of letting the caller queue, so a stopping database
// or server lets running requests finish while new ones give up.
//
// Every BeginRead/BeginWrite that answered true is paired with EndRead/EndWrite on the same thread;
// a false answer holds nothing. Not re-entrant, and a reader cannot move up to writer.
class TLock {
public:
    TLock() = default;
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    // False at once when stopped; otherwise waits for the shared lock and takes it.
    bool BeginRead();
    void EndRead();
    // False at once when stopped; otherwise waits for the exclusive lock and takes it.
    bool BeginWrite();
    void EndWrite();

    // Waits until every current holder has left, then turns new entries away. Nothing when
    // already stopped. Must not be called by a thread that holds this lock.
    void Stop();
    // Opens the lock again; takes no lock.
    void Reset();

    bool Stopped() const { return FStopped.load(std::memory_order_acquire); }
    // Whether the calling thread holds this lock (for reading or writing): a command run inside
    // another command's run passes through the lock its caller already holds.
    bool HeldByThisThread() const;

private:
    // Atomic because BeginRead/BeginWrite read it without holding the lock.
    std::atomic<bool> FStopped{false};
    std::shared_mutex FLock;
};

// Holds a lock for reading or writing for one scope. With passThrough the lock is not taken: the
// calling thread holds it already (or holds another lock that keeps what it guards in place).
class TLockScope {
public:
    TLockScope(TLock& lock, bool write, bool passThrough);
    // Passes through when the calling thread holds this lock already.
    TLockScope(TLock& lock, bool write) : TLockScope(lock, write, lock.HeldByThisThread()) {}
    ~TLockScope();
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

    // False when the lock was stopped: the scope holds nothing then.
    bool Locked() const { return FLocked; }

private:
    TLock& FLock;
    bool FWrite;
    bool FTaken;
    bool FLocked;
};

}  // namespace molvex
