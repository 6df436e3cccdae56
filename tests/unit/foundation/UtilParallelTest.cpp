#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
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

// Each part is used on the calling thread, in order, after its making (which may run anywhere) has
// ended; a failing use ends the run, and the parts begun by then are still made whole before the
// function returns, so what they write into may go with it.
TEST(UtilParallel, PartsAreUsedInOrderAsTheyAreMade) {
    constexpr size_t kCount = 200;
    const std::thread::id caller = std::this_thread::get_id();
    for (const size_t fail : {kCount, size_t{37}}) {
        std::vector<std::atomic<int>> made(kCount);
        std::vector<size_t> used;
        std::atomic<int> running = 0;
        const bool done = ForEachPartInOrder(
            kCount,
            [&](size_t part) {
                ++running;
                // Parts of unequal work, so that they end out of order.
                volatile size_t spin = 0;
                for (size_t step = 0; step < (kCount - part) * 200; ++step) spin = spin + step;
                ++made[part];
                --running;
            },
            [&](size_t part) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(made[part], 1) << part;
                used.push_back(part);
                return part != fail;
            });
        EXPECT_EQ(done, fail == kCount);
        EXPECT_EQ(running, 0) << "a making outlived the run";
        ASSERT_EQ(used.size(), std::min(fail + 1, kCount));
        for (size_t part = 0; part < used.size(); ++part) EXPECT_EQ(used[part], part);
        for (size_t part = 0; part < kCount; ++part) EXPECT_LE(made[part], 1) << part;
    }
    // An exception of a use leaves through the function once every making begun has ended.
    std::atomic<int> running = 0;
    EXPECT_THROW(ForEachPartInOrder(
                     50,
                     [&](size_t) {
                         ++running;
                         std::this_thread::yield();
                         --running;
                     },
                     [&](size_t part) -> bool {
                         if (part == 3) throw std::runtime_error("use failed");
                         return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(running, 0);
    EXPECT_TRUE(ForEachPartInOrder(
        0, [](size_t) { ADD_FAILURE(); }, [](size_t) { return false; }));
}

// The CPUs the calling thread may run on.
std::set<int> ThreadCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    std::set<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.insert(cpu);
    return cpus;
}

// Every pool thread that runs a part is bound to one CPU of the process, none shared by two of
// them, through each way onto the pool; the thread that hands the parts out stays as it was.
TEST(UtilParallel, PoolThreadsKeepEachToACpuOfTheirOwn) {
    const std::set<int> process = ThreadCpus();
    if (process.size() < 2) GTEST_SKIP() << "one CPU: the pool has no thread besides the caller";
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::map<std::thread::id, std::set<int>> seen;
    // Parts that wait a little, so that the pool's threads come to take some.
    const auto note = [&] {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const std::set<int> cpus = ThreadCpus();
        std::lock_guard guard(lock);
        seen[std::this_thread::get_id()] = cpus;
    };
    ForEachPart(64, [&](size_t) { note(); });
    THttpCommandStrings output;
    EXPECT_TRUE(ForEachIndex(output, 64, true, [&](size_t, THttpCommandStrings&) {
        note();
        return true;
    }));
    EXPECT_TRUE(ForEachPartInOrder(64, [&](size_t) { note(); }, [](size_t) { return true; }));
    EXPECT_EQ(ThreadCpus(), process);
    if (seen.count(caller) != 0) {
        EXPECT_EQ(seen[caller], process);
    }
    std::set<int> taken;
    size_t pool = 0;
    for (const auto& [thread, cpus] : seen) {
        if (thread == caller) continue;
        ++pool;
        ASSERT_EQ(cpus.size(), 1u) << "a pool thread free to run on several CPUs";
        EXPECT_TRUE(process.count(*cpus.begin()) != 0) << *cpus.begin();
        EXPECT_TRUE(taken.insert(*cpus.begin()).second) << "two pool threads on CPU " << *cpus.begin();
    }
    EXPECT_GT(pool, 0u) << "no pool thread took a part";
}

}  // namespace
}  // namespace molvex
