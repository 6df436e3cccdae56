#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace molvex {

// The slot of one process-wide object (clock, settings, log, file system, command host): set at
// start-up or by a test, read by every thread without a lock. Every object ever set is kept
// alive until the process ends, so a reference handed out before a replacement never dangles.
template <typename T>
class TProcessObject {
public:
    // nullptr when none was set, or after a reset.
    T* Get() const { return FCurrent.load(std::memory_order_acquire); }
    void Set(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> guard(FMutex);
        FCurrent.store(object.get(), std::memory_order_release);
        if (object) FKept.push_back(std::move(object));
    }

private:
    std::atomic<T*> FCurrent{nullptr};
    std::mutex FMutex;
    std::vector<std::shared_ptr<T>> FKept;
};

}  // namespace molvex
