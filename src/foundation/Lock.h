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
// Phase-fair: neither side can starve the other. A reader that arrives while a writer holds the
// lock or waits for it queues; when that writer leaves, every queued reader enters together,
// before the next writer. A waiting writer so holds back only the readers that arrive after it,
// and a steady stream of writers lets the readers in between every two of them. A thread that
// already reads may read again past a waiting writer, since the writer waits for that very thread.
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

    // Turns new entries away at once (those already queued give up too), asks the holders to end
    // early (StopRequested) and waits until every one has left. Waits as well when a stop or close
    // is already under way, and returns at once when the lock is stopped. Must not be called by a
    // thread that holds this lock.
    void Stop();
    // As Stop, but the holders run their course: nothing asks them to end early. False, at once,
    // when the lock is already closing or stopped, so of two closes only one goes on.
    bool Close();
    // Opens the lock again; takes no lock.
    void Reset();

    // Every holder has left a stop or close: the lock is idle and refuses every entry.
    bool Stopped() const { return FStopped.load(std::memory_order_acquire); }
    // A stop or close has begun (or ended): new entries are turned away. A thread that already
    // reads may still read again, so a command run inside a running one is not cut off.
    bool Closing() const { return FClosing.load(std::memory_order_acquire); }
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
    // Turns entries away and waits for the holders; false when another stop or close began first.
    bool Drain(bool requestStop);
    // Called with FMutex held, once the lock has no holder.
    void NotifyIdle();

    // Atomic so that the accessors read them without the mutex; written under it.
    std::atomic<bool> FClosing{false};
    std::atomic<bool> FStopped{false};
    std::atomic<bool> FStopRequested{false};
    std::mutex FMutex;
    std::condition_variable FReadable;
    std::condition_variable FWritable;
    std::condition_variable FIdle;
    // Guarded by FMutex. FReadBatch counts the batches of queued readers let in: a queued reader
    // waits for the count to move past the value it saw, and is counted in FReaders by whoever
    // moved it.
    int32_t FReaders = 0;
    int32_t FWaitingReaders = 0;
    int32_t FWaitingWriters = 0;
    uint64_t FReadBatch = 0;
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
