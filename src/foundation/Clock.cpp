/*
 * Supplies the process-wide time as days since 1899-12-30, local or UTC. Clock() returns the clock
 * set in the slot, or the system clock when the slot is empty.
 */
#include "foundation/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

#include "foundation/ProcessObject.h"
#include "foundation/UtilDate.h"

namespace molvex {

namespace {

// 1970-01-01 counted from 1899-12-30.
constexpr double kUnixEpochDay = 25569;

class TSystemClock final : public TClock {
public:
    double Now() const override {
        const auto now = std::chrono::system_clock::now();
        // Rounded down, not toward zero, so the milliseconds stay within 0 to 999 for times before
        // 1970 too.
        const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
        const auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(now - seconds).count();
        const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
        // Every request asks for the time; the local fields of one second are made once a thread.
        thread_local std::time_t lastTime = -1;
        thread_local std::tm lastLocal{};
        if (time != lastTime) {
            std::tm local{};
            // Without local fields the UTC time is returned, and the cached second is left as it
            // was.
            if (localtime_r(&time, &local) == nullptr) return NowUtc();
            lastLocal = local;
            lastTime = time;
        }
        const std::tm& local = lastLocal;
        // A leap second (tm_sec 60) has no place in a date-time.
        return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              std::min(local.tm_sec, 59), static_cast<int>(msec));
    }

    // Whole days plus the fraction of the day: 1970-01-02 12:00 gives 25569 + 1 + 0.5 = 25570.5.
    double NowUtc() const override {
        const auto now = std::chrono::system_clock::now();
        const auto day = std::chrono::floor<std::chrono::days>(now);
        const auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(now - day).count();
        return kUnixEpochDay + static_cast<double>(day.time_since_epoch().count()) +
               static_cast<double>(msec) / kMsecsPerDay;
    }
};

const TClock& SystemClock() {
    static const TSystemClock clock;
    return clock;
}

// A static inside a function is made at first use, so the slot also works when called during the
// start of other static objects.
TProcessObject<const TClock>& Slot() {
    static TProcessObject<const TClock> slot;
    return slot;
}

}  // namespace

const TClock& Clock() {
    const TClock* clock = Slot().Get();
    return clock != nullptr ? *clock : SystemClock();
}

void SetClock(std::shared_ptr<const TClock> clock) { Slot().Set(std::move(clock)); }

}  // namespace molvex
