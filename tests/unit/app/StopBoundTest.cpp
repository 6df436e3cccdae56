/*
 * Checks that TStopBound runs its action once when it lives past its bound and drops it when it is
 * destroyed sooner, and that FromEnvironment falls back to 600 seconds for values it does not
 * accept.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/StopBound.h"

namespace molvex {
namespace {

TEST(StopBound, TheActionRunsOnlyForAStopThatOutlastsTheBound) {
    std::atomic<int> expired{0};
    {
        const TStopBound bound(std::chrono::milliseconds(20), [&] { ++expired; });
        // Waits up to 500 * 10 ms = 5 s for a bound of 20 ms, so a slow machine has room.
        for (int step = 0; step < 500 && expired == 0; ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(expired, 1);
    }
    {
        const TStopBound bound(std::chrono::seconds(60), [&] { ++expired; });
    }
    EXPECT_EQ(expired, 1);
}

TEST(StopBound, TheEnvironmentMaySetAShorterBound) {
    // Only 2 changes the result; 0, 601, -5 and 2s give the default.
    const struct {
        const char* Value;
        long Seconds;
    } cases[] = {{nullptr, 600}, {"2", 2}, {"600", 600}, {"0", 600}, {"601", 600}, {"-5", 600}, {"2s", 600}, {"", 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value ? c.Value : "unset");
        if (c.Value)
            ::setenv("MOLVEX_TEST_STOP_SECONDS", c.Value, 1);
        else
            ::unsetenv("MOLVEX_TEST_STOP_SECONDS");
        EXPECT_EQ(TStopBound::FromEnvironment().count(), c.Seconds);
    }
    ::unsetenv("MOLVEX_TEST_STOP_SECONDS");
}

}  // namespace
}  // namespace molvex
