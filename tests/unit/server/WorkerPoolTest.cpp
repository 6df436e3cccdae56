#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

#include "server/WorkerPool.h"

namespace molvex {
namespace {

using namespace std::chrono_literals;

// Counts finished jobs and lets the test wait for a number of them.
class TDoneCounter {
public:
    void Add() {
        std::lock_guard lock(FMutex);
        ++FDone;
        FChanged.notify_all();
    }
    void WaitFor(int count) {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FDone >= count; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FDone = 0;
};

TEST(WorkerPoolTest, BoundedPoolRunsAtMostItsSizeAtOnce) {
    TWorkerPool pool(3, 1s);
    std::atomic<int> active{0}, most{0};
    TDoneCounter done;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(pool.Submit([&] {
            const int now = ++active;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(1ms);
            --active;
            done.Add();
        }));
    done.WaitFor(40);
    EXPECT_LE(most.load(), 3);
    EXPECT_LE(pool.ThreadCount(), 3u);
    pool.Stop();
    EXPECT_EQ(pool.ThreadCount(), 0u);
}

TEST(WorkerPoolTest, UnboundedPoolGivesEveryWaitingJobItsOwnThread) {
    TWorkerPool pool(0, 10ms);
    // Each job waits until all have started: only one thread per job gets them all through.
    constexpr int kJobs = 12;
    std::latch allStarted(kJobs);
    TDoneCounter done;
    for (int i = 0; i < kJobs; ++i)
        ASSERT_TRUE(pool.Submit([&] {
            allStarted.arrive_and_wait();
            done.Add();
        }));
    done.WaitFor(kJobs);

    // Idle threads end; the pool still takes work afterwards.
    for (int i = 0; i < 2000 && pool.ThreadCount() > 0; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(pool.ThreadCount(), 0u);
    ASSERT_TRUE(pool.Submit([&] { done.Add(); }));
    done.WaitFor(kJobs + 1);
}

TEST(WorkerPoolTest, StopWaitsForRunningJobsDropsQueuedOnesAndRefusesNewOnes) {
    TWorkerPool pool(1, 1s);
    std::promise<void> started, release;
    std::atomic<bool> firstFinished{false}, queuedRan{false};
    auto queuedOwner = std::make_shared<int>(0);
    std::weak_ptr<int> queuedAlive = queuedOwner;
    ASSERT_TRUE(pool.Submit([&] {
        started.set_value();
        release.get_future().wait();
        firstFinished = true;
    }));
    ASSERT_TRUE(pool.Submit([&, owner = std::move(queuedOwner)] { queuedRan = true; }));
    started.get_future().wait();

    auto stopped = std::async(std::launch::async, [&] { pool.Stop(); });
    bool refused = false;
    for (int i = 0; i < 2000 && !refused; ++i) {
        refused = !pool.Submit([&] { queuedRan = true; });
        if (!refused) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(refused);
    // The running job still holds the stop.
    EXPECT_EQ(stopped.wait_for(0s), std::future_status::timeout);
    release.set_value();
    stopped.get();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(queuedRan);
    EXPECT_TRUE(queuedAlive.expired());
}

// The idle work (the scan's kept buffers given back) runs once the pool has been quiet for its time
// after a job, never beside a job, and once per quiet time: not again until the next job.
TEST(WorkerPoolTest, IdleWorkRunsOnceAfterEachQuietTime) {
    TWorkerPool pool(3, 1s);
    std::atomic<int> idle{0}, running{0};
    std::atomic<bool> besideJob{false};
    pool.SetIdleWork(
        [&] {
            if (running.load() != 0) besideJob = true;
            ++idle;
        },
        20ms);
    const auto waitForIdle = [&](int count) {
        for (int i = 0; i < 500 && idle.load() < count; ++i) std::this_thread::sleep_for(10ms);
    };
    TDoneCounter done;
    const auto job = [&] {
        ++running;
        std::this_thread::sleep_for(2ms);
        --running;
        done.Add();
    };
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(pool.Submit(job));
    done.WaitFor(6);
    waitForIdle(1);
    EXPECT_EQ(idle.load(), 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(idle.load(), 1);
    ASSERT_TRUE(pool.Submit(job));
    done.WaitFor(7);
    waitForIdle(2);
    EXPECT_EQ(idle.load(), 2);
    EXPECT_FALSE(besideJob.load());
    pool.Stop();
}

}  // namespace
}  // namespace molvex
