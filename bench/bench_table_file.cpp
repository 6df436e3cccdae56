// Save and load of a table's storage file on the fact table of the Star Schema Benchmark
// (SsbLineorder.h): the records keyed by Customer, Part, Supplier and Day with four Doubles, saved
// as a database save writes them (through the object file streams, synced to disk) and loaded as a
// database load reads them, into a table storage over dimensions that hold the items. Scale factors
// 0.1 and 1 (about 600,000 and 6,000,000 records). Goal: at least 5 million records per second each
// way.
//
// Each run measures three steps:
// - the save of a storage just written record by record, as a bulk load leaves it (its records
//   still in the delta, so the save orders them first);
// - the load of that file into a new storage;
// - the save of the loaded (ordered) storage.
// Checked: the loaded storage holds the generator's records with its column sums (exact, as in
// bench_storage), walked in key order, and both saves wrote the same bytes. A wrong answer is
// reported with SkipWithError, and the program then exits with 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "SsbLineorder.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"

namespace molvex {
namespace {

using bench::TSsbLineorder;

constexpr double kGoalRecordsPerSecond = 5e6;
constexpr uint64_t kSeed = 19920101;
constexpr int32_t kStorageNumber = 1000;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A database in a directory of its own with the four dimensions of a scale factor's table (items
// numbered as the generator numbers them), the table and what a storage of it must hold.
class TFileWorld {
public:
    explicit TFileWorld(int tenths) : FLineorder(tenths / 10.0, kSeed), FExpected(FLineorder.Expected()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_table_file-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        std::filesystem::create_directories(FDirectory / "Storages");
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        AddDimension(u"Customer", 1, FLineorder.Customers());
        AddDimension(u"Part", 1, FLineorder.Parts());
        AddDimension(u"Supplier", 1, FLineorder.Suppliers());
        AddDimension(u"Day", TSsbLineorder::kFirstDay, TSsbLineorder::kDays);
    }
    ~TFileWorld() {
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    const TSsbLineorder& Lineorder() const { return FLineorder; }
    const TSsbLineorder::TExpected& Expected() const { return FExpected; }

    std::unique_ptr<TTableStorage> NewStorage() const { return std::make_unique<TTableStorage>(nullptr, *FDatabase); }

    // The table's structure, as "Create Table" makes it; the kinds as bench_storage writes them.
    void Shape(TTableStorage& storage) const {
        for (const TDimension* dimension : FDimensions) storage.AddDimension(TLevelDimensions::Describe(*dimension));
        storage.AddDouble(u"Revenue", TValueCalc::vcSum);
        storage.AddDouble(u"SupplyCost", TValueCalc::vcSet);
        storage.AddDouble(u"Quantity", TValueCalc::vcSum);
        storage.AddDouble(u"Discount", TValueCalc::vcMax);
    }

    // Every line written as a single write arrives, which leaves the records in the delta.
    void Fill(TTableStorage& storage) const {
        std::array<TStorageDouble, TSsbLineorder::kDoubles> doubles{};
        for (int32_t field = 0; field < TSsbLineorder::kDoubles; ++field)
            doubles[static_cast<size_t>(field)].Index = field;
        bool isNew = false;
        for (size_t line = 0; line < FLineorder.Lines(); ++line) {
            const double* values = FLineorder.Values(line);
            for (size_t field = 0; field < doubles.size(); ++field) doubles[field].Value = values[field];
            storage.SetRecord(std::span<const int32_t>(FLineorder.Items(line), TSsbLineorder::kLevels), doubles, {},
                              false, isNew);
        }
    }

    // What the database's save does once every list is written: the .temp file becomes the .tdat
    // file that a load reads.
    bool Commit() const {
        std::error_code error;
        std::filesystem::rename(File(u"temp"), File(u"tdat"), error);
        return !error;
    }
    std::string FileBytes() const {
        std::ifstream in(File(u"tdat"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void AddDimension(const TString& name, int32_t first, int32_t count) {
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        auto& added = static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));
        TItemList& items = added.Items();
        items.Init(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<TItem>(&added);
            item->SetNumber(first + i);
            item->SetName(name + u" " + IntToStr(first + i));
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();
        FDimensions.push_back(&added);
    }
    std::filesystem::path File(const char16_t* ext) const {
        return StrToUtf8(ObjectFileName(Utf8ToStr(FDirectory.string()) + u"/Storages", kStorageNumber, ext));
    }

    TSsbLineorder FLineorder;
    TSsbLineorder::TExpected FExpected;
    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 4);
    // Their items are numbered as the generator numbers them, so its keys are the item numbers.
    std::vector<TDimension*> FDimensions;
};

TFileWorld& World(int tenths) {
    static std::map<int, std::unique_ptr<TFileWorld>> worlds;
    auto& world = worlds[tenths];
    if (!world) world = std::make_unique<TFileWorld>(tenths);
    return *world;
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
    for (size_t field = 0; field < sums.size(); ++field)
        if (sums[field] != expected.Sums[field]) {
            char text[200];
            std::snprintf(text, sizeof text, "sum of field %zu %.17g, expected %.17g", field, sums[field],
                          expected.Sums[field]);
            return text;
        }
    return {};
}

// One timed step: false (with the command's lines as the error) when it failed.
template <typename TStep>
bool Timed(benchmark::State& state, const char* name, double& seconds, TStep&& step) {
    TInternalDataCommand command(u"Save Database", u"Database");
    const auto start = std::chrono::steady_clock::now();
    const bool done = step(command);
    seconds += Seconds(start);
    if (!done) {
        std::string message = std::string(name) + " failed:";
        for (const TString& line : command.Output().Lines()) message += " " + StrToUtf8(line);
        state.SkipWithError(message.c_str());
    }
    return done;
}

// A server's host as far as the saves ask it: whether lists may use the shared pool.
class TBenchHost : public TCommandHost {
public:
    explicit TBenchHost(bool parallel) : FParallel(parallel) {}
    bool Parallel() const override { return FParallel; }

private:
    bool FParallel;
};

// args: the scale factor in tenths, and whether the save may order on the shared pool (the server's
// "Parallel" setting, on by default).
void BM_SaveLoadLineorder(benchmark::State& state) {
    const TFileWorld& world = World(static_cast<int>(state.range(0)));
    SetCommandHost(std::make_shared<TBenchHost>(state.range(1) != 0));
    const double records = static_cast<double>(world.Expected().Records);
    double saveWritten = 0, load = 0, saveLoaded = 0, fileBytes = 0;
    for (auto _ : state) {
        std::string written;
        {
            auto storage = world.NewStorage();
            world.Shape(*storage);
            world.Fill(*storage);
            if (!Timed(state, "the save of the written records", saveWritten,
                       [&](TDataCommand& command) { return storage->SaveFile(command.Output(), kStorageNumber); }) ||
                !world.Commit())
                return;
            written = world.FileBytes();
            fileBytes = static_cast<double>(written.size());
        }
        auto storage = world.NewStorage();
        if (!Timed(state, "the load", load,
                   [&](TDataCommand& command) { return storage->LoadFile(command.Output(), kStorageNumber); }))
            return;
        if (const std::string wrong = Check(*storage, world.Expected()); !wrong.empty()) {
            state.SkipWithError(("after the load: " + wrong).c_str());
            return;
        }
        if (!Timed(state, "the save of the loaded records", saveLoaded,
                   [&](TDataCommand& command) { return storage->SaveFile(command.Output(), kStorageNumber); }) ||
            !world.Commit())
            return;
        if (world.FileBytes() != written) {
            state.SkipWithError("the saves of the written and of the loaded records differ");
            return;
        }
        state.SetIterationTime(saveWritten + load + saveLoaded);
    }
    const double runs = static_cast<double>(state.iterations());
    SetCommandHost(nullptr);
    state.counters["records"] = records;
    state.counters["file_bytes_per_record"] = fileBytes / records;
    state.counters["save_written_per_second"] = records / (saveWritten / runs);
    state.counters["load_per_second"] = records / (load / runs);
    state.counters["save_loaded_per_second"] = records / (saveLoaded / runs);
}
BENCHMARK(BM_SaveLoadLineorder)
    ->ArgNames({"sf_tenths", "parallel"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// After what the console reporter prints: the figures against the goal.
class TFileReporter : public TFigureReporter {
    void PrintFigures() override {
        std::printf("\nStar schema fact table saved to and loaded from its storage file (goal %.0f M records/s):\n",
                    kGoalRecordsPerSecond / 1e6);
        for (const Run& run : Runs()) {
            const auto figure = [&run](const char* name) { return Figure(run, name); };
            std::printf("  %s: %.0f records, %.1f file bytes per record\n", run.run_name.args.c_str(),
                        figure("records"), figure("file_bytes_per_record"));
            for (const auto& [label, name] :
                 {std::pair{"save as written", "save_written_per_second"}, std::pair{"load", "load_per_second"},
                  std::pair{"save as loaded", "save_loaded_per_second"}})
                std::printf("    %-16s %6.2f M records/s (%.2f of the goal)\n", label, figure(name) / 1e6,
                            figure(name) / kGoalRecordsPerSecond);
        }
    }

private:
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TFileReporter>(argc, argv); }
