#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace molvex {

// The threads that run the HTTP engine's requests. With a bound, at most that many jobs run at
// once and the threads are kept for reuse; without one, every job that finds no idle thread gets
// a new one, so each connection with a request in progress has its own thread, and a thread that
// stays idle for the idle time ends.
class TWorkerPool {
public:
    // maxThreads below 1: no bound.
    TWorkerPool(int maxThreads, std::chrono::milliseconds idleTime);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // False once the pool stops (or when no thread can be started); the job is dropped then.
    bool Submit(std::function<void()> job);
    // Refuses further jobs, drops the queued ones, waits for the running ones and joins every
    // thread. Must not be called from a job.
    void Stop();
    // Whether a job waits for a thread because the bound is reached.
    bool Backlogged() const;
    // Threads alive now (running or idle).
    size_t ThreadCount() const;
    // work runs once on a pool thread each time the pool has had no job for after since its last
    // job. Set before the first Submit.
    void SetIdleWork(std::function<void()> work, std::chrono::milliseconds after);

private:
    using TThreadList = std::list<std::thread>;
    void Work(TThreadList::iterator self);

    const int FMaxThreads;
    const std::chrono::milliseconds FIdleTime;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    TThreadList FThreads;
    TThreadList FFinished;  // ended after idling, not yet joined
    size_t FIdle = 0;
    bool FStopping = false;
    std::function<void()> FIdleWork;
    std::chrono::milliseconds FIdleWorkAfter{0};
    // A job ran since the idle work last did.
    bool FIdleWorkDue = false;
};

}  // namespace molvex
