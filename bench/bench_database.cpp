// A new empty database: every database holds the 21 fixed date and time dimensions with about
// 140,600 items. Creating one must stay within 100 ms and add at most 30 MB of memory; the
// counters give both as measured and as a ratio of that budget. The first creation in a process
// also builds the calendar that all databases share; it is measured apart.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <vector>

#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ItemList.h"

namespace molvex {
namespace {

constexpr double kBudgetMs = 100;
constexpr double kBudgetMb = 30;

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void BM_SharedCalendar(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto calendar = TFixedCalendar::Current();
        benchmark::DoNotOptimize(calendar);
        state.counters["first_build_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}
BENCHMARK(BM_SharedCalendar)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreateDatabase(benchmark::State& state) {
    TFixedCalendar::Current();
    size_t items = 0;
    for (auto _ : state) {
        auto database = std::make_unique<TDatabase>(0.0, 4);
        items = 0;
        for (size_t i = 0; i < database->Dimensions().Count(); ++i)
            items += database->Dimensions().Dimension(i).Items().Count();
        benchmark::DoNotOptimize(database);
    }
    state.counters["fixed_items"] = static_cast<double>(items);
}
BENCHMARK(BM_CreateDatabase)->Unit(benchmark::kMillisecond);

void BM_DatabaseMemory(benchmark::State& state) {
    TFixedCalendar::Current();
    constexpr int kDatabases = 20;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<TDatabase>> databases;
        for (int i = 0; i < kDatabases; ++i) databases.push_back(std::make_unique<TDatabase>(0.0, 1 + i % 12));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double mb = static_cast<double>(HeapInUse() - before) / kDatabases / (1024.0 * 1024.0);
        state.counters["mb_per_database"] = mb;
        state.counters["memory_of_budget"] = mb / kBudgetMb;
        state.counters["ms_per_database"] = ms / kDatabases;
        state.counters["time_of_budget"] = ms / kDatabases / kBudgetMs;
    }
}
BENCHMARK(BM_DatabaseMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace molvex

BENCHMARK_MAIN();
