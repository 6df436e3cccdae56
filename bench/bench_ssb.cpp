// The storage engine on the Star Schema Benchmark, as a client would use it: the fact table of
// SsbLineorder.h written into the storage of one table (Lineorder) keyed by Customer, Part, Supplier
// and Day through the record write path, then consolidations asked with the request lines a client
// sends (q8 to q10 with calculated columns; q9 looks up the same table, q10 reads the answer's
// total), each sequentially (PARALLEL=FALSE) and with the server's threads per query (8 unless
// --threads says otherwise), several times, planned, consolidated and answered as the server would
// answer them.
//
// The model: the dimensions Customer, Part and Supplier with items named as the benchmark names
// them ("Customer#000000001"), numbered from 1000 as the server numbers new items; the Suppliers
// carry the attributes "Region" and "Nation" and sit in the tree Geography (regions above nations
// above suppliers), the Parts carry "Manufacturer", "Category" and "Brand"; and the database's
// fixed Day dimension, converted to Year and Month through the calendar's links. The attributes are
// drawn from each item's number, so the same seed gives the same model.
//
// Measured: the write path in records per second on one core (the writer announcing its next
// records, as a writer of many records does; the best of three writes), the ordering of the
// storage, and its resident and heap bytes per record; per query the best and the median time of
// the whole request (filters, plan, consolidation and the JSON answer), and the planning part
// alone. Goals: at least 5 million records per second and at most 80 bytes per record.
//
// Variants of the facts (--variant): whole numbers as the generator makes them; cents, Revenue and
// SupplyCost as amounts of two decimals, whose sums round (a parallel consolidation then adds each
// result record's values in record order); days, the table keyed by Day, Customer, Part and
// Supplier, so that its records come in day order and consecutive records share their year and
// month.
//
// With --out the program also writes what DuckDB needs to answer the same questions (bench/duckdb
// reads it): the records of the storage as lineorder.csv and the dimensions' items with their
// attributes as customer.csv, part.csv and supplier.csv (data/), and our answers (one CSV per
// query, answers/), the times (times.csv), the load figures (load.csv) and the request lines of
// each query (queries.txt). The answers are checked here as far as this program can: the storage
// holds what the generator says, every query answers, and the sequential and parallel answers are
// identical. A failed check exits with 1.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchCommand.h"
#include "SsbLineorder.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/FieldsFilterParser.h"
#include "model/tables/query/ItemsFilterPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordRequest.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"
#include "security/User.h"
#include "security/UserList.h"
#include "storage/ConsolidationStorage.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {
namespace {

using bench::TSsbLineorder;
using TClock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 19920101;
// The server numbers new items from 1000; lower numbers mark built-in objects.
constexpr int32_t kFirstNumber = 1000;
// How many records ahead the writer announces.
constexpr size_t kAhead = 16;
// The write is timed this many times, each into a new storage; the best counts.
constexpr int32_t kWritePasses = 3;
constexpr double kGoalRecordsPerSecond = 5e6;
constexpr double kGoalBytesPerRecord = 80;
// The table the records live in, as a request names it.
constexpr TStringView kFactTable = u"Lineorder";

// The benchmark's nations in the order of their keys, with their regions.
constexpr const char16_t* kRegions[] = {u"AFRICA", u"AMERICA", u"ASIA", u"EUROPE", u"MIDDLE EAST"};
constexpr struct {
    const char16_t* Name;
    int Region;
} kNations[] = {
    {u"ALGERIA", 0},      {u"ARGENTINA", 1},  {u"BRAZIL", 1},  {u"CANADA", 1},         {u"EGYPT", 4},
    {u"ETHIOPIA", 0},     {u"FRANCE", 3},     {u"GERMANY", 3}, {u"INDIA", 2},          {u"INDONESIA", 2},
    {u"IRAN", 4},         {u"IRAQ", 4},       {u"JAPAN", 2},   {u"JORDAN", 4},         {u"KENYA", 0},
    {u"MOROCCO", 0},      {u"MOZAMBIQUE", 0}, {u"PERU", 1},    {u"CHINA", 2},          {u"ROMANIA", 3},
    {u"SAUDI ARABIA", 4}, {u"VIETNAM", 2},    {u"RUSSIA", 3},  {u"UNITED KINGDOM", 3}, {u"UNITED STATES", 1}};

// The questions, as a client phrases them. The one-thread run adds PARALLEL=FALSE.
struct TQuery {
    const char* Name;
    std::vector<TString> Lines;
};
TString Padded(const char* prefix, int32_t number, int digits);

// q7 filters the first level: about one city's customers (every 250th, spread over all of them), a
// few records under each.
TString CityCustomers(int32_t customers) {
    TString filter = u"FILTER=";
    for (int32_t key = 7; key <= customers; key += 250) {
        if (key > 7) filter += u",";
        filter += u"[Customer].[" + Padded("Customer#", key, 9) + u"]";
    }
    return filter;
}

std::vector<TQuery> Queries(int32_t customers) {
    return {
        {"q1", {u"DIMENSION=Year", u"SUM=Revenue"}},
        {"q2", {u"DIMENSION=Year", u"SUM=Revenue", u"FILTER=[Supplier].[Geography].[AMERICA]"}},
        {"q3",
         {u"DIMENSION=Supplier", u"DIMENSION=Year", u"SUM=Revenue", u"COUNT=Quantity.Lines",
          u"MIN=Quantity.MinQuantity", u"MAX=Quantity.MaxQuantity",
          u"FILTERFIELD=[Discount].[GE].[1],[Discount].[LE].[3]"}},
        {"q4", {u"DIMENSION=Part", u"SUM=Revenue", u"SORT=[Revenue].[desc]", u"MAXRECORDS=10"}},
        {"q5", {u"DIMENSION=Month", u"SUM=Revenue", u"FILTERATTRIBUTE=[Part].[Category].[MFGR#12]"}},
        {"q6", {u"DIMENSION=Year", u"COUNTITEMS=Customer"}},
        {"q7", {u"DIMENSION=Year", u"SUM=Revenue", CityCustomers(customers)}},
        // A calculated column by the request's visual script, and the same request without it: the
        // difference is the visual's share.
        {"q8",
         {u"DIMENSION=Part", u"SUM=Revenue", u"SUM=SupplyCost", u"CALCDOUBLE=Total", u"VISUALGROUP=Total",
          u"VISUALGROUPTEXT=Add(Field(Revenue), Field(SupplyCost))"}},
        {"q8p", {u"DIMENSION=Part", u"SUM=Revenue", u"SUM=SupplyCost"}},
        // Each customer's revenue of the year before, looked up in the same table for every row: the
        // row's Customer and Year select the records, the Year shifted by the date offset.
        {"q9",
         {u"DIMENSION=Customer", u"DIMENSION=Year", u"SUM=Revenue", u"CALCDOUBLE=Previous", u"VISUALGROUP=Previous",
          u"VISUALITEM=Lookup", u"VISUALITEMID=l", u"VISUALITEMINPUT=", u"VISUALITEMINPUT=", u"VISUALITEMINPUT=",
          u"VISUALITEMINPUT=" + TString(kFactTable), u"VISUALITEMINPUT=Revenue", u"VISUALITEMINPUT=Sum",
          u"VISUALITEMINPUT=-1", u"VISUALITEMINPUT=[Customer],[Year]"}},
        // Each part's share of the revenue of all parts: the visual reads the answer's total.
        {"q10",
         {u"DIMENSION=Part", u"SUM=Revenue", u"CALCDOUBLE=Share", u"VISUALGROUP=Share",
          u"VISUALGROUPTEXT=Percent(Field(Revenue), FieldSum(Revenue), 0)"}},
    };
}

struct TOptions {
    double ScaleFactor = 0.1;
    std::filesystem::path Out;
    int32_t Runs = 5;
    int32_t Threads = 8;
    // Only the query of that name (for a profile); all when empty.
    std::string Query;
    // whole, cents or days.
    std::string Variant = "whole";
    bool Cents() const { return Variant == "cents"; }
    bool DayFirst() const { return Variant == "days"; }
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const auto value = [&](std::string_view name, std::string& text) {
            if (argument.substr(0, name.size()) != name) return false;
            text = std::string(argument.substr(name.size()));
            return true;
        };
        std::string text;
        if (value("--sf=", text)) {
            options.ScaleFactor = std::atof(text.c_str());
        } else if (value("--out=", text)) {
            options.Out = text;
        } else if (value("--runs=", text)) {
            options.Runs = std::atoi(text.c_str());
        } else if (value("--threads=", text)) {
            options.Threads = std::atoi(text.c_str());
        } else if (value("--query=", text)) {
            options.Query = text;
        } else if (value("--variant=", text)) {
            options.Variant = text;
        } else {
            std::fprintf(stderr,
                         "usage: bench_ssb [--sf=<scale factor, 0.1>] [--out=<directory>] [--runs=<5>] "
                         "[--threads=<8>] [--query=<q1 to q10, q8p>] [--variant=<whole, cents, days>]\n");
            return false;
        }
    }
    const bool known = options.Variant == "whole" || options.Cents() || options.DayFirst();
    return known && options.ScaleFactor > 0 && options.Runs > 0 && options.Threads > 0;
}

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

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

uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

TString Padded(const char* prefix, int32_t number, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, number);
    return Utf8ToStr(text);
}

// The day number of the generator (days since 1899-12-30) as the Day dimension numbers it.
int32_t DayItemNumber(int32_t day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{year{1899} / December / 30} + days{day}};
    return static_cast<int32_t>(date.year()) * 10000 + static_cast<int32_t>(static_cast<unsigned>(date.month())) * 100 +
           static_cast<int32_t>(static_cast<unsigned>(date.day()));
}

// Threads per query, as the server's setting gives them to every request.
class TBenchHost : public TCommandHost {
public:
    explicit TBenchHost(int32_t threads) : FThreads(threads) {}
    TServerFacts ServerFacts() const override {
        TServerFacts facts;
        facts.DataServiceMaxThreadsPerQuery = FThreads;
        return facts;
    }

private:
    int32_t FThreads;
};

// The database with its three dimensions and the tree Geography, and the fact table Lineorder, whose
// storage the records are written into straight (it has no visual and no links). A table of the
// database rather than a storage of its own, so that a Lookup finds it by name.
class TSsbWorld {
public:
    TSsbWorld(const TSsbLineorder& lineorder, bool dayFirst) : FDayFirst(dayFirst) {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_ssb-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        FCustomer = &AddDimension(u"Customer", lineorder.Customers(),
                                  [](TItem& item, int32_t key) { item.SetName(Padded("Customer#", key, 9)); });
        FPart = &AddDimension(u"Part", lineorder.Parts(), [](TItem& item, int32_t key) {
            item.SetName(Padded("Part#", key, 9));
            const uint64_t draw = Mix(static_cast<uint64_t>(key) * 3 + 1);
            const int32_t manufacturer = 1 + static_cast<int32_t>(draw % 5);
            const int32_t category = manufacturer * 10 + 1 + static_cast<int32_t>(draw / 5 % 5);
            const int32_t brand = category * 100 + 1 + static_cast<int32_t>(draw / 25 % 40);
            item.AddAttribute(u"Manufacturer", u"MFGR#" + IntToStr(manufacturer));
            item.AddAttribute(u"Category", u"MFGR#" + IntToStr(category));
            item.AddAttribute(u"Brand", u"MFGR#" + IntToStr(brand));
        });
        FSupplier = &AddDimension(u"Supplier", lineorder.Suppliers(), [](TItem& item, int32_t key) {
            item.SetName(Padded("Supplier#", key, 9));
            const auto& nation = kNations[Mix(static_cast<uint64_t>(key) * 3 + 2) % std::size(kNations)];
            item.AddAttribute(u"Region", kRegions[nation.Region]);
            item.AddAttribute(u"Nation", nation.Name);
        });
        BuildGeography();
        if (dayFirst) FLevels.AddDimension(*Dimensions().DayDimension());
        FLevels.AddDimension(*FCustomer);
        FLevels.AddDimension(*FPart);
        FLevels.AddDimension(*FSupplier);
        if (!dayFirst) FLevels.AddDimension(*Dimensions().DayDimension());
        FStorage.AddDouble(u"Revenue", TValueCalc::vcSum);
        FStorage.AddDouble(u"SupplyCost", TValueCalc::vcSet);
        FStorage.AddDouble(u"Quantity", TValueCalc::vcSum);
        FStorage.AddDouble(u"Discount", TValueCalc::vcMax);
    }
    ~TSsbWorld() {
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    const std::shared_ptr<TDatabase>& Database() const { return FDatabase; }
    TDimensionList& Dimensions() const { return FDatabase->Dimensions(); }
    TUser& Sys() const { return *FDatabase->Users().FindUser(u"Sys"); }
    TStorage& Storage() { return FStorage; }
    const TLevelDimensions& Levels() const { return FLevels; }
    const TDimension& Customer() const { return *FCustomer; }
    const TDimension& Part() const { return *FPart; }
    const TDimension& Supplier() const { return *FSupplier; }
    // The storage's level of Customer, Part, Supplier and Day, in the generator's order.
    std::array<int32_t, TSsbLineorder::kLevels> LevelOf() const {
        return FDayFirst ? std::array<int32_t, 4>{1, 2, 3, 0} : std::array<int32_t, 4>{0, 1, 2, 3};
    }

private:
    // Items numbered from kFirstNumber, in the order of the benchmark's keys (from 1).
    TDimension& AddDimension(const char16_t* name, int32_t count,
                             const std::function<void(TItem&, int32_t)>& describe) const {
        auto made = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        made->SetName(name);
        auto& dimension = static_cast<TDimension&>(Dimensions().InsertIdentifier(std::move(made)));
        TItemList& items = dimension.Items();
        items.Init(static_cast<size_t>(count));
        for (int32_t key = 1; key <= count; ++key) {
            auto item = std::make_unique<TItem>(&dimension);
            item->SetNumber(kFirstNumber - 1 + key);
            describe(*item, key);
            items.SetIdentifier(std::move(item), static_cast<size_t>(key - 1));
        }
        items.SortNames();
        return dimension;
    }

    // Regions above nations above suppliers, as the attributes place them.
    void BuildGeography() {
        TBenchCommand create(FDatabase, Sys(), {u"Tree=Geography"});
        TTree* tree = FSupplier->Trees().CreateTree(create, false);
        if (tree == nullptr) {
            std::fprintf(stderr, "Create Tree failed: %s\n", create.OutputAnswer().c_str());
            std::abort();
        }
        const TItemList& items = FSupplier->Items();
        tree->Reserve(static_cast<int32_t>(items.Count()));
        std::vector<TTreeSum*> regions;
        for (const char16_t* region : kRegions) regions.push_back(&tree->Top().AddSum(region));
        std::vector<TTreeSum*> nations;
        for (const auto& nation : kNations)
            nations.push_back(&regions[static_cast<size_t>(nation.Region)]->AddSum(nation.Name));
        for (size_t index = 0; index < items.Count(); ++index) {
            TItem& item = items.Item(index);
            const TString nation = item.GetAttribute(u"Nation");
            for (size_t at = 0; at < std::size(kNations); ++at)
                if (nation == kNations[at].Name) nations[at]->AppendItem(item);
        }
        tree->Recalculate();
    }

    std::filesystem::path FDirectory;
    bool FDayFirst = false;
    // An empty table; its levels and fields come as the bench's storage had them (the Doubles keep
    // their own value calculations, which "Create Table" would make Set).
    TTable& AddTable() const {
        auto made = std::make_unique<TTable>(*FDatabase);
        made->SetName(TString(kFactTable));
        return static_cast<TTable&>(FDatabase->Tables().InsertIdentifier(std::move(made)));
    }

    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 1);
    TDimension* FCustomer = nullptr;
    TDimension* FPart = nullptr;
    TDimension* FSupplier = nullptr;
    TStorage& FStorage = AddTable().Storage();
    TLevelDimensions FLevels{FStorage, FDatabase->Dimensions()};
};

// ---- Filling ----------------------------------------------------------------------------------

struct TLoad {
    size_t Lines = 0;
    int64_t Records = 0;
    double WriteSeconds = 0;
    double OrderSeconds = 0;
    double ResidentPerRecord = 0;
    double HeapPerRecord = 0;
    // The code columns, built once after the load as the first consolidation would, and the memory
    // with them.
    double ColumnSeconds = 0;
    double ResidentWithColumns = 0;
    double HeapWithColumns = 0;
};

// The generator's lines as the storage keys them: item numbers, days as the Day dimension's.
std::vector<int32_t> StorageKeys(const TSsbLineorder& lineorder, const std::array<int32_t, 4>& levelOf) {
    std::vector<int32_t> days(TSsbLineorder::kDays);
    for (int32_t day = 0; day < TSsbLineorder::kDays; ++day)
        days[static_cast<size_t>(day)] = DayItemNumber(TSsbLineorder::kFirstDay + day);
    std::vector<int32_t> keys(lineorder.Lines() * TSsbLineorder::kLevels);
    for (size_t line = 0; line < lineorder.Lines(); ++line) {
        const int32_t* items = lineorder.Items(line);
        int32_t* key = &keys[line * TSsbLineorder::kLevels];
        key[levelOf[0]] = kFirstNumber - 1 + items[0];
        key[levelOf[1]] = kFirstNumber - 1 + items[1];
        key[levelOf[2]] = kFirstNumber - 1 + items[2];
        key[levelOf[3]] = days[static_cast<size_t>(items[3] - TSsbLineorder::kFirstDay)];
    }
    return keys;
}

// Writes every line through the write path; the seconds it took.
double Write(TStorage& storage, const TSsbLineorder& lineorder, const std::vector<int32_t>& keys) {
    std::array<TStorageDouble, TSsbLineorder::kDoubles> doubles{};
    for (int32_t field = 0; field < TSsbLineorder::kDoubles; ++field) doubles[static_cast<size_t>(field)].Index = field;
    const auto key = [&keys](size_t line) {
        return std::span<const int32_t>(&keys[line * TSsbLineorder::kLevels], TSsbLineorder::kLevels);
    };
    const size_t lines = lineorder.Lines();
    bool isNew = false;
    const auto start = TClock::now();
    for (size_t line = 0; line < lines; ++line) {
        if (line + kAhead < lines) storage.Prefetch(key(line + kAhead));
        const double* values = lineorder.Values(line);
        for (size_t field = 0; field < doubles.size(); ++field) doubles[field].Value = values[field];
        storage.SetRecord(key(line), doubles, {}, false, isNew);
    }
    return Seconds(start);
}

// The best write of several into new storages of the same shape (the others are dropped), the
// ordering, and the memory of the storage that stays.
TLoad Fill(TStorage& storage, const TSsbLineorder& lineorder, const std::vector<int32_t>& keys) {
    TLoad load;
    load.Lines = lineorder.Lines();
    load.WriteSeconds = std::numeric_limits<double>::infinity();
    for (int32_t pass = 1; pass < kWritePasses; ++pass) {
        TStorage scratch;
        scratch.Assign(storage);
        load.WriteSeconds = std::min(load.WriteSeconds, Write(scratch, lineorder, keys));
    }
    malloc_trim(0);
    const size_t heapBefore = HeapInUse();
    const size_t residentBefore = ResidentBytes();
    load.WriteSeconds = std::min(load.WriteSeconds, Write(storage, lineorder, keys));
    const auto start = TClock::now();
    storage.Order();
    load.OrderSeconds = Seconds(start);
    malloc_trim(0);
    load.Records = storage.Count();
    const double records = static_cast<double>(std::max<int64_t>(1, load.Records));
    load.HeapPerRecord = static_cast<double>(HeapInUse() - heapBefore) / records;
    load.ResidentPerRecord = (static_cast<double>(ResidentBytes()) - static_cast<double>(residentBefore)) / records;
    const auto columnsStart = TClock::now();
    storage.Columns(true);
    load.ColumnSeconds = Seconds(columnsStart);
    malloc_trim(0);
    load.HeapWithColumns = static_cast<double>(HeapInUse() - heapBefore) / records;
    load.ResidentWithColumns = (static_cast<double>(ResidentBytes()) - static_cast<double>(residentBefore)) / records;
    return load;
}

// The machine's floor for a scan: the best of several streaming reads of 1 GiB, split over that
// many threads, in GB/s.
double StreamingRead(int32_t threads) {
    constexpr size_t kWords = (size_t{1} << 30) / sizeof(uint64_t);
    static const std::vector<uint64_t> memory = [] {
        std::vector<uint64_t> words(kWords);
        for (size_t index = 0; index < words.size(); ++index) words[index] = index;
        return words;
    }();
    double best = std::numeric_limits<double>::infinity();
    std::vector<uint64_t> sums(static_cast<size_t>(threads));
    for (int32_t round = 0; round < 7; ++round) {
        const auto start = TClock::now();
        std::vector<std::thread> workers;
        for (int32_t thread = 0; thread < threads; ++thread)
            workers.emplace_back([&sums, thread, threads] {
                const size_t begin = kWords / static_cast<size_t>(threads) * static_cast<size_t>(thread);
                const size_t end = thread + 1 == threads ? kWords : begin + kWords / static_cast<size_t>(threads);
                uint64_t sum = 0;
                for (size_t index = begin; index < end; ++index) sum += memory[index];
                sums[static_cast<size_t>(thread)] = sum;
            });
        for (std::thread& worker : workers) worker.join();
        best = std::min(best, Seconds(start));
    }
    uint64_t total = 0;
    for (const uint64_t sum : sums) total += sum;
    if (total != kWords / 2 * (kWords - 1)) std::printf("  the streaming read summed wrongly\n");
    return static_cast<double>(kWords * sizeof(uint64_t)) / best / 1e9;
}

// The record count and the column sums over a walk against the generator's own.
std::string CheckFill(const TStorage& storage, const TSsbLineorder::TExpected& expected) {
    if (storage.Count() != static_cast<int64_t>(expected.Records))
        return "records " + std::to_string(storage.Count()) + ", expected " + std::to_string(expected.Records);
    std::array<double, TSsbLineorder::kDoubles> sums{};
    storage.Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t*, uint32_t position) {
                     for (int32_t field = 0; field < TSsbLineorder::kDoubles; ++field)
                         sums[static_cast<size_t>(field)] += storage.DoubleColumn(field)[position];
                 });
    for (size_t field = 0; field < sums.size(); ++field)
        if (sums[field] != expected.Sums[field])
            return "the sum of field " + std::to_string(field) + " differs from the generator's";
    return {};
}

// ---- Asking -------------------------------------------------------------------------------------

struct TAnswer {
    bool Ok = false;
    std::string Error;
    std::string Json;
    bool Parallel = false;
    double PlanSeconds = 0;
    double Seconds = 0;
};

// One request from its lines to its JSON answer: the item and field filters in the order of their
// lines, the columns and sort, the plan, the consolidation and the answer's records.
TAnswer Ask(TSsbWorld& world, const TQuery& query, bool parallel) {
    TStringList input(query.Lines.begin(), query.Lines.end());
    if (!parallel) input.push_back(u"PARALLEL=FALSE");
    TBenchCommand command(world.Database(), world.Sys(), std::move(input));
    TAnswer answer;
    const auto start = TClock::now();
    TItemsFilterPlanner filter(world.Levels(), world.Dimensions(), command);
    TStorageFieldsFilter fields(world.Storage());
    TFieldsFilterParser fieldsParser(world.Levels(), fields);
    const TRecordRequest request = TRecordRequest::Bind(command);
    TConsolidationPlanner planner(world.Levels(), world.Dimensions(), TConsolidationOptions::Of(request.Switches),
                                  &filter);
    // As Consolidate Records: its visual lines fill calculated columns.
    planner.AllowCalculated();
    TStorageItemsFilter items(world.Storage().DimensionsCount());
    TConsolidationStorage result;
    bool done = true;
    for (size_t line = 1; done && line < command.Input().Count(); ++line) {
        const TString key = StrKeyName(command.Input()[line]);
        const TString value = StrValuePart(command.Input()[line]);
        if (key == u"FILTER") {
            done = filter.AddItem(value, 0, true, true);
        } else if (key == u"FILTERATTRIBUTE") {
            done = filter.AddAttribute(value, 0, true);
        } else if (key == u"FILTERFIELD") {
            done = fieldsParser.AddField(value, command.Output());
        }
    }
    for (const TRecordParameter& parameter : request.Parameters) {
        if (!done) break;
        done = planner.Add(command, parameter);
    }
    if (done) {
        filter.LoadTreeFactor(nullptr);
        filter.CheckAttributeDimensions();
        done = planner.CreateDateGroups(command.Output());
    }
    if (done) filter.LoadAndOptimize(false, planner.Conversions(), items);
    answer.PlanSeconds = Seconds(start);
    done = done && planner.ConsolidateRecordsToOutput(command, result, &items, &fields);
    answer.Json = command.JsonAnswer();
    answer.Seconds = Seconds(start);
    answer.Ok = done;
    answer.Parallel = command.Parallel();
    if (!done) answer.Error = command.OutputAnswer();
    return answer;
}

struct TTimes {
    double Best = 0;
    double Median = 0;
    double PlanMedian = 0;
    bool Parallel = false;
};

// One answer to keep and the times of runs more; false when a run fails or answers otherwise.
bool Measure(TSsbWorld& world, const TQuery& query, bool parallel, int32_t runs, TAnswer& first, TTimes& times) {
    first = Ask(world, query, parallel);
    if (!first.Ok) return false;
    std::vector<double> seconds;
    std::vector<double> plan;
    for (int32_t run = 0; run < runs; ++run) {
        const TAnswer answer = Ask(world, query, parallel);
        if (!answer.Ok || answer.Json != first.Json) {
            first.Error = "run " + std::to_string(run + 1) + " answered otherwise than the first";
            return false;
        }
        seconds.push_back(answer.Seconds);
        plan.push_back(answer.PlanSeconds);
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(plan.begin(), plan.end());
    times.Best = seconds.front();
    times.Median = seconds[seconds.size() / 2];
    times.PlanMedian = plan[plan.size() / 2];
    times.Parallel = first.Parallel;
    return true;
}

// The fields and records of a JSON answer, without its statistic (which tells a parallel run).
std::string Records(const std::string& json) { return json.substr(0, json.find("\"statistic\":")); }

// Where two answers part: the text around the first differing character of each.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    const size_t from = at > 60 ? at - 60 : 0;
    return "at " + std::to_string(at) + ": ..." + a.substr(from, 120) + "... against ..." + b.substr(from, 120) + "...";
}

// ---- Writing for DuckDB -------------------------------------------------------------------------

// A buffered file of CSV lines.
class TCsvFile {
public:
    explicit TCsvFile(const std::filesystem::path& path) : FFile(std::fopen(path.c_str(), "wb")) {
        if (FFile == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~TCsvFile() {
        Flush();
        std::fclose(FFile);
    }
    TCsvFile& Text(std::string_view text) {
        Separate();
        if (text.find_first_of(",\"\n") == std::string_view::npos) {
            FBuffer += text;
            return *this;
        }
        FBuffer += '"';
        for (const char c : text) FBuffer += c == '"' ? std::string("\"\"") : std::string(1, c);
        FBuffer += '"';
        return *this;
    }
    TCsvFile& Text(const TString& text) { return Text(StrToUtf8(text)); }
    TCsvFile& Number(double value) {
        Separate();
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        FBuffer.append(text, end);
        return *this;
    }
    TCsvFile& Number(int64_t value) {
        Separate();
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        FBuffer.append(text, end);
        return *this;
    }
    void End() {
        FBuffer += '\n';
        FFirst = true;
        if (FBuffer.size() > (1u << 20)) Flush();
    }

private:
    void Separate() {
        if (!FFirst) FBuffer += ',';
        FFirst = false;
    }
    void Flush() {
        std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile);
        FBuffer.clear();
    }

    std::FILE* FFile;
    std::string FBuffer;
    bool FFirst = true;
};

void WriteData(TSsbWorld& world, const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    {
        TCsvFile file(directory / "customer.csv");
        file.Text("c_custkey").Text("c_name").End();
        const TItemList& items = world.Customer().Items();
        for (size_t index = 0; index < items.Count(); ++index)
            file.Number(int64_t{items.Item(index).Number()}).Text(items.Item(index).Name()).End();
    }
    {
        TCsvFile file(directory / "part.csv");
        file.Text("p_partkey").Text("p_name").Text("p_mfgr").Text("p_category").Text("p_brand").End();
        const TItemList& items = world.Part().Items();
        for (size_t index = 0; index < items.Count(); ++index) {
            const TItem& item = items.Item(index);
            file.Number(int64_t{item.Number()}).Text(item.Name()).Text(item.GetAttribute(u"Manufacturer"));
            file.Text(item.GetAttribute(u"Category")).Text(item.GetAttribute(u"Brand")).End();
        }
    }
    {
        TCsvFile file(directory / "supplier.csv");
        file.Text("s_suppkey").Text("s_name").Text("s_nation").Text("s_region").End();
        const TItemList& items = world.Supplier().Items();
        for (size_t index = 0; index < items.Count(); ++index) {
            const TItem& item = items.Item(index);
            file.Number(int64_t{item.Number()}).Text(item.Name()).Text(item.GetAttribute(u"Nation"));
            file.Text(item.GetAttribute(u"Region")).End();
        }
    }
    // The records as the storage holds them; days as the Day items' names (ISO dates).
    TCsvFile file(directory / "lineorder.csv");
    file.Text("lo_custkey").Text("lo_partkey").Text("lo_suppkey").Text("lo_orderdate");
    file.Text("lo_revenue").Text("lo_supplycost").Text("lo_quantity").Text("lo_discount").End();
    const TItemList& days = world.Dimensions().DayDimension()->Items();
    int32_t lastDay = -1;
    std::string dayName;
    const TStorage& storage = world.Storage();
    const std::array<int32_t, 4> levelOf = world.LevelOf();
    storage.Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t* items, uint32_t position) {
                     const int32_t day = items[levelOf[3]];
                     if (day != lastDay) {
                         lastDay = day;
                         dayName = StrToUtf8(days.FindItem(lastDay)->Name());
                     }
                     file.Number(int64_t{items[levelOf[0]]}).Number(int64_t{items[levelOf[1]]});
                     file.Number(int64_t{items[levelOf[2]]}).Text(dayName);
                     for (int32_t field = 0; field < TSsbLineorder::kDoubles; ++field)
                         file.Number(storage.DoubleColumn(field)[position]);
                     file.End();
                 });
}

// The fields and records of a JSON answer as CSV: field names, then one line per record.
bool WriteAnswer(const std::string& json, const std::filesystem::path& path) {
    boost::system::error_code error;
    const boost::json::value answer = boost::json::parse(json, error);
    const boost::json::object* result = !error && answer.is_object() && answer.as_object().contains("result")
                                            ? answer.at("result").if_object()
                                            : nullptr;
    if (result == nullptr || !result->contains("fields") || !result->contains("records")) return false;
    TCsvFile file(path);
    for (const boost::json::value& field : result->at("fields").as_array())
        file.Text(std::string_view(field.at("name").as_string()));
    file.End();
    for (const boost::json::value& record : result->at("records").as_array()) {
        for (const boost::json::value& value : record.as_array()) {
            if (value.is_string()) {
                file.Text(std::string_view(value.as_string()));
            } else if (value.is_int64()) {
                file.Number(value.as_int64());
            } else if (value.is_uint64()) {
                file.Number(static_cast<int64_t>(value.as_uint64()));
            } else if (value.is_double()) {
                file.Number(value.as_double());
            } else {
                file.Text("");
            }
        }
        file.End();
    }
    return true;
}

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    using namespace molvex;
    TOptions options;
    if (!ReadOptions(argc, argv, options)) return 2;
    SetCommandHost(std::make_shared<TBenchHost>(options.Threads));

    std::printf("Star schema benchmark, scale factor %g, %s: generating...\n", options.ScaleFactor,
                options.Cents()      ? "Revenue and SupplyCost in cents"
                : options.DayFirst() ? "records in day order (Day the first level)"
                                     : "whole numbers");
    std::fflush(stdout);
    const TSsbLineorder lineorder(options.ScaleFactor, kSeed, options.Cents());
    const TSsbLineorder::TExpected expected = lineorder.Expected();
    TSsbWorld world(lineorder, options.DayFirst());
    const std::vector<int32_t> keys = StorageKeys(lineorder, world.LevelOf());
    const TLoad load = Fill(world.Storage(), lineorder, keys);
    bool failed = false;
    if (const std::string wrong = CheckFill(world.Storage(), expected); !wrong.empty()) {
        std::printf("FAILED: the storage holds the wrong records: %s\n", wrong.c_str());
        failed = true;
    }
    const double writeRate = static_cast<double>(load.Lines) / load.WriteSeconds;
    std::printf("  %zu lines written as %lld records (Customer %d, Part %d, Supplier %d, Day)\n", load.Lines,
                static_cast<long long>(load.Records), lineorder.Customers(), lineorder.Parts(), lineorder.Suppliers());
    std::printf("  write path  %7.2f M records/s on one core (goal %.0f M/s: %.2f of it); order %.0f ms\n",
                writeRate / 1e6, kGoalRecordsPerSecond / 1e6, writeRate / kGoalRecordsPerSecond,
                load.OrderSeconds * 1e3);
    std::printf(
        "  memory      %7.1f resident bytes per record, %.1f heap; with the code columns %.1f resident, "
        "%.1f heap (goal at most %.0f)\n",
        load.ResidentPerRecord, load.HeapPerRecord, load.ResidentWithColumns, load.HeapWithColumns,
        kGoalBytesPerRecord);
    std::printf("  columns     built in %.1f ms after the load (%d threads)\n", load.ColumnSeconds * 1e3,
                options.Threads);
    const double streamOne = StreamingRead(1);
    const double streamMany = StreamingRead(options.Threads);
    std::printf("  bandwidth   streaming read of 1 GiB: %.1f GB/s on 1 thread, %.1f on %d\n", streamOne, streamMany,
                options.Threads);

    const std::filesystem::path answers = options.Out / "answers";
    if (!options.Out.empty()) {
        const auto start = TClock::now();
        WriteData(world, options.Out / "data");
        std::filesystem::create_directories(answers);
        std::printf("  data for DuckDB written to %s in %.1f s\n", (options.Out / "data").c_str(), Seconds(start));
    }

    std::printf("\n  %-4s %10s %10s %10s   %10s %10s %10s %9s\n", "", "1 thread", "median", "plan",
                (std::to_string(options.Threads) + " threads").c_str(), "median", "plan", "parallel");
    std::unique_ptr<std::ofstream> timesFile;
    std::ofstream queriesFile;
    if (!options.Out.empty()) {
        timesFile = std::make_unique<std::ofstream>(options.Out / "times.csv");
        *timesFile << "query,threads,best_ms,median_ms,plan_ms,parallel,runs\n";
        queriesFile.open(options.Out / "queries.txt");
    }
    for (const TQuery& query : Queries(lineorder.Customers())) {
        if (!options.Query.empty() && options.Query != query.Name) continue;
        TAnswer sequential, parallel;
        TTimes one, many;
        const bool done = Measure(world, query, false, options.Runs, sequential, one) &&
                          Measure(world, query, true, options.Runs, parallel, many);
        if (!done) {
            std::printf("  %-4s FAILED: %s%s\n", query.Name, sequential.Error.c_str(), parallel.Error.c_str());
            failed = true;
            continue;
        }
        if (Records(parallel.Json) != Records(sequential.Json)) {
            std::printf("  %-4s FAILED: the parallel answer differs from the sequential one: %s\n", query.Name,
                        FirstDifference(Records(sequential.Json), Records(parallel.Json)).c_str());
            failed = true;
        }
        std::printf("  %-4s %8.2f ms %7.2f ms %7.2f ms   %8.2f ms %7.2f ms %7.2f ms %9s\n", query.Name, one.Best * 1e3,
                    one.Median * 1e3, one.PlanMedian * 1e3, many.Best * 1e3, many.Median * 1e3, many.PlanMedian * 1e3,
                    many.Parallel ? "yes" : "no");
        if (options.Out.empty()) continue;
        if (!WriteAnswer(sequential.Json, answers / (std::string(query.Name) + ".csv"))) {
            std::printf("  %-4s FAILED: the answer is no JSON of fields and records\n", query.Name);
            failed = true;
        }
        for (const auto& [threads, times] : {std::pair{1, one}, std::pair{options.Threads, many}})
            *timesFile << query.Name << ',' << threads << ',' << times.Best * 1e3 << ',' << times.Median * 1e3 << ','
                       << times.PlanMedian * 1e3 << ',' << (times.Parallel ? "true" : "false") << ',' << options.Runs
                       << '\n';
        queriesFile << query.Name << '\t' << StrToUtf8(StrJoin(query.Lines, u"\t", false, false, false)) << '\n';
    }
    if (!options.Out.empty()) {
        std::ofstream file(options.Out / "load.csv");
        file << "name,value\n";
        file << "scale_factor," << options.ScaleFactor << '\n';
        file << "variant," << options.Variant << '\n';
        file << "lines," << load.Lines << '\n';
        file << "records," << load.Records << '\n';
        file << "write_seconds," << load.WriteSeconds << '\n';
        file << "write_records_per_second," << writeRate << '\n';
        file << "order_seconds," << load.OrderSeconds << '\n';
        file << "resident_bytes_per_record," << load.ResidentPerRecord << '\n';
        file << "heap_bytes_per_record," << load.HeapPerRecord << '\n';
        file << "resident_bytes_per_record_with_columns," << load.ResidentWithColumns << '\n';
        file << "heap_bytes_per_record_with_columns," << load.HeapWithColumns << '\n';
        file << "column_build_seconds," << load.ColumnSeconds << '\n';
        file << "stream_gb_per_second_1," << streamOne << '\n';
        file << "stream_gb_per_second_many," << streamMany << '\n';
        file << "threads," << options.Threads << '\n';
        file << "failed," << (failed ? "true" : "false") << '\n';
    }
    if (failed) std::printf("\nA check failed: the figures above are not valid.\n");
    return failed ? 1 : 0;
}
