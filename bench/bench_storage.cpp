// The storage's write path on the fact table of the Star Schema Benchmark (SsbLineorder.h): every
// line of lineorder written as a record keyed by Customer, Part, Supplier and Day, in the table's
// own order (order key), which is random in that key; then the records ordered, walked and checked.
// Scale factors 0.1 (about 600,000 lines) and 1 (about 6,000,000). Goals: the write path takes at
// least 5 million records per second on one core, and an ordered storage costs at most 80 bytes
// per record (heap in use by mallinfo2, and resident memory, each before and after).
//
// The code columns: their build after the bulk load, and then what a write-then-read mix pays per
// round (the ordering that merges the round's records, and the reader's columns after it): records
// appended (new customers above all), records among the held ones (existing paths, other days), and
// records removed.
//
// Each write is measured twice: one record at a time as a single write arrives, and with the
// next records announced (TStorage::Prefetch) as a writer of many records does. The fields are
// Revenue and Quantity (Sum), SupplyCost (Set) and Discount (Max), so that the repeated keys of the
// table show each kind. Every storage is checked against the generator: its record count equals
// the distinct keys, and the sum of every column over a walk equals the generator's own (exact:
// the values are whole numbers). A wrong answer is reported with SkipWithError, and the program
// then exits with 1.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "SsbLineorder.h"
#include "storage/RecordColumns.h"
#include "storage/Storage.h"

namespace molvex {
namespace {

using bench::TSsbLineorder;

constexpr double kGoalRecordsPerSecond = 5e6;
constexpr double kGoalBytesPerRecord = 80;
constexpr uint64_t kSeed = 19920101;
// How many records ahead a writer of many records announces.
constexpr size_t kAhead = 16;

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The table of a scale factor (in tenths) and what a storage of it must hold, made once.
struct TTable {
    explicit TTable(int tenths) : Lineorder(tenths / 10.0, kSeed), Expected(Lineorder.Expected()) {}
    TSsbLineorder Lineorder;
    TSsbLineorder::TExpected Expected;
};

const TTable& Table(int tenths) {
    static std::map<int, std::unique_ptr<TTable>> tables;
    auto& table = tables[tenths];
    if (!table) table = std::make_unique<TTable>(tenths);
    return *table;
}

std::unique_ptr<TStorage> NewStorage() {
    auto storage = std::make_unique<TStorage>();
    for (int32_t number = 1; number <= 4; ++number) {
        TStorageDimension dimension;
        dimension.Number = number;
        dimension.IsDate = number == 4;
        storage->AddDimension(dimension);
    }
    storage->AddDouble(u"Revenue", TValueCalc::vcSum);
    storage->AddDouble(u"SupplyCost", TValueCalc::vcSet);
    storage->AddDouble(u"Quantity", TValueCalc::vcSum);
    storage->AddDouble(u"Discount", TValueCalc::vcMax);
    return storage;
}

void Fill(TStorage& storage, const TSsbLineorder& lineorder, bool announce) {
    const size_t lines = lineorder.Lines();
    std::array<TStorageDouble, TSsbLineorder::kDoubles> doubles{};
    for (int32_t field = 0; field < TSsbLineorder::kDoubles; ++field) doubles[static_cast<size_t>(field)].Index = field;
    bool isNew = false;
    for (size_t line = 0; line < lines; ++line) {
        if (announce && line + kAhead < lines)
            storage.Prefetch(std::span<const int32_t>(lineorder.Items(line + kAhead), TSsbLineorder::kLevels));
        const double* values = lineorder.Values(line);
        for (size_t field = 0; field < doubles.size(); ++field) doubles[field].Value = values[field];
        storage.SetRecord(std::span<const int32_t>(lineorder.Items(line), TSsbLineorder::kLevels), doubles, {}, false,
                          isNew);
    }
}

// The record count, and the sum of every column over a walk in order that also checks the order.
std::string Check(const TStorage& storage, const TSsbLineorder::TExpected& expected) {
    if (storage.Count() != static_cast<int64_t>(expected.Records))
        return "records " + std::to_string(storage.Count()) + ", expected " + std::to_string(expected.Records);
    std::array<double, TSsbLineorder::kDoubles> sums{};
    size_t walked = 0;
    std::array<int32_t, TSsbLineorder::kLevels> previous{};
    bool ordered = true;
    storage.Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t* items, uint32_t position) {
                     const std::array<int32_t, TSsbLineorder::kLevels> key{items[0], items[1], items[2], items[3]};
                     if (walked > 0 && !(previous < key)) ordered = false;
                     previous = key;
                     ++walked;
                     for (int32_t field = 0; field < TSsbLineorder::kDoubles; ++field)
                         sums[static_cast<size_t>(field)] += storage.DoubleColumn(field)[position];
                 });
    if (!ordered) return "the walk is not in key order";
    if (walked != expected.Records) return "walked " + std::to_string(walked) + " records";
    static const char* const names[] = {"Revenue (Sum)", "SupplyCost (Set)", "Quantity (Sum)", "Discount (Max)"};
    for (size_t field = 0; field < sums.size(); ++field)
        if (sums[field] != expected.Sums[field]) {
            char text[200];
            std::snprintf(text, sizeof text, "sum of %s %.17g, expected %.17g", names[field], sums[field],
                          expected.Sums[field]);
            return text;
        }
    return {};
}

// Writing a scale factor's table into a new storage, then ordering it; args: the scale factor in
// tenths, and whether the writer announces its next records.
void BM_WriteLineorder(benchmark::State& state) {
    const TTable& table = Table(static_cast<int>(state.range(0)));
    const bool announce = state.range(1) != 0;
    const double records = static_cast<double>(table.Expected.Records);
    const double lines = static_cast<double>(table.Lineorder.Lines());
    double writeSeconds = 0, orderSeconds = 0, walkSeconds = 0, bytes = 0, deltaBytes = 0, resident = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t heapBefore = HeapInUse();
        const size_t residentBefore = ResidentBytes();
        auto storage = NewStorage();
        auto start = std::chrono::steady_clock::now();
        Fill(*storage, table.Lineorder, announce);
        const double write = Seconds(start);
        deltaBytes = static_cast<double>(HeapInUse() - heapBefore);
        start = std::chrono::steady_clock::now();
        storage->Order();
        orderSeconds += Seconds(start);
        malloc_trim(0);
        bytes = static_cast<double>(HeapInUse() - heapBefore);
        resident = static_cast<double>(ResidentBytes()) - static_cast<double>(residentBefore);
        state.SetIterationTime(write);
        writeSeconds += write;
        start = std::chrono::steady_clock::now();
        const std::string wrong = Check(*storage, table.Expected);
        walkSeconds += Seconds(start);
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["lines"] = lines;
    state.counters["records"] = records;
    state.counters["repeated_keys"] = static_cast<double>(table.Expected.RepeatedKeys);
    state.counters["write_per_second"] = lines / (writeSeconds / runs);
    state.counters["write_of_goal"] = lines / (writeSeconds / runs) / kGoalRecordsPerSecond;
    state.counters["order_ms"] = orderSeconds / runs * 1e3;
    state.counters["write_order_per_second"] = lines / ((writeSeconds + orderSeconds) / runs);
    state.counters["walk_check_ms"] = walkSeconds / runs * 1e3;
    state.counters["bytes_per_record"] = bytes / records;
    state.counters["resident_per_record"] = resident / records;
    state.counters["unordered_bytes_per_record"] = deltaBytes / records;
}
BENCHMARK(BM_WriteLineorder)
    ->ArgNames({"sf_tenths", "announce"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The kinds of writes a round of BM_ColumnsAfterWrites makes.
enum class TMix { Append = 0, Between = 1, Remove = 2 };

// A bulk load of a scale factor's table, its columns built, then rounds of writes each followed by
// an ordering and a reader of the columns; args: the scale factor in tenths, the records per round,
// the mix and whether the ordering and build run in parts on the pool.
void BM_ColumnsAfterWrites(benchmark::State& state) {
    constexpr int kRounds = 8;
    const TTable& table = Table(static_cast<int>(state.range(0)));
    const auto perRound = static_cast<size_t>(state.range(1));
    const auto mix = static_cast<TMix>(state.range(2));
    const bool parallel = state.range(3) != 0;
    const TSsbLineorder& lineorder = table.Lineorder;
    const size_t lines = lineorder.Lines();
    double buildSeconds = 0, orderSeconds = 0, columnsSeconds = 0, bestRound = 1e9;
    std::mt19937_64 random(kSeed);
    for (auto _ : state) {
        auto storage = NewStorage();
        Fill(*storage, lineorder, true);
        storage->Order(parallel);
        auto start = std::chrono::steady_clock::now();
        storage->Columns(parallel);
        buildSeconds += Seconds(start);
        int32_t customer = storage->Columns().Dictionary(0).back();
        const std::array<TStorageDouble, 1> doubles{{{0, 1}}};
        for (int round = 0; round < kRounds; ++round) {
            ++customer;
            bool isNew = false;
            for (size_t index = 0; index < perRound; ++index) {
                const int32_t* items = lineorder.Items(random() % lines);
                std::array<int32_t, TSsbLineorder::kLevels> key{items[0], items[1], items[2], items[3]};
                if (mix == TMix::Remove) {
                    storage->DeleteRecord(key);
                    continue;
                }
                if (mix == TMix::Append) key[0] = customer;
                if (mix == TMix::Between) key[3] = lineorder.Items(random() % lines)[3];
                storage->SetRecord(key, doubles, {}, false, isNew);
            }
            start = std::chrono::steady_clock::now();
            storage->Order(parallel);
            const double order = Seconds(start);
            start = std::chrono::steady_clock::now();
            const TRecordColumns& columns = storage->Columns(parallel);
            const double build = Seconds(start);
            orderSeconds += order;
            columnsSeconds += build;
            // The machine is shared: the best round shows the cost apart from the others' load.
            bestRound = std::min(bestRound, order + build);
            if (columns.Count() != static_cast<uint32_t>(storage->Count())) {
                state.SkipWithError("the columns do not count the records");
                return;
            }
        }
        state.SetIterationTime(buildSeconds);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(table.Expected.Records);
    state.counters["build_ms"] = buildSeconds / runs * 1e3;
    state.counters["order_ms"] = orderSeconds / runs / kRounds * 1e3;
    state.counters["columns_ms"] = columnsSeconds / runs / kRounds * 1e3;
    state.counters["best_round_ms"] = bestRound * 1e3;
}
BENCHMARK(BM_ColumnsAfterWrites)
    ->ArgNames({"sf_tenths", "per_round", "mix", "parallel"})
    ->ArgsProduct({{10}, {1000, 60000}, {0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// After what the console reporter prints: the figures against their goals.
class TStorageReporter : public TFigureReporter {
    void PrintFigures() override {
        std::printf(
            "\nStar schema fact table into one storage (Customer, Part, Supplier, Day; four Doubles), lines "
            "in order-key order:\n");
        for (const Run& run : Runs()) {
            const auto figure = [&run](const char* name) { return Figure(run, name); };
            if (run.run_name.function_name == "BM_ColumnsAfterWrites") continue;
            std::printf("  %s\n", run.run_name.args.c_str());
            std::printf("    %.0f lines, %.0f records (%.0f keys repeated)\n", figure("lines"), figure("records"),
                        figure("repeated_keys"));
            std::printf("    write path   %6.2f M records/s (goal %.0f M/s: %.2f of it)\n",
                        figure("write_per_second") / 1e6, kGoalRecordsPerSecond / 1e6, figure("write_of_goal"));
            std::printf("    order        %8.1f ms; write and order together %.2f M records/s\n", figure("order_ms"),
                        figure("write_order_per_second") / 1e6);
            std::printf("    walk + check %8.1f ms\n", figure("walk_check_ms"));
            std::printf(
                "    heap         %8.1f bytes per record ordered (goal at most %.0f: %.2f of it), %.1f before "
                "ordering\n",
                figure("bytes_per_record"), kGoalBytesPerRecord, figure("bytes_per_record") / kGoalBytesPerRecord,
                figure("unordered_bytes_per_record"));
            std::printf("    resident     %8.1f bytes per record ordered\n", figure("resident_per_record"));
        }
        std::printf(
            "\nCode columns after the bulk load, and per round of writes (mix 0 appended, 1 between, 2 "
            "removed): the ordering, then the reader's columns:\n");
        for (const Run& run : Runs()) {
            if (run.run_name.function_name != "BM_ColumnsAfterWrites") continue;
            const auto figure = [&run](const char* name) { return Figure(run, name); };
            std::printf("  %-48s build %7.1f ms   per round: order %7.1f ms, columns %7.1f ms, best %7.1f ms\n",
                        run.run_name.args.c_str(), figure("build_ms"), figure("order_ms"), figure("columns_ms"),
                        figure("best_round_ms"));
        }
    }

private:
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TStorageReporter>(argc, argv); }
