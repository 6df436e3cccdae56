#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "foundation/Clock.h"
#include "support/FixedClock.h"

namespace molvex {
namespace {

TEST(ClockTest, SetClockFixesNowAndNullRestoresTheSystemClock) {
    {
        TFixedClockScope fixed(45427.75, 2.0 / 24);
        EXPECT_EQ(Clock().Now(), 45427.75);
        EXPECT_EQ(Clock().NowUtc(), 45427.75 - 2.0 / 24);
    }
    // Back on the system clock: a sanity check against time(), not a measurement.
    const double utc = 25569 + static_cast<double>(std::time(nullptr)) / 86400;
    EXPECT_LT(std::fabs(Clock().NowUtc() - utc), 1.0);
    EXPECT_LT(std::fabs(Clock().Now() - utc), 1.0);
}

TEST(ClockTest, SystemNowIsLocalTime) {
    SetClock(nullptr);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    const double offset = Clock().Now() - Clock().NowUtc();
    // Compares the zone offsets; an hour of slack absorbs the time between the two reads.
    EXPECT_LT(std::fabs(offset - static_cast<double>(local.tm_gmtoff) / 86400), 1.0 / 24);
}

}  // namespace
}  // namespace molvex
