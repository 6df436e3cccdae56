#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

using ::testing::ElementsAre;

// The work of an index that fails: its error and the line naming it.
bool Fail(size_t index, THttpCommandStrings& report) {
    report.Error(u"File not found.");
    report.Value(u"Index", static_cast<int32_t>(index));
    return false;
}

TEST(UtilParallel, InOrderTheFirstFailureStopsAndReportsIntoTheOutput) {
    THttpCommandStrings output;
    std::vector<size_t> done;
    EXPECT_FALSE(ForEachIndex(output, 10, false, [&](size_t index, THttpCommandStrings& report) {
        EXPECT_EQ(&report, &output);
        done.push_back(index);
        return index == 3 ? Fail(index, report) : true;
    }));
    EXPECT_THAT(done, ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(output.Lines(), ElementsAre(u"Error: File not found.", u"Index=3"));
}

TEST(UtilParallel, InParallelEveryIndexRunsAndAFailureReachesTheOutputWhole) {
    THttpCommandStrings output;
    constexpr size_t kCount = 1000;
    std::vector<std::atomic<int>> runs(kCount);
    EXPECT_FALSE(ForEachIndex(output, kCount, true, [&](size_t index, THttpCommandStrings& report) {
        EXPECT_NE(&report, &output);
        ++runs[index];
        return index == 617 ? Fail(index, report) : true;
    }));
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(runs[i], 1) << i;
    EXPECT_THAT(output.Lines(), ElementsAre(u"Error: File not found.", u"Index=617"));
}

TEST(UtilParallel, WithoutFailuresTheOutputStaysAsItWas) {
    for (const bool parallel : {false, true}) {
        THttpCommandStrings output;
        output.Add(u"Before");
        EXPECT_TRUE(ForEachIndex(output, 100, parallel, [](size_t, THttpCommandStrings&) { return true; }));
        EXPECT_THAT(output.Lines(), ElementsAre(u"Before")) << parallel;
        EXPECT_TRUE(ForEachIndex(output, 0, parallel, [](size_t, THttpCommandStrings&) { return false; }));
    }
}

}  // namespace
}  // namespace molvex
