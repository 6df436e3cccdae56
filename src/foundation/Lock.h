#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace molvex {

// The one lock type of the server: many readers or one writer, plus a stop flag. Once stopped it
// turns every new entry away at once instead of letting the caller queue, so a stopping database
// or server lets running requests finish while new ones give up.
//
// Every BeginRead/BeginWrite that answered true is paired with EndRead/EndWrite on the same thread;
// a false answer holds nothing. Not re-entrant, and a reader cannot move up to writer.
//
// Writers are preferred: once a writer waits, readers that arrive after it wait behind it, so a
// steady stream of overlapping reads cannot hold a write back for ever. A thread that already
// reads may read again past a waiting writer, since the writer waits for that very thread.
//
// Each thread keeps a record of the locks it holds and in which mode, so a command run inside
// another command's run can pass through its caller's lock (TLockScope) in the same or a weaker
// mode, and is refused when it needs to write under a lock held only for reading. The record is
// the thread's own: the workers of the parallel loop (oneTBB) do not inherit it, and they take no
// database lock at all; the thread that started the loop holds what the work needs.
enum class TLockMode { lmNone, lmRead, lmWrite };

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
    // Set as soon as Stop begins, while it still waits for the holders: a long operation under the
    // lock polls it and ends early, so a stop does not wait for it to run its course.
    bool StopRequested() const { return FStopRequested.load(std::memory_order_acquire); }
    const std::atomic<bool>& StopRequestedFlag() const { return FStopRequested; }
    // Whether the calling thread holds this lock (for reading or writing): a command run inside
    // another command's run passes through the lock its caller already holds.
    bool HeldByThisThread() const;
    // The strongest mode in which the calling thread holds this lock.
    TLockMode HeldMode() const;

private:
    void TakeExclusive();
    void ReleaseExclusive();

    // Atomic because BeginRead/BeginWrite read it without holding the lock.
    std::atomic<bool> FStopped{false};
    std::atomic<bool> FStopRequested{false};
    std::mutex FMutex;
    std::condition_variable FReadable;
    std::condition_variable FWritable;
    // Guarded by FMutex.
    int32_t FReaders = 0;
    int32_t FWaitingWriters = 0;
    bool FWriter = false;
};

// Holds a lock for reading or writing for one scope. With passThrough the lock is not taken: the
// calling thread holds it already (or holds another lock that keeps what it guards in place).
class TLockScope {
public:
    TLockScope(TLock& lock, bool write, bool passThrough);
    // Passes through when the calling thread holds this lock already in the mode asked or a
    // stronger one; asking to write under a lock the thread holds only for reading is refused.
    TLockScope(TLock& lock, bool write);
    ~TLockScope();
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

    // False when the lock was stopped or the write was refused: the scope holds nothing then.
    bool Locked() const { return FLocked; }
    // The scope asked to write while the calling thread holds the lock only for reading.
    bool Refused() const { return FRefused; }

private:
    TLock& FLock;
    bool FWrite;
    bool FRefused = false;
    bool FTaken;
    bool FLocked;
};

// The error of a write asked for under a lock the thread holds only for reading.
inline constexpr char16_t kWriteUnderReadLock[] = u"Database is locked for reading.";

}  // namespace molvex
