#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Lock.h"
#include "support/FakeHost.h"
#include "support/InternalCommand.h"

namespace molvex {
namespace {

TEST(LockTest, OpenLockAdmitsReadersTogetherAndOneWriter) {
    TLock lock;
    EXPECT_FALSE(lock.Stopped());
    ASSERT_TRUE(lock.BeginRead());
    ASSERT_TRUE(lock.BeginRead());
    lock.EndRead();
    lock.EndRead();
    ASSERT_TRUE(lock.BeginWrite());
    lock.EndWrite();
}

TEST(LockTest, StoppedLockRefusesAtOnceAndResetReopens) {
    TLock lock;
    lock.Stop();
    EXPECT_TRUE(lock.Stopped());
    EXPECT_FALSE(lock.BeginRead());
    EXPECT_FALSE(lock.BeginWrite());

    // A second stop finds the flag set and leaves at once.
    lock.Stop();
    EXPECT_TRUE(lock.Stopped());

    lock.Reset();
    EXPECT_FALSE(lock.Stopped());
    ASSERT_TRUE(lock.BeginRead());
    lock.EndRead();
    ASSERT_TRUE(lock.BeginWrite());
    lock.EndWrite();
}

// A reader thread that holds the lock until told to leave; it counts itself out just before
// EndRead, so whoever sees Stop return must also see both readers counted out.
class THeldReader {
public:
    THeldReader(TLock& lock, std::atomic<int>& left) {
        FThread = std::thread([this, &lock, &left, release = FRelease.get_future()]() mutable {
            const bool entered = lock.BeginRead();
            FEntered.set_value(entered);
            if (!entered) return;
            release.wait();
            left.fetch_add(1);
            lock.EndRead();
        });
    }
    ~THeldReader() {
        if (FThread.joinable()) {
            Release();
            FThread.join();
        }
    }
    bool WaitEntered() { return FEntered.get_future().get(); }
    void Release() {
        if (!FReleased) FRelease.set_value();
        FReleased = true;
    }
    void Join() { FThread.join(); }

private:
    std::promise<bool> FEntered;
    std::promise<void> FRelease;
    bool FReleased = false;
    std::thread FThread;
};

TEST(LockTest, StopWaitsForBothReadersThenRefuses) {
    TLock lock;
    std::atomic<int> left{0};
    THeldReader first(lock, left);
    THeldReader second(lock, left);
    ASSERT_TRUE(first.WaitEntered());
    ASSERT_TRUE(second.WaitEntered());

    std::atomic<bool> stopReturned{false};
    int leftWhenStopReturned = -1;
    std::thread stopper([&] {
        lock.Stop();
        leftWhenStopReturned = left.load();
        stopReturned = true;
    });

    // Gives Stop the chance to run ahead; a Stop that did not wait would have returned by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopReturned.load());
    EXPECT_FALSE(lock.Stopped());

    first.Release();
    first.Join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stopReturned.load());
    EXPECT_FALSE(lock.Stopped());

    second.Release();
    second.Join();
    stopper.join();
    EXPECT_EQ(leftWhenStopReturned, 2);
    EXPECT_TRUE(lock.Stopped());
    EXPECT_FALSE(lock.BeginWrite());
    EXPECT_FALSE(lock.BeginRead());
}

TEST(LockTest, StopWaitsForWriter) {
    TLock lock;
    ASSERT_TRUE(lock.BeginWrite());
    std::atomic<bool> writerLeft{false};
    bool leftWhenStopReturned = false;
    std::thread stopper([&] {
        lock.Stop();
        leftWhenStopReturned = writerLeft.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(lock.Stopped());
    writerLeft = true;
    lock.EndWrite();
    stopper.join();
    EXPECT_TRUE(leftWhenStopReturned);
    EXPECT_TRUE(lock.Stopped());
}

// Four readers whose holds overlap keep the lock read without a gap; a writer that arrives among
// them must still get in after about one hold, not when the readers happen to pause.
TEST(LockTest, WriterIsNotStarvedByOverlappingReaders) {
    TLock lock;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * i));
            while (!done.load()) {
                if (!lock.BeginRead()) return;
                reads.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                lock.EndRead();
            }
        });
    while (reads.load() < 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const auto asked = std::chrono::steady_clock::now();
    std::future<bool> writer = std::async(std::launch::async, [&] {
        const bool entered = lock.BeginWrite();
        if (entered) lock.EndWrite();
        return entered;
    });
    // The readers loop for at most ten seconds: long enough that a starved writer shows.
    const bool inTime = writer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - asked;
    done = true;
    for (std::thread& reader : readers) reader.join();
    ASSERT_TRUE(inTime);
    EXPECT_TRUE(writer.get());
    EXPECT_LT(waited, std::chrono::seconds(2));
}

// A thread that reads may read again while a writer waits: the writer waits for that thread, so
// holding the second read back would wait for ever.
TEST(LockTest, NestedReadPassesAWaitingWriter) {
    TLock lock;
    ASSERT_TRUE(lock.BeginRead());
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        ASSERT_TRUE(lock.BeginWrite());
        wrote = true;
        lock.EndWrite();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(lock.BeginRead());
    EXPECT_FALSE(wrote.load());
    lock.EndRead();
    lock.EndRead();
    writer.join();
    EXPECT_TRUE(wrote.load());
}

// A holder sees a stop asked for while it still holds the lock, so a long operation can end early.
TEST(LockTest, HolderSeesAStopRequestedBeforeTheLockStops) {
    TLock lock;
    ASSERT_TRUE(lock.BeginWrite());
    EXPECT_FALSE(lock.StopRequested());
    std::thread stopper([&] { lock.Stop(); });
    while (!lock.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(lock.Stopped());
    lock.EndWrite();
    stopper.join();
    EXPECT_TRUE(lock.Stopped());
    lock.Reset();
    EXPECT_FALSE(lock.StopRequested());
}

// Two writers that take the lock again as soon as they leave it always have one of them waiting;
// a reader must still get in between two of their holds, not when they happen to pause.
TEST(LockTest, ReaderIsNotStarvedByLoopingWriters) {
    TLock lock;
    std::atomic<bool> done{false};
    std::atomic<int> writes{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
        writers.emplace_back([&] {
            while (!done.load()) {
                if (!lock.BeginWrite()) return;
                writes.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                lock.EndWrite();
            }
        });
    while (writes.load() < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const auto asked = std::chrono::steady_clock::now();
    std::future<bool> reader = std::async(std::launch::async, [&] {
        const bool entered = lock.BeginRead();
        if (entered) lock.EndRead();
        return entered;
    });
    const bool inTime = reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - asked;
    done = true;
    for (std::thread& writer : writers) writer.join();
    ASSERT_TRUE(inTime);
    EXPECT_TRUE(reader.get());
    EXPECT_LT(waited, std::chrono::seconds(2));
}

// A reader that queued while a writer held the lock enters when that writer leaves, before a
// writer that queued earlier; a reader that comes while that second writer waits, after it.
TEST(LockTest, QueuedReadersGoBeforeTheNextWriter) {
    TLock lock;
    std::mutex orderMutex;
    std::vector<std::string> order;
    const auto entered = [&](const char* who) {
        std::lock_guard guard(orderMutex);
        order.emplace_back(who);
    };
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };

    ASSERT_TRUE(lock.BeginWrite());
    std::thread writer([&] {
        ASSERT_TRUE(lock.BeginWrite());
        entered("writer");
        pause();
        lock.EndWrite();
    });
    pause();
    std::thread reader([&] {
        ASSERT_TRUE(lock.BeginRead());
        entered("reader");
        pause();
        lock.EndRead();
    });
    pause();
    lock.EndWrite();
    // The first reader holds the lock now and the writer waits for it: a reader that arrives
    // now waits for that writer.
    pause();
    std::thread late([&] {
        ASSERT_TRUE(lock.BeginRead());
        entered("late reader");
        lock.EndRead();
    });
    writer.join();
    reader.join();
    late.join();
    EXPECT_EQ(order, (std::vector<std::string>{"reader", "writer", "late reader"}));
}

// A close lets the holder run its course, turns new entries away meanwhile, and sends the
// queued ones home; a stop asked for during it makes the holder end early.
TEST(LockTest, CloseWaitsForTheHolderWithoutAskingItToStop) {
    TLock lock;
    ASSERT_TRUE(lock.BeginWrite());
    std::future<bool> queued = std::async(std::launch::async, [&] { return lock.BeginRead(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::atomic<bool> closed{false};
    std::future<bool> closer = std::async(std::launch::async, [&] {
        const bool first = lock.Close();
        closed = true;
        return first;
    });
    while (!lock.Closing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(queued.get());
    EXPECT_FALSE(lock.StopRequested());
    EXPECT_FALSE(lock.Stopped());
    EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.BeginRead(); }).get());
    EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.BeginWrite(); }).get());
    // Only one of two closes goes on.
    EXPECT_FALSE(lock.Close());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(closed.load());

    std::thread stopper([&] { lock.Stop(); });
    while (!lock.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.EndWrite();
    stopper.join();
    EXPECT_TRUE(closer.get());
    EXPECT_TRUE(lock.Stopped());
    lock.Reset();
    EXPECT_FALSE(lock.Closing());
    ASSERT_TRUE(lock.BeginRead());
    lock.EndRead();
}

// A reader that holds the lock may read again while a close waits for it, so a command run
// inside a running one is not cut off.
TEST(LockTest, HolderReadsAgainWhileTheLockCloses) {
    TLock lock;
    ASSERT_TRUE(lock.BeginRead());
    std::future<bool> closer = std::async(std::launch::async, [&] { return lock.Close(); });
    while (!lock.Closing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(lock.BeginRead());
    lock.EndRead();
    lock.EndRead();
    EXPECT_TRUE(closer.get());
    EXPECT_TRUE(lock.Stopped());
}

}  // namespace
}  // namespace molvex

namespace molvex {
namespace {

// A command run inside another command's run goes under the lock its caller holds: it neither
// waits for that lock nor releases it.
TEST(LockPassThrough, CommandUnderItsCallersLockRunsAndLeavesTheLockHeld) {
    auto database = std::make_shared<test::TFakeDatabase>();
    ASSERT_TRUE(database->Lock.BeginWrite());
    bool ran = false;
    test::TInternalCommand command({u"Test"}, database, TDatabaseLock::dlWrite, [&](TDataCommand& c) {
        ran = true;
        c.Output().Ok();
    });
    command.Execute();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(database->Lock.HeldByThisThread());
    database->Lock.EndWrite();
    EXPECT_FALSE(database->Lock.HeldByThisThread());

    // A scope on a lock the thread holds in the mode asked (or a stronger one) takes nothing; on a
    // free lock it takes and frees it.
    ASSERT_TRUE(database->Lock.BeginRead());
    {
        TLockScope scope(database->Lock, false);
        EXPECT_TRUE(scope.Locked());
    }
    EXPECT_EQ(database->Lock.HeldMode(), TLockMode::lmRead);
    database->Lock.EndRead();
    ASSERT_TRUE(database->Lock.BeginWrite());
    {
        TLockScope read(database->Lock, false);
        TLockScope write(database->Lock, true);
        EXPECT_TRUE(read.Locked() && write.Locked());
    }
    EXPECT_EQ(database->Lock.HeldMode(), TLockMode::lmWrite);
    database->Lock.EndWrite();
    {
        TLockScope scope(database->Lock, true);
        EXPECT_TRUE(database->Lock.HeldByThisThread());
    }
    EXPECT_FALSE(database->Lock.HeldByThisThread());
}

// A write asked for under a lock the thread holds only for reading is refused, never taken: it
// would change what the caller reads, and waiting for it would wait for the caller itself.
TEST(LockPassThrough, WriteUnderAReadLockIsRefusedAndReadsPassThroughEveryLock) {
    struct TCase {
        TLockMode Held;
        TDatabaseLock Needed;
        bool Runs;
    };
    const TCase cases[] = {
        {TLockMode::lmRead, TDatabaseLock::dlWrite, false},
        {TLockMode::lmRead, TDatabaseLock::dlRead, true},
        {TLockMode::lmWrite, TDatabaseLock::dlRead, true},
        {TLockMode::lmWrite, TDatabaseLock::dlWrite, true},
    };
    for (const TCase& c : cases) {
        auto database = std::make_shared<test::TFakeDatabase>();
        ASSERT_TRUE(c.Held == TLockMode::lmRead ? database->Lock.BeginRead() : database->Lock.BeginWrite());
        bool ran = false;
        test::TInternalCommand command({u"Test"}, database, c.Needed, [&](TDataCommand& inner) {
            ran = true;
            inner.Output().Ok();
        });
        command.Execute();
        EXPECT_EQ(ran, c.Runs) << static_cast<int>(c.Held) << " " << static_cast<int>(c.Needed);
        if (!c.Runs) {
            EXPECT_EQ(command.Output().Lines(),
                      (TStringList{u"Error: Database is locked for reading.", u"Command=Internal"}));
        }
        EXPECT_EQ(database->Lock.HeldMode(), c.Held);
        {
            TLockScope scope(database->Lock, c.Needed == TDatabaseLock::dlWrite);
            EXPECT_EQ(scope.Locked(), c.Runs);
            EXPECT_EQ(scope.Refused(), !c.Runs);
        }
        if (c.Held == TLockMode::lmRead)
            database->Lock.EndRead();
        else
            database->Lock.EndWrite();
        EXPECT_EQ(database->Lock.HeldMode(), TLockMode::lmNone);
    }
}

}  // namespace
}  // namespace molvex
