#pragma once

#include <memory>

#include "foundation/Clock.h"

namespace molvex {

// A clock standing still at a chosen moment; utcOffsetDays is local time minus UTC.
class TFixedClock final : public TClock {
public:
    explicit TFixedClock(double now, double utcOffsetDays = 0) : FNow(now), FUtcOffset(utcOffsetDays) {}
    double Now() const override { return FNow; }
    double NowUtc() const override { return FNow - FUtcOffset; }

private:
    double FNow;
    double FUtcOffset;
};

// Fixes the process clock for one scope and restores the system clock after it.
class TFixedClockScope {
public:
    explicit TFixedClockScope(double now, double utcOffsetDays = 0) {
        SetClock(std::make_shared<TFixedClock>(now, utcOffsetDays));
    }
    ~TFixedClockScope() { SetClock(nullptr); }
    TFixedClockScope(const TFixedClockScope&) = delete;
    TFixedClockScope& operator=(const TFixedClockScope&) = delete;
};

}  // namespace molvex
