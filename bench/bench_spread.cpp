// "Spread Records" of one value over 1,000,000 records of a table of 2,000,000: the table Plan is
// keyed by Customer (2,000 items) and Product (1,000 items) with the Doubles Amount and Budget and
// the String Note, every combination holding a record; FILTERRANGE selects the first 1,000
// customers, so the spread visits every record and changes half of them. The operation runs
// straight on the table as the command's table list hands it over (its parameters read, the filter
// planned, the sums loaded, the records changed), on one core.
//
// Measured: the spread of DISTRIBUTION=[Amount].[1000000] (each selected record takes 1, in place),
// and the same with CREATE=TRUE, which finds every record of the selection's item product through
// the create walk. Goal: the spread takes at least 10 million records per second. The figures are
// printed at the end against it.
//
// Every run is checked against the construction: the answer is "OK" with Records=1000000 (and with
// CREATE NewRecords=0), every selected record's Amount is the share and every other record keeps
// its own Amount. A wrong answer is reported with SkipWithError, and the program then exits with 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "BenchReporter.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/write/TableRecords.h"
#include "security/UserList.h"
#include "storage/RecordCache.h"

namespace molvex {
namespace {

constexpr int32_t kCustomers = 2000;
constexpr int32_t kSelectedCustomers = 1000;
constexpr int32_t kProducts = 1000;
constexpr int64_t kSelected = int64_t{kSelectedCustomers} * kProducts;
constexpr double kGoalRecordsPerSecond = 10e6;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Zero-padded, so that the name range of FILTERRANGE is the first customers.
TString Name(const char* prefix, int32_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, index);
    return Utf8ToStr(text);
}

// The Amount every record is written with: its own, so that a spread that strays shows.
double OwnAmount(int32_t customer, int32_t product) { return 2.0 + customer * 3 + product; }

// The database with its dimensions Customer and Product and the table Plan of every combination.
class TSpreadWorld {
public:
    TSpreadWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_spread-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        TDimension& customer = AddDimension(u"Customer", "C", kCustomers);
        TDimension& product = AddDimension(u"Product", "P", kProducts);
        FTable = std::make_unique<TTable>(*FDatabase);
        THttpCommandStrings output;
        int32_t added = 0;
        if (!FTable->CreateDimensions({&customer, &product}, output, added) ||
            !FTable->CreateDoubles({u"Amount,Budget"}, output, added) ||
            !FTable->CreateStrings({u"Note"}, output, added)) {
            std::fprintf(stderr, "Create Table failed: %s\n",
                         StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)).c_str());
            std::abort();
        }
        FCustomers = Numbers(customer);
        FProducts = Numbers(product);
    }
    ~TSpreadWorld() {
        FTable.reset();
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    TTableStorage& Storage() const { return FTable->Storage(); }

    // Every record written again with its own Amount, in key order.
    void Fill() const {
        TTableStorage& storage = Storage();
        TRecordCache cache(storage.DimensionsCount());
        std::vector<int32_t> key(2);
        TStorageDouble amount{0, 0};
        for (int32_t c = 0; c < kCustomers; ++c) {
            for (int32_t p = 0; p < kProducts; ++p) {
                key[0] = FCustomers[static_cast<size_t>(c)];
                key[1] = FProducts[static_cast<size_t>(p)];
                amount.Value = OwnAmount(c, p);
                bool isNew = false;
                storage.SetRecordCache(key, {&amount, 1}, {}, cache, false, isNew);
            }
        }
        storage.Order();
    }

    // The operation as Sys, an administrator, runs it; its answer.
    std::string Spread(bool create) const {
        TStringList input{
            u"TABLE=Plan",
            u"FILTERRANGE=[Customer].[" + Name("C", 0) + u"].[" + Name("C", kSelectedCustomers - 1) + u"]",
            u"NEEDALLDIMENSIONS=FALSE", u"DISTRIBUTION=[Amount].[" + IntToStr(kSelected) + u"]"};
        if (create) input.push_back(u"CREATE=TRUE");
        TBenchCommand command(FDatabase, *FDatabase->Users().FindUser(u"Sys"), std::move(input));
        TTableRecords(*FTable).SpreadRecords(TRecordRequest::Bind(command), command);
        return command.Answer();
    }

    // Empty when every selected record holds 1 and every other its own Amount.
    std::string Check() const {
        const TTableStorage& storage = Storage();
        std::string wrong;
        int64_t records = 0;
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t* items, uint32_t record) {
                         const int32_t c = items[0] - FCustomers[0];
                         const int32_t p = items[1] - FProducts[0];
                         const double expected = c < kSelectedCustomers ? 1.0 : OwnAmount(c, p);
                         ++records;
                         if (wrong.empty() && storage.DoubleValue(record, 0) != expected)
                             wrong = "record " + std::to_string(c) + ":" + std::to_string(p) + " holds " +
                                     std::to_string(storage.DoubleValue(record, 0)) + ", expected " +
                                     std::to_string(expected);
                     });
        if (wrong.empty() && records != int64_t{kCustomers} * kProducts)
            wrong = std::to_string(records) + " records, expected " + std::to_string(int64_t{kCustomers} * kProducts);
        return wrong;
    }

private:
    // Items numbered in name order from 1, made as a load makes them.
    TDimension& AddDimension(const TString& name, const char* prefix, int32_t count) {
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        auto& made = static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));
        TItemList& items = made.Items();
        items.Init(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<TItem>(&made);
            item->SetNumber(1 + i);
            item->SetName(Name(prefix, i));
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();
        return made;
    }
    static std::vector<int32_t> Numbers(TDimension& dimension) {
        std::vector<int32_t> numbers;
        for (size_t i = 0; i < dimension.Items().Count(); ++i) numbers.push_back(dimension.Items().Item(i).Number());
        return numbers;
    }

    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 1);
    std::unique_ptr<TTable> FTable;
    std::vector<int32_t> FCustomers;
    std::vector<int32_t> FProducts;
};

TSpreadWorld& World() {
    static TSpreadWorld world;
    return world;
}

void BM_SpreadRecords(benchmark::State& state) {
    const bool create = state.range(0) != 0;
    const std::string expected = "OK|Records=" + std::to_string(kSelected) + (create ? "|NewRecords=0" : "");
    double seconds = 0;
    for (auto _ : state) {
        World().Fill();
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = World().Spread(create);
        const double spread = Seconds(start);
        state.SetIterationTime(spread);
        seconds += spread;
        if (answer != expected) {
            state.SkipWithError(("answered " + answer + ", expected " + expected).c_str());
            return;
        }
        const std::string wrong = World().Check();
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
    }
    const double perSecond = static_cast<double>(kSelected) / (seconds / static_cast<double>(state.iterations()));
    state.counters["records"] = static_cast<double>(kSelected);
    state.counters["records_per_second"] = perSecond;
    state.counters["of_goal"] = perSecond / kGoalRecordsPerSecond;
}
BENCHMARK(BM_SpreadRecords)
    ->ArgNames({"create"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// After what the console reporter prints: the figures against the goal.
class TSpreadReporter : public TFigureReporter {
    void PrintFigures() override {
        std::printf("\nSpread Records of one value over %lld of %lld records (Customer x Product):\n",
                    static_cast<long long>(kSelected), static_cast<long long>(int64_t{kCustomers} * kProducts));
        for (const Run& run : Runs()) {
            const auto figure = [&run](const char* name) { return Figure(run, name); };
            std::printf("  %-12s %6.2f M records/s (goal %.0f M/s: %.2f of it)\n", run.run_name.args.c_str(),
                        figure("records_per_second") / 1e6, kGoalRecordsPerSecond / 1e6, figure("of_goal"));
        }
    }

private:
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TSpreadReporter>(argc, argv); }
