/*
 * Runs an action on its own thread once a bound has passed, unless the object is destroyed first;
 * the destructor sets FDone, wakes the thread and joins it.
 */
#include "app/StopBound.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace molvex {

std::chrono::seconds TStopBound::FromEnvironment() {
    const char* text = std::getenv("MOLVEX_TEST_STOP_SECONDS");
    if (text == nullptr) return kSeconds;
    long long seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [at, failure] = std::from_chars(text, end, seconds);
    // Trailing text is refused too: "30s", like "0" or "601", gives the full 600 seconds.
    if (failure != std::errc() || at != end || seconds < 1 || seconds > kSeconds.count()) return kSeconds;
    return std::chrono::seconds(seconds);
}

TStopBound::TStopBound(std::chrono::milliseconds bound, std::function<void()> expired) {
    FThread = std::thread([this, bound, expired = std::move(expired)] {
        std::unique_lock<std::mutex> lock(FMutex);
        // FDone is checked before waiting, so a notification sent before this thread gets here is
        // not lost.
        if (FWake.wait_for(lock, bound, [this] { return FDone; })) return;
        lock.unlock();
        expired();
    });
}

TStopBound::~TStopBound() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FDone = true;
    }
    FWake.notify_all();
    FThread.join();
}

}  // namespace molvex
