// The text export and import of the model, each way through the classes the commands use: a
// dimension of 1,000,000 items with two captions and two attributes each, and a tree of
// 1,000,000 tree items under 10,000 leaf sums (100 group sums on level 1, 100 leaf sums under
// each, 100 items under each leaf), with factors other than 1 and invisible flags on some. Goals:
// every export and import handles at least 1,000,000 lines per second on one core, and an import
// takes at most twice the heap of what it builds at any moment. The figures are printed at the end
// against those goals.
//
// Heap is counted exactly: this program replaces operator new and delete and, while a count is
// on, keeps the change of the bytes in use (as malloc_usable_size gives them) and its high-water
// mark. An import's peak is that mark; what it builds is the change once it is done (the importer
// gone). The count takes a locked instruction per allocation, which an import of a million items
// makes millions of times, so the timed imports run without it and one more import of the same,
// untimed, is counted.
//
// Every import is checked against the object exported: for the dimension the item count and a
// checksum over every item's name, captions and attributes in number order; for the tree its
// counters, the sum of its tree factors and a checksum over its walk (names, kinds, levels,
// factors and flags). A wrong answer is reported with SkipWithError, and the program then exits
// with 1.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionExport.h"
#include "model/dimensions/DimensionImport.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeExport.h"
#include "model/trees/TreeImport.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int64_t> gHeap{0};
std::atomic<int64_t> gHeapPeak{0};

void* Allocate(size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory) throw std::bad_alloc();
    if (!gCounting.load(std::memory_order_relaxed)) return memory;
    const auto usable = static_cast<int64_t>(malloc_usable_size(memory));
    const int64_t now = gHeap.fetch_add(usable, std::memory_order_relaxed) + usable;
    // A plain store rather than a loop of exchanges: the phases measured allocate on one thread,
    // where the mark stays exact, and a locked exchange on every allocation of a growing heap
    // would weigh on the times measured.
    if (now > gHeapPeak.load(std::memory_order_relaxed)) gHeapPeak.store(now, std::memory_order_relaxed);
    return memory;
}

// A block made before the count began counts when it is freed: the count is the change of the
// heap in use, whichever blocks make it.
void Release(void* memory) {
    if (!memory) return;
    if (gCounting.load(std::memory_order_relaxed))
        gHeap.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    std::free(memory);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, size_t) noexcept { Release(memory); }
void operator delete[](void* memory, size_t) noexcept { Release(memory); }

namespace molvex {
namespace {

constexpr int32_t kItems = 1000000;
constexpr int32_t kGroups = 100;
constexpr int32_t kLeavesPerGroup = 100;
constexpr int32_t kLeaves = kGroups * kLeavesPerGroup;
constexpr int32_t kItemsPerLeaf = kItems / kLeaves;
constexpr double kGoalLinesPerSecond = 1e6;
constexpr double kGoalPeakRatio = 2.0;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread, for the imports, which run on it alone: on a loaded machine
// their wall time also counts the waits for a core, and this does not.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// FNV-1a over the UTF-16 code units of the texts fed to it.
class TChecksum {
public:
    void Add(TStringView text) {
        for (char16_t c : text) FValue = (FValue ^ c) * 1099511628211ull;
        FValue = (FValue ^ 0xFFFF) * 1099511628211ull;
    }
    void Add(double value) { Add(FloatToStr(value)); }
    uint64_t Value() const { return FValue; }

private:
    uint64_t FValue = 14695981039346656037ull;
};

struct TDimensionFigures {
    size_t Items = 0;
    uint64_t Checksum = 0;
    bool operator==(const TDimensionFigures&) const = default;
};

TDimensionFigures MeasureDimension(const TDimension& dimension) {
    TChecksum checksum;
    const TItemList& items = dimension.Items();
    for (size_t i = 0; i < items.Count(); ++i) {
        const TItem& item = items.Item(i);
        checksum.Add(item.Name());
        for (size_t c = 0; c < 10; ++c) checksum.Add(item.Caption(c));
        checksum.Add(AttributeArrayToText(item.Attributes()));
    }
    return {items.Count(), checksum.Value()};
}

struct TTreeFigures {
    int32_t Sums = 0;
    int32_t Items = 0;
    int32_t MaxLevel = 0;
    double FactorSum = 0;
    uint64_t Checksum = 0;
    bool operator==(const TTreeFigures&) const = default;
};

TTreeFigures MeasureTree(const TTree& tree) {
    TTreeFigures found{tree.Sums(), tree.Items(), tree.MaxLevel(), 0, 0};
    TChecksum checksum;
    tree.Walk(
        tree.Top(),
        [&](const TTreeSum& sum, int32_t level) {
            checksum.Add(u"S" + IntToStr(level) + sum.Name() + sum.Caption(0) + (sum.Invisible() ? u"-" : u"+"));
            checksum.Add(sum.Factor());
            found.FactorSum += sum.TreeFactor();
            return true;
        },
        [&](const TTreeItem& treeItem, int32_t level) {
            checksum.Add(u"I" + IntToStr(level) + treeItem.Item()->Name() + (treeItem.Invisible() ? u"-" : u"+"));
            checksum.Add(treeItem.Factor());
            found.FactorSum += treeItem.TreeFactor();
        });
    found.Checksum = checksum.Value();
    return found;
}

// A database in a directory of its own with the dimension Products, its items made as a load
// makes them, and the tree Catalog over them; the text files go to its file area.
class TTextWorld {
public:
    TTextWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_text-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        std::filesystem::create_directories(FDirectory / "Files");
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        FProducts = &AddDimension(u"Products");
        TItemList& items = FProducts->Items();
        static constexpr const char16_t* kSizes[] = {u"S", u"M", u"L", u"XL"};
        items.Init(kItems);
        for (int32_t i = 0; i < kItems; ++i) {
            auto item = std::make_unique<TItem>(FProducts);
            item->SetNumber(1000 + i);
            item->SetName(u"P" + IntToStrPadded(i, 7));
            item->SetCaptions({u"Product " + IntToStr(i), u"Group " + IntToStr(i % kGroups)});
            item->ReplaceAttributes({{u"Size", kSizes[i % 4]}, {u"Weight", IntToStr(i % 997)}});
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();
        FCatalog = NewTree(*FProducts);
        BuildCatalog(*FCatalog);
        FDimensionFigures = MeasureDimension(*FProducts);
        FTreeFigures = MeasureTree(*FCatalog);
    }
    ~TTextWorld() {
        FCatalog.reset();
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    TDimension& Products() const { return *FProducts; }
    const TTree& Catalog() const { return *FCatalog; }
    const TDimensionFigures& DimensionFigures() const { return FDimensionFigures; }
    const TTreeFigures& TreeFigures() const { return FTreeFigures; }

    // A command of the system's own on the database, so the files are the database's.
    std::unique_ptr<TInternalDataCommand> Command() const {
        auto command = std::make_unique<TInternalDataCommand>(u"Bench", u"Bench");
        command->SetDatabase(FDatabase);
        return command;
    }
    TDimension& AddDimension(const TString& name) const {
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        return static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));
    }
    void DeleteDimension(TDimension& dimension) const { FDatabase->Dimensions().DeleteIdentifier(&dimension); }
    static std::unique_ptr<TTree> NewTree(TDimension& dimension) {
        auto tree = std::make_unique<TTree>(dimension);
        tree->SetNumber(1);
        tree->SetName(u"Catalog");
        return tree;
    }
    uintmax_t FileBytes(const char* name) const {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(FDirectory / "Files" / name, error);
        return error ? 0 : size;
    }

private:
    // Group g holds the leaves g * 100 to g * 100 + 99; leaf l holds the items l, l + 10,000, ...,
    // so no leaf takes its items in number order.
    void BuildCatalog(TTree& tree) const {
        const TItemList& items = FProducts->Items();
        tree.Reserve(kItems);
        for (int32_t g = 0; g < kGroups; ++g) {
            TTreeSum& group = tree.Top().AddSum(u"Group " + IntToStr(g));
            group.SetCaptions({u"Group caption " + IntToStr(g)});
            if (g % 7 == 3) group.SetFactor(-1);
            for (int32_t l = 0; l < kLeavesPerGroup; ++l) {
                const int32_t leafIndex = g * kLeavesPerGroup + l;
                TTreeSum& leaf = group.AddSum(u"Leaf " + IntToStr(leafIndex));
                if (leafIndex % 11 == 5) leaf.SetInvisible(true);
                if (leafIndex % 13 == 0) leaf.SetFactor(0.5);
                leaf.Reserve(kItemsPerLeaf, kItemsPerLeaf);
                for (int32_t p = 0; p < kItemsPerLeaf; ++p) {
                    const int32_t index = leafIndex + p * kLeaves;
                    leaf.AppendItem(items.Item(static_cast<size_t>(index)), index % 10 == 0 ? 0.25 : 1.0,
                                    index % 17 == 0);
                }
            }
        }
        tree.Recalculate();
    }

    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 1);
    TDimension* FProducts = nullptr;
    std::unique_ptr<TTree> FCatalog;
    TDimensionFigures FDimensionFigures;
    TTreeFigures FTreeFigures;
};

TTextWorld& World() {
    static TTextWorld world;
    return world;
}

bool Succeeded(benchmark::State& state, const TDataCommand& command, const char* phase) {
    if (command.Output().Count() > 0 && command.Output()[0] == u"OK") return true;
    const std::string message =
        std::string(phase) + ": " + StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
    state.SkipWithError(message.c_str());
    return false;
}

void SetRate(benchmark::State& state, double lines, double seconds) {
    state.counters["lines_per_second"] = lines / seconds;
    state.counters["rate_of_goal"] = lines / seconds / kGoalLinesPerSecond;
}

// What an import costs beyond what it builds: its peak heap above the heap before it, over the
// heap that stays once it is done. Counts from Start to Stop.
class THeapCount {
public:
    ~THeapCount() { Stop(); }
    void Start() {
        gHeap.store(0);
        gHeapPeak.store(0);
        gCounting.store(true);
    }
    void Stop() {
        if (!gCounting.exchange(false)) return;
        FBuilt = static_cast<double>(gHeap.load());
        FPeak = static_cast<double>(gHeapPeak.load());
    }
    double PeakRatio() const { return FBuilt > 0 ? FPeak / FBuilt : 0; }
    double Built() const { return FBuilt; }

private:
    double FBuilt = 0, FPeak = 0;
};

TDimensionExportOptions DimensionExportOptions() {
    TDimensionExportOptions options;
    options.File = u"products.txt";
    return options;
}

void BM_ExportDimension(benchmark::State& state) {
    TTextWorld& world = World();
    const TDimensionExportOptions options = DimensionExportOptions();
    double seconds = 0;
    for (auto _ : state) {
        auto command = world.Command();
        const auto start = std::chrono::steady_clock::now();
        TDimensionExport(world.Products(), options).Export(*command);
        const double run = Seconds(start);
        state.SetIterationTime(run);
        seconds += run;
        if (!Succeeded(state, *command, "export dimension")) return;
    }
    SetRate(state, kItems, seconds / static_cast<double>(state.iterations()));
    state.counters["file_bytes_per_line"] = static_cast<double>(world.FileBytes("products.txt")) / kItems;
}
BENCHMARK(BM_ExportDimension)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Into a new dimension each time, which is dropped afterwards.
void BM_ImportDimension(benchmark::State& state) {
    TTextWorld& world = World();
    {
        auto command = world.Command();
        TDimensionExport(world.Products(), DimensionExportOptions()).Export(*command);
        if (!Succeeded(state, *command, "export dimension")) return;
    }
    TDimensionImportOptions options;
    options.File = u"products.txt";
    options.Headers = 1;
    options.Item = 0;
    for (size_t c = 0; c < 10; ++c) options.Captions[c] = static_cast<int32_t>(c) + 1;
    options.Attribute = 11;
    // One import, timed or with its heap counted; false when it failed or differs.
    double threadSeconds = 0;
    const auto import = [&](double& seconds, THeapCount* count) {
        TDimension& copy = world.AddDimension(u"Copy");
        auto command = world.Command();
        if (count) count->Start();
        const double thread = ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        TDimensionImport(copy, options).Import(*command);
        seconds = Seconds(start);
        if (!count) threadSeconds += ThreadSeconds() - thread;
        if (count) count->Stop();
        const bool imported = Succeeded(state, *command, "import dimension");
        const bool same = imported && MeasureDimension(copy) == world.DimensionFigures();
        world.DeleteDimension(copy);
        if (imported && !same) state.SkipWithError("import dimension: the items differ from those exported");
        return same;
    };
    double seconds = 0;
    for (auto _ : state) {
        double run = 0;
        if (!import(run, nullptr)) return;
        state.SetIterationTime(run);
        seconds += run;
    }
    double untimed = 0;
    THeapCount count;
    if (!import(untimed, &count)) return;
    SetRate(state, kItems, seconds / static_cast<double>(state.iterations()));
    state.counters["thread_lines_per_second"] = kItems / (threadSeconds / static_cast<double>(state.iterations()));
    state.counters["peak_ratio"] = count.PeakRatio();
    state.counters["bytes_per_item"] = count.Built() / kItems;
}
BENCHMARK(BM_ImportDimension)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

TTreeExportOptions TreeExportOptions() {
    TTreeExportOptions options;
    options.File = u"catalog.txt";
    return options;
}

void BM_ExportTree(benchmark::State& state) {
    TTextWorld& world = World();
    const TTreeExportOptions options = TreeExportOptions();
    double seconds = 0;
    for (auto _ : state) {
        auto command = world.Command();
        const auto start = std::chrono::steady_clock::now();
        TTreeExport(world.Catalog(), options).Export(*command);
        const double run = Seconds(start);
        state.SetIterationTime(run);
        seconds += run;
        if (!Succeeded(state, *command, "export tree")) return;
    }
    SetRate(state, kItems + kGroups + kLeaves, seconds / static_cast<double>(state.iterations()));
    state.counters["file_bytes_per_line"] =
        static_cast<double>(world.FileBytes("catalog.txt")) / (kItems + kGroups + kLeaves);
}
BENCHMARK(BM_ExportTree)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Into a new empty tree of the same dimension each time.
void BM_ImportTree(benchmark::State& state) {
    TTextWorld& world = World();
    {
        auto command = world.Command();
        TTreeExport(world.Catalog(), TreeExportOptions()).Export(*command);
        if (!Succeeded(state, *command, "export tree")) return;
    }
    TTreeImportOptions options;
    options.File = u"catalog.txt";
    options.Headers = 1;
    options.Kind = 0;
    options.Item = 1;
    options.Parent = 2;
    for (size_t c = 0; c < 10; ++c) options.Captions[c] = static_cast<int32_t>(c) + 3;
    options.Attribute = 13;
    options.Factor = 14;
    options.Invisible = 15;
    options.Kpi = 16;
    options.Builder = 17;
    options.BuilderSort = 18;
    double threadSeconds = 0;
    const auto import = [&](double& seconds, THeapCount* count) {
        auto tree = TTextWorld::NewTree(world.Products());
        auto command = world.Command();
        if (count) count->Start();
        const double thread = ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        TTreeImport(*tree, options).ImportFile(*command);
        seconds = Seconds(start);
        if (!count) threadSeconds += ThreadSeconds() - thread;
        if (count) count->Stop();
        if (!Succeeded(state, *command, "import tree")) return false;
        if (MeasureTree(*tree) == world.TreeFigures()) return true;
        state.SkipWithError("import tree: the tree differs from the one exported");
        return false;
    };
    double seconds = 0;
    for (auto _ : state) {
        double run = 0;
        if (!import(run, nullptr)) return;
        state.SetIterationTime(run);
        seconds += run;
    }
    double untimed = 0;
    THeapCount count;
    if (!import(untimed, &count)) return;
    SetRate(state, kItems + kGroups + kLeaves, seconds / static_cast<double>(state.iterations()));
    state.counters["thread_lines_per_second"] =
        (kItems + kGroups + kLeaves) / (threadSeconds / static_cast<double>(state.iterations()));
    state.counters["peak_ratio"] = count.PeakRatio();
    state.counters["bytes_per_item"] = count.Built() / kItems;
}
BENCHMARK(BM_ImportTree)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// After what the console reporter prints: the figures against their goals.
class TTextReporter : public TFigureReporter {
    void PrintFigures() override {
        std::printf(
            "\nDimension of %d items (two captions, two attributes); tree of %d tree items under %d leaf "
            "sums in %d groups:\n",
            kItems, kItems, kLeaves, kGroups);
        Line("export dimension", "BM_ExportDimension");
        Line("import dimension (new items)", "BM_ImportDimension");
        Line("export tree", "BM_ExportTree");
        Line("import tree (empty tree)", "BM_ImportTree");
    }

private:
    void Line(const char* phase, const std::string& name) const {
        if (!Has(name + ".time")) return;
        const double rate = Figure(name + ".lines_per_second");
        std::printf("  %-30s %8.1f ms  %5.2f M lines/s (goal %.0f M/s: %.2f of it)\n", phase, Figure(name + ".time"),
                    rate / 1e6, kGoalLinesPerSecond / 1e6, rate / kGoalLinesPerSecond);
        if (Has(name + ".thread_lines_per_second"))
            std::printf("  %-30s %8s     %5.2f M lines/s of its thread's processor time\n", "", "",
                        Figure(name + ".thread_lines_per_second") / 1e6);
        if (Has(name + ".peak_ratio"))
            std::printf("  %-30s %8.2f x what it builds (%.0f bytes per item; goal at most %.1f x)\n", "  peak heap",
                        Figure(name + ".peak_ratio"), Figure(name + ".bytes_per_item"), kGoalPeakRatio);
    }
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TTextReporter>(argc, argv); }
