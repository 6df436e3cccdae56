// A tree of 1,000,000 tree items under 11,110 sums in four levels (10 / 100 / 1,000 / 10,000 sums,
// 100 items under each sum of the last level), with factors other than 1 on some sums and items,
// over a dimension of 1,000,000 items: built in bulk, saved to its tree file, loaded into a fresh
// tree, and recounted. A leaf sum takes its items in scrambled number order, as a builder sorting by
// anything but the number gives them, so the recount after a build and after a load sorts every
// item list. Goals: a load and a recount each handle at least 2 million tree items per second on
// one core, and a tree takes at most 64 bytes of heap per tree item. The figures are printed at the
// end against those goals.
//
// Every tree measured is checked against figures computed from the construction alone: its
// counters, and over a walk from the top the number of tree items, the sum of their tree factors,
// that sum weighted by each item's number and the number of invisible ones. A wrong answer is
// reported with SkipWithError, and the program then exits with 1.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"

namespace molvex {
namespace {

constexpr int32_t kBranch = 10;
constexpr int32_t kSumLevels = 4;
constexpr int32_t kLeafSums = 10000;
constexpr int32_t kItemsPerLeaf = 100;
constexpr int32_t kItems = kLeafSums * kItemsPerLeaf;
constexpr int32_t kSums = 1 + 10 + 100 + 1000 + 10000;
// Items at level 5, below the four levels of sums.
constexpr int32_t kMaxLevel = kSumLevels + 1;
constexpr int32_t kFirstNumber = 1000;
constexpr double kGoalItemsPerSecond = 2e6;
constexpr double kGoalBytesPerItem = 64;

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shape and factors, as functions of a sum's level and its index on that level, and of an
// item's index in the dimension. All factors are small powers of two or 3 and -1, so every sum of
// products below is exact in whatever order it is added up.
double SumFactor(int32_t level, int32_t index) {
    switch (level) {
        case 1:
            return index == 3 ? 2.0 : 1.0;
        case 2:
            return index % 7 == 0 ? -1.0 : 1.0;
        case 3:
            return index % 50 == 1 ? 0.5 : 1.0;
        default:
            return index % 9 == 4 ? 3.0 : 1.0;
    }
}
double ItemFactor(int32_t index) { return index % 10 == 0 ? 0.25 : index % 13 == 0 ? -2.0 : 1.0; }
bool ItemInvisible(int32_t index) { return index % 17 == 0; }
// The index of the item a leaf sum takes at a position: the leaf's items are strided over the
// whole dimension and come in scrambled order (37 is prime to 100).
int32_t ItemIndex(int32_t leaf, int32_t position) { return leaf + kLeafSums * (position * 37 % kItemsPerLeaf); }
double Weight(int32_t number) { return number % 97 + 1; }

// What a walk over a tree finds, and what it must find.
struct TTreeFigures {
    int32_t Sums = 0;
    int32_t Items = 0;
    int32_t MaxLevel = 0;
    int32_t Invisibles = 0;
    double FactorSum = 0;
    double WeightedSum = 0;

    bool operator==(const TTreeFigures&) const = default;
    std::string Text() const {
        char text[200];
        std::snprintf(text, sizeof text, "sums %d items %d level %d invisible %d factors %.17g weighted %.17g", Sums,
                      Items, MaxLevel, Invisibles, FactorSum, WeightedSum);
        return text;
    }
};

TTreeFigures ExpectedFigures() {
    TTreeFigures expected;
    expected.Sums = kSums;
    expected.Items = kItems;
    expected.MaxLevel = kMaxLevel;
    for (int32_t leaf = 0; leaf < kLeafSums; ++leaf) {
        const double path =
            SumFactor(1, leaf / 1000) * SumFactor(2, leaf / 100) * SumFactor(3, leaf / 10) * SumFactor(4, leaf);
        for (int32_t position = 0; position < kItemsPerLeaf; ++position) {
            const int32_t index = ItemIndex(leaf, position);
            const double factor = path * ItemFactor(index);
            expected.FactorSum += factor;
            expected.WeightedSum += factor * Weight(kFirstNumber + index);
            if (ItemInvisible(index)) ++expected.Invisibles;
        }
    }
    return expected;
}

// The counters the tree keeps (Sums, Items, MaxLevel) and, from a walk over the hierarchy, the
// tree items reached with their tree factors and flags.
TTreeFigures MeasureTree(const TTree& tree) {
    TTreeFigures found;
    found.Sums = tree.Sums();
    found.Items = tree.Items();
    found.MaxLevel = tree.MaxLevel();
    int32_t walkedSums = 1, walkedItems = 0, walkedLevel = 0;
    tree.Walk(
        tree.Top(),
        [&](const TTreeSum&, int32_t level) {
            ++walkedSums;
            walkedLevel = std::max(walkedLevel, level);
            return true;
        },
        [&](const TTreeItem& treeItem, int32_t level) {
            ++walkedItems;
            walkedLevel = std::max(walkedLevel, level);
            found.FactorSum += treeItem.TreeFactor();
            found.WeightedSum += treeItem.TreeFactor() * Weight(treeItem.Item()->Number());
            if (treeItem.Invisible()) ++found.Invisibles;
        });
    // Counters that disagree with the hierarchy are a wrong answer as well.
    if (walkedSums != found.Sums || walkedItems != found.Items || walkedLevel != found.MaxLevel) found.Sums = -1;
    return found;
}

// A database in a directory of its own with one dimension of 1,000,000 items, made as a load
// makes them: the list sized once, the items set in number order, the names sorted once.
class TTreeWorld {
public:
    TTreeWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_trees-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        std::filesystem::create_directories(FDirectory / "Trees");
        // A tree's file is followed by its subtrees' list.
        std::filesystem::create_directories(FDirectory / "Subtrees");
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(u"Products");
        FDimension = &static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));

        const auto start = std::chrono::steady_clock::now();
        TItemList& items = FDimension->Items();
        items.Init(kItems);
        for (int32_t i = 0; i < kItems; ++i) {
            auto item = std::make_unique<TItem>(FDimension);
            item->SetNumber(kFirstNumber + i);
            item->SetName(u"Product " + IntToStr(i));
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();
        FDimensionSeconds = Seconds(start);
        FExpected = ExpectedFigures();
    }
    ~TTreeWorld() {
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    const TTreeFigures& Expected() const { return FExpected; }
    double DimensionSeconds() const { return FDimensionSeconds; }

    std::unique_ptr<TTree> NewTree() const {
        auto tree = std::make_unique<TTree>(*FDimension);
        tree->SetNumber(1);
        tree->SetName(u"Bench");
        return tree;
    }

    // The sums level by level, then every leaf's items appended, then the one recount. The
    // phases' times are added to the three given.
    void Build(TTree& tree, double& sumSeconds, double& appendSeconds, double& recountSeconds) const {
        auto start = std::chrono::steady_clock::now();
        std::vector<TTreeSum*> parents{&tree.Top()};
        for (int32_t level = 1; level <= kSumLevels; ++level) {
            std::vector<TTreeSum*> sums;
            sums.reserve(parents.size() * kBranch);
            for (int32_t j = 0; j < static_cast<int32_t>(parents.size()) * kBranch; ++j) {
                TTreeSum& sum = parents[static_cast<size_t>(j / kBranch)]->AddSum(u"Level " + IntToStr(level) +
                                                                                  u" Sum " + IntToStr(j));
                sum.SetFactor(SumFactor(level, j));
                sums.push_back(&sum);
            }
            parents = std::move(sums);
        }
        sumSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        const TItemList& items = FDimension->Items();
        tree.Reserve(kItems);
        for (int32_t leaf = 0; leaf < kLeafSums; ++leaf) {
            TTreeSum& sum = *parents[static_cast<size_t>(leaf)];
            sum.Reserve(kItemsPerLeaf, kItemsPerLeaf);
            for (int32_t position = 0; position < kItemsPerLeaf; ++position) {
                const int32_t index = ItemIndex(leaf, position);
                sum.AppendItem(items.Item(static_cast<size_t>(index)), ItemFactor(index), ItemInvisible(index));
            }
        }
        appendSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        tree.Recalculate();
        recountSeconds += Seconds(start);
    }

    // The tree file of a built tree, written once for the loads.
    bool EnsureSavedFile() {
        if (FSaved) return true;
        auto tree = NewTree();
        double ignored = 0;
        Build(*tree, ignored, ignored, ignored);
        TInternalDataCommand command(u"Save Database", u"Database");
        FSaved = tree->SaveFile(command.Output()) && Commit(*tree);
        return FSaved;
    }
    // What the database's save does once every list is written: the .temp file becomes the .tdat
    // file that a load reads.
    bool Commit(const TTree& tree) {
        std::error_code error;
        std::filesystem::rename(StrToUtf8(tree.FilePath(u"temp")), StrToUtf8(tree.FilePath(u"tdat")), error);
        FSaved = !error;
        return FSaved;
    }
    uintmax_t FileBytes(const TTree& tree) const {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(StrToUtf8(tree.FilePath(u"tdat")), error);
        return error ? 0 : size;
    }

private:
    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 4);
    TDimension* FDimension = nullptr;
    TTreeFigures FExpected;
    double FDimensionSeconds = 0;
    bool FSaved = false;
};

TTreeWorld& World() {
    static TTreeWorld world;
    return world;
}

bool Check(benchmark::State& state, const TTree& tree, const char* phase) {
    const TTreeFigures found = MeasureTree(tree);
    if (found == World().Expected()) return true;
    const std::string message =
        std::string(phase) + ": found " + found.Text() + ", expected " + World().Expected().Text();
    state.SkipWithError(message.c_str());
    return false;
}

// Tree items per second; for the load and the recount also as a ratio of their goal.
void SetRate(benchmark::State& state, double items, double seconds, bool goal) {
    state.counters["items_per_second"] = items / seconds;
    if (goal) state.counters["rate_of_goal"] = items / seconds / kGoalItemsPerSecond;
}

// Building: 11,110 sums, 1,000,000 bulk appends and the first recount, which sorts every leaf's
// item list; the heap the tree takes once built, per tree item.
void BM_BuildTree(benchmark::State& state) {
    TTreeWorld& world = World();
    double sumSeconds = 0, appendSeconds = 0, recountSeconds = 0, bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto tree = world.NewTree();
        double sums = 0, appends = 0, recount = 0;
        world.Build(*tree, sums, appends, recount);
        bytes = static_cast<double>(HeapInUse() - before);
        state.SetIterationTime(sums + appends + recount);
        sumSeconds += sums;
        appendSeconds += appends;
        recountSeconds += recount;
        if (!Check(state, *tree, "build")) return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["dimension_ms"] = world.DimensionSeconds() * 1e3;
    state.counters["sums_ms"] = sumSeconds / runs * 1e3;
    state.counters["append_ms"] = appendSeconds / runs * 1e3;
    state.counters["recount_ms"] = recountSeconds / runs * 1e3;
    SetRate(state, kItems, (sumSeconds + appendSeconds + recountSeconds) / runs, false);
    state.counters["bytes_per_item"] = bytes / kItems;
    state.counters["memory_of_goal"] = bytes / kItems / kGoalBytesPerItem;
}
BENCHMARK(BM_BuildTree)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Saving: the tree file through the object file streams, synced to disk; its size per tree item.
void BM_SaveTree(benchmark::State& state) {
    TTreeWorld& world = World();
    auto tree = world.NewTree();
    double ignored = 0;
    world.Build(*tree, ignored, ignored, ignored);
    double seconds = 0;
    for (auto _ : state) {
        TInternalDataCommand command(u"Save Database", u"Database");
        const auto start = std::chrono::steady_clock::now();
        const bool saved = tree->SaveFile(command.Output());
        const double run = Seconds(start);
        state.SetIterationTime(run);
        seconds += run;
        if (!saved || !world.Commit(*tree)) {
            state.SkipWithError("the tree file was not written");
            return;
        }
    }
    SetRate(state, kItems, seconds / static_cast<double>(state.iterations()), false);
    state.counters["file_bytes_per_item"] = static_cast<double>(world.FileBytes(*tree)) / kItems;
}
BENCHMARK(BM_SaveTree)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Loading: the tree file read into a fresh tree, with the recount that ends every load; the heap
// the loaded tree takes, per tree item.
void BM_LoadTree(benchmark::State& state) {
    TTreeWorld& world = World();
    if (!world.EnsureSavedFile()) {
        state.SkipWithError("the tree file was not written");
        return;
    }
    double seconds = 0, bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto tree = world.NewTree();
        TInternalDataCommand command(u"Load Database", u"Database");
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = tree->LoadFile(command.Output());
        const double run = Seconds(start);
        bytes = static_cast<double>(HeapInUse() - before);
        state.SetIterationTime(run);
        seconds += run;
        if (!loaded) {
            state.SkipWithError("the tree file was not read");
            return;
        }
        if (!Check(state, *tree, "load")) return;
    }
    SetRate(state, kItems, seconds / static_cast<double>(state.iterations()), true);
    state.counters["bytes_per_item"] = bytes / kItems;
    state.counters["memory_of_goal"] = bytes / kItems / kGoalBytesPerItem;
}
BENCHMARK(BM_LoadTree)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The factor computation: every node's tree factor and the counters, on a loaded tree whose item
// lists are sorted already. Each run first spoils every tree factor, so a recount that kept the
// old ones fails the check.
void BM_RecountTree(benchmark::State& state) {
    TTreeWorld& world = World();
    if (!world.EnsureSavedFile()) {
        state.SkipWithError("the tree file was not written");
        return;
    }
    auto tree = world.NewTree();
    TInternalDataCommand command(u"Load Database", u"Database");
    if (!tree->LoadFile(command.Output())) {
        state.SkipWithError("the tree file was not read");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        tree->Walk(
            tree->Top(),
            [](TTreeSum& sum, int32_t) {
                sum.SetTreeFactor(0);
                return true;
            },
            [](TTreeItem& treeItem, int32_t) { treeItem.SetTreeFactor(0); });
        const auto start = std::chrono::steady_clock::now();
        tree->Recalculate();
        const double run = Seconds(start);
        state.SetIterationTime(run);
        seconds += run;
        if (!Check(state, *tree, "recount")) return;
    }
    SetRate(state, kItems, seconds / static_cast<double>(state.iterations()), true);
}
BENCHMARK(BM_RecountTree)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// After what the console reporter prints: the figures against their goals.
class TTreeReporter : public TFigureReporter {
    void PrintFigures() override {
        std::printf(
            "\nTree of %d tree items under %d sums (10 / 100 / 1,000 / 10,000 on levels 1 to 4, the items "
            "on level %d):\n",
            kItems, kSums - 1, kMaxLevel);
        if (Has("BM_BuildTree.time"))
            std::printf("  %-36s %8.1f ms\n", "dimension of 1,000,000 items (once)",
                        Figure("BM_BuildTree.dimension_ms"));
        Line("build (sums, appends, recount)", "BM_BuildTree");
        if (Has("BM_BuildTree.time"))
            std::printf("    of which sums %.1f ms, appends %.1f ms, first recount (sorts the item lists) %.1f ms\n",
                        Figure("BM_BuildTree.sums_ms"), Figure("BM_BuildTree.append_ms"),
                        Figure("BM_BuildTree.recount_ms"));
        Line("save (tree file, synced)", "BM_SaveTree");
        Line("load (tree file into a fresh tree)", "BM_LoadTree");
        Line("factor computation (recount)", "BM_RecountTree");
        Memory("heap per tree item, built", "BM_BuildTree.bytes_per_item");
        Memory("heap per tree item, loaded", "BM_LoadTree.bytes_per_item");
        if (Has("BM_SaveTree.file_bytes_per_item"))
            std::printf("  %-36s %8.1f bytes\n", "file per tree item", Figure("BM_SaveTree.file_bytes_per_item"));
    }

private:
    void Line(const char* phase, const std::string& name) const {
        if (!Has(name + ".time")) return;
        std::printf("  %-36s %8.1f ms", phase, Figure(name + ".time"));
        const double rate = Figure(name + ".items_per_second");
        if (rate > 0) std::printf("  %6.2f M tree items/s", rate / 1e6);
        if (name == "BM_LoadTree" || name == "BM_RecountTree")
            std::printf(" (goal %.0f M/s: %.2f of it)", kGoalItemsPerSecond / 1e6, rate / kGoalItemsPerSecond);
        std::printf("\n");
    }
    void Memory(const char* what, const std::string& key) const {
        if (!Has(key)) return;
        const double bytes = Figure(key);
        std::printf("  %-36s %8.1f bytes (goal at most %.0f: %.2f of it)\n", what, bytes, kGoalBytesPerItem,
                    bytes / kGoalBytesPerItem);
    }
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TTreeReporter>(argc, argv); }
