#pragma once

#include <memory>

namespace molvex {

// Where "now" comes from, for the whole process, so that tests can fix the time. Date-times are
// days since 1899-12-30 (see UtilDate.h).
class TClock {
public:
    virtual ~TClock() = default;
    // Local date-time in the host's time zone.
    virtual double Now() const = 0;
    virtual double NowUtc() const = 0;
};

// The process clock; the system clock unless SetClock replaced it. Safe to call from any thread.
const TClock& Clock();
// Replaces the process clock; nullptr restores the system clock. A replaced clock is kept alive
// until the process ends, so a reference handed out by Clock() earlier never dangles.
void SetClock(std::shared_ptr<const TClock> clock);

}  // namespace molvex
