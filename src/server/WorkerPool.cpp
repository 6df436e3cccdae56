#include "server/WorkerPool.h"

#include <iterator>
#include <system_error>
#include <utility>

namespace molvex {

TWorkerPool::TWorkerPool(int maxThreads, std::chrono::milliseconds idleTime)
    : FMaxThreads(maxThreads), FIdleTime(idleTime) {}

TWorkerPool::~TWorkerPool() { Stop(); }

bool TWorkerPool::Submit(std::function<void()> job) {
    TThreadList finished;
    bool accepted = true;
    {
        std::lock_guard lock(FMutex);
        if (FStopping) return false;
        finished.splice(finished.end(), FFinished);
        FJobs.push_back(std::move(job));
        const bool mayGrow = FMaxThreads < 1 || FThreads.size() < static_cast<size_t>(FMaxThreads);
        if (FIdle < FJobs.size() && mayGrow) {
            FThreads.emplace_back();
            const auto self = std::prev(FThreads.end());
            try {
                // The new thread needs the lock before it looks at its own entry.
                *self = std::thread(&TWorkerPool::Work, this, self);
            } catch (const std::system_error&) {
                FThreads.erase(self);
                if (FThreads.empty()) {
                    FJobs.pop_back();
                    accepted = false;
                }
            }
        }
    }
    if (accepted) FWake.notify_one();
    for (std::thread& thread : finished) thread.join();
    return accepted;
}

void TWorkerPool::Work(TThreadList::iterator self) {
    std::unique_lock lock(FMutex);
    for (;;) {
        ++FIdle;
        const auto ready = [this] { return FStopping || !FJobs.empty(); };
        // The first thread to wait out the quiet time after the last job runs the idle work; the
        // others wait as usual.
        while (FIdleWorkDue && FIdle == FThreads.size() && !ready()) {
            if (FWake.wait_for(lock, FIdleWorkAfter, ready)) break;
            if (!FIdleWorkDue || FIdle != FThreads.size()) continue;
            FIdleWorkDue = false;
            --FIdle;
            lock.unlock();
            try {
                FIdleWork();
            } catch (...) {
                // Idle work only frees what it may; a failure leaves it for the next time.
            }
            lock.lock();
            ++FIdle;
        }
        if (FMaxThreads < 1)
            FWake.wait_for(lock, FIdleTime, ready);
        else
            FWake.wait(lock, ready);
        --FIdle;
        if (FStopping) return;
        if (FJobs.empty()) {
            // Idle too long: Submit or Stop joins this thread.
            FFinished.splice(FFinished.end(), FThreads, self);
            return;
        }
        std::function<void()> job = std::move(FJobs.front());
        FJobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job answers its own failures; nothing may end the thread.
        }
        job = nullptr;
        lock.lock();
        if (FIdleWork) FIdleWorkDue = true;
    }
}

void TWorkerPool::SetIdleWork(std::function<void()> work, std::chrono::milliseconds after) {
    std::lock_guard lock(FMutex);
    FIdleWork = std::move(work);
    FIdleWorkAfter = after;
}

void TWorkerPool::Stop() {
    std::deque<std::function<void()>> dropped;
    TThreadList threads;
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        dropped.swap(FJobs);
        threads.splice(threads.end(), FThreads);
        threads.splice(threads.end(), FFinished);
    }
    FWake.notify_all();
    // A dropped job may own a connection; it goes outside the lock.
    dropped.clear();
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
}

bool TWorkerPool::Backlogged() const {
    if (FMaxThreads < 1) return false;
    std::lock_guard lock(FMutex);
    return FJobs.size() > FIdle;
}

size_t TWorkerPool::ThreadCount() const {
    std::lock_guard lock(FMutex);
    return FThreads.size();
}

}  // namespace molvex
