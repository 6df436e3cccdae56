/*
 * Checks ForEachIndex, which calls a piece of work for each index below a count, in order or in
 * parallel. The work gets a command to report on and returns false on failure; ForEachIndex then
 * returns false, and the error lines end up on the caller's command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "command/UtilCommandParallel.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using ::testing::ElementsAre;

// Returns false so that the work can pass the result straight on.
bool Fail(size_t index, THttpCommand& report) {
    report.Output().Error(u"Reading file.");
    report.Output().Value(u"Number", static_cast<int32_t>(index));
    return false;
}

TEST(UtilCommandParallel, InOrderTheWorkReportsOnTheCommandAndStopsAtTheFirstFailure) {
    test::TTestDataCommand command;
    std::vector<size_t> done;
    EXPECT_FALSE(ForEachIndex(command, 5, false, [&](size_t index, THttpCommand& report) {
        EXPECT_EQ(&report, &command);
        done.push_back(index);
        return index == 1 ? Fail(index, report) : true;
    }));
    // Indexes 2 to 4 are not run after the failure at 1.
    EXPECT_THAT(done, ElementsAre(0, 1));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Reading file.", u"Number=1"));
}

// Each index reports on a command of its own, so pool threads never share answer lines; only the
// lines of the failing index reach the command.
TEST(UtilCommandParallel, InParallelAFailingIndexReportsOnACommandOfItsOwn) {
    test::TTestDataCommand command;
    constexpr size_t kCount = 200;
    // Atomic because the work may run on several threads at once.
    std::vector<std::atomic<int>> runs(kCount);
    EXPECT_FALSE(ForEachIndex(command, kCount, true, [&](size_t index, THttpCommand& report) {
        EXPECT_NE(&report, &command);
        EXPECT_TRUE(report.Output().Empty());
        ++runs[index];
        if (index != 42) report.Output().Add(u"Warning: kept to itself.");
        return index == 42 ? Fail(index, report) : true;
    }));
    // In parallel the failure at 42 stops no other index: each runs exactly once.
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(runs[i], 1) << i;
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Reading file.", u"Number=42"));
}

}  // namespace
}  // namespace molvex
