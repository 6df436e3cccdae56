#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace molvex {

// Bounds a server stop in time. The stop waits for running commands and script runs; a run inside
// a long library call, or a command that runs its course, would hold it without end. While one of
// these lives, a thread of its own waits for the bound: when the stop has not ended by then, the
// action runs there, and it is meant to end the process.
class TStopBound {
public:
    // The bound of a stop, unless the environment's MOLVEX_TEST_STOP_SECONDS (1 to 600, for the
    // tests of the stop) sets a shorter one.
    static constexpr std::chrono::seconds kSeconds{600};
    static std::chrono::seconds FromEnvironment();

    TStopBound(std::chrono::milliseconds bound, std::function<void()> expired);
    // The stop has ended: the action no longer runs (one under way is waited for).
    ~TStopBound();
    TStopBound(const TStopBound&) = delete;
    TStopBound& operator=(const TStopBound&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FThread;
};

}  // namespace molvex
