// The item permissions of a user restricted to three sums of a tree that together hold 300,000 of a
// dimension's 1,000,000 items. The sums Granted 1, Granted 2 and Granted 3 each hold 100 sums of
// 1,000 items, and a sum Other holds the other 700,000 items in 700 sums. The granted items are
// scattered over the whole dimension, not a range of it: the item at position j of the granted
// items is the dimension's item (j * 392,837) mod 1,000,000, so neighbours in a sum lie far apart
// in number order and every leaf sum holds its items in scrambled number order.
//
// Measured, each on one core: the user's permitted set made from nothing ("Set Item User
// Permission" resolving the three sums, then the first PermittedItems call that makes the set from
// the entry); a PermittedItems call answered from the cache; "Show Items" with MaxRecords=100 run
// as that user, beside the same listing run as an administrator; and an item moved out of a
// granted sum with the tree commands, after which the next call makes the set again. Goal: the set
// made from nothing in at most 50 ms. The figures are printed at the end against it, with the
// cached call and the user's listing as ratios of their baselines of the same run.
//
// Every answer is checked against what the construction alone says: the permitted set is exactly
// the 300,000 granted item numbers, the user's listing answers the 100 first granted items by
// name and the administrator's the 100 first items, and after the move the set lacks exactly the
// moved item. A wrong answer is reported with SkipWithError, and the program then exits with 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchCommand.h"
#include "BenchReporter.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "security/User.h"
#include "security/UserList.h"

namespace molvex {
namespace {

constexpr int32_t kItems = 1000000;
constexpr int32_t kFirstNumber = 1000;
constexpr int32_t kGrantedSums = 3;
constexpr int32_t kPartsPerSum = 100;
constexpr int32_t kItemsPerPart = 1000;
constexpr int32_t kGrantedItems = kGrantedSums * kPartsPerSum * kItemsPerPart;
// Odd and no multiple of 5, so prime to 1,000,000: position to item index is a permutation.
constexpr int64_t kStride = 392837;
constexpr int32_t kMaxRecords = 100;
constexpr double kGoalBuildMs = 50;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The item index at a position of the sequence that fills the sums: positions below
// kGrantedItems are granted, Granted 1 taking the first 100,000, and so on.
int32_t ItemIndex(int32_t position) { return static_cast<int32_t>(position * kStride % kItems); }

// Zero-padded, so the listing's order by name is the order by index.
TString ItemName(int32_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "Product %07d", index);
    return Utf8ToStr(text);
}
TString GrantedName(int32_t sum) { return u"Granted " + IntToStr(sum + 1); }
TString PartName(const TString& sum, int32_t part) { return sum + u" Part " + IntToStr(part); }

// The leaf sum that holds the granted item of a position.
TString GrantedPartName(int32_t position) {
    const int32_t perSum = kPartsPerSum * kItemsPerPart;
    return PartName(GrantedName(position / perSum), position % perSum / kItemsPerPart);
}

// The database: the dimension Products of 1,000,000 items made as a load makes them, its tree
// Bench with the granted and other sums, the restricted user Ann and the administrator Chief.
class TPermissionWorld {
public:
    TPermissionWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_permissions-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(u"Products");
        FDimension = &static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));
        TItemList& items = FDimension->Items();
        items.Init(kItems);
        for (int32_t i = 0; i < kItems; ++i) {
            auto item = std::make_unique<TItem>(FDimension);
            item->SetNumber(kFirstNumber + i);
            item->SetName(ItemName(i));
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();

        FUser = &AddUser(u"Ann", false);
        FAdmin = &AddUser(u"Chief", true);
        // The dimension commands need the read right; a write right would lift the restriction.
        FDimension->UserPermissions()->SetPermission({FUser, FAdmin}, TPermission::pmRead);

        TBenchCommand create(FDatabase, Sys(), {u"Tree=Bench"});
        // Made without its answer record, so the output holds an error or nothing.
        FTree = FDimension->Trees().CreateTree(create, false);
        if (!FTree) {
            std::fprintf(stderr, "Create Tree failed: %s\n", create.OutputAnswer().c_str());
            std::abort();
        }
        BuildTree();

        std::vector<bool> granted(kItems, false);
        for (int32_t position = 0; position < kGrantedItems; ++position) granted[ItemIndex(position)] = true;
        for (int32_t i = 0; i < kItems; ++i) {
            if (!granted[i]) continue;
            FExpected.push_back(kFirstNumber + i);
            if (FFirstGranted.size() < kMaxRecords) FFirstGranted.push_back(StrToUtf8(ItemName(i)));
        }
        for (int32_t i = 0; i < kMaxRecords; ++i) FFirstItems.push_back(StrToUtf8(ItemName(i)));
    }
    ~TPermissionWorld() {
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    const std::shared_ptr<TDatabase>& Database() const { return FDatabase; }
    TItemList& Items() const { return FDimension->Items(); }
    TUser& User() const { return *FUser; }
    TUser& Admin() const { return *FAdmin; }
    TUser& Sys() const { return *FDatabase->Users().FindUser(u"Sys"); }
    // The granted item numbers in ascending order, and the names of the first 100 granted and of
    // the first 100 items, all from the construction alone.
    const std::vector<int32_t>& Expected() const { return FExpected; }
    const std::vector<std::string>& FirstGranted() const { return FFirstGranted; }
    const std::vector<std::string>& FirstItems() const { return FFirstItems; }

    // An operation of the dimension list run by Sys on Products.
    bool Run(void (TDimensionList::*operation)(TDataCommand&), TStringList input, std::string& answer) const {
        input.insert(input.begin(), u"Dimension=Products");
        TBenchCommand command(FDatabase, Sys(), std::move(input));
        (FDatabase->Dimensions().*operation)(command);
        answer = command.OutputAnswer();
        return command.Ok();
    }
    // An operation of the tree of Products the command names, as the API's tree commands run it.
    using TTreeItemsOperation = std::optional<int32_t> (TTree::*)(const TTreeItemsOptions&, THttpCommandStrings&);
    bool Run(TTreeItemsOperation operation, const TTreeItemsOptions& options, std::string& answer) const {
        TBenchCommand command(FDatabase, Sys(), {u"Dimension=Products", u"Tree=Bench"});
        TTree* tree = nullptr;
        if (TDimension* products = FDatabase->Dimensions().CommandDimension(command, TDimensionAccess::daWrite);
            products && products->Trees().ParseObject(command, false, tree) &&
            (tree->*operation)(options, command.Output()))
            command.Output().Ok();
        answer = command.OutputAnswer();
        return command.Ok();
    }
    // The setter, as the API's "Set Item User Permission": the three granted sums, or no source,
    // which removes the entry.
    bool Restrict(bool granted, std::string& answer) const {
        TItemPermissionOptions options{.Dimension = u"Products", .Accounts = {u"Ann"}};
        if (granted) options.Trees = {u"[Bench].[Granted 1],[Bench].[Granted 2],[Bench].[Granted 3]"};
        THttpCommandStrings output;
        const bool set = FDatabase->Dimensions().SetItemUserPermission(options, output);
        answer = StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false));
        return set;
    }

private:
    TUser& AddUser(const char16_t* name, bool admin) const {
        auto user = std::make_unique<TUser>();
        user->SetName(name);
        if (admin) user->Options().Include(TIdentifierOption::ioAdmin);
        return static_cast<TUser&>(FDatabase->Users().InsertIdentifier(std::move(user)));
    }

    // The granted sums first, then Other; positions in order, so each leaf takes its items in the
    // scrambled number order of the stride.
    void BuildTree() {
        const TItemList& items = FDimension->Items();
        FTree->Reserve(kItems);
        int32_t position = 0;
        const auto fill = [&](TTreeSum& parent, const TString& name, int32_t parts) {
            TTreeSum& sum = parent.AddSum(name);
            for (int32_t part = 0; part < parts; ++part) {
                TTreeSum& leaf = sum.AddSum(PartName(name, part));
                leaf.Reserve(0, kItemsPerPart);
                for (int32_t i = 0; i < kItemsPerPart; ++i)
                    leaf.AppendItem(items.Item(static_cast<size_t>(ItemIndex(position++))));
            }
        };
        for (int32_t sum = 0; sum < kGrantedSums; ++sum) fill(FTree->Top(), GrantedName(sum), kPartsPerSum);
        fill(FTree->Top(), u"Other", (kItems - kGrantedItems) / kItemsPerPart);
        FTree->Recalculate();
    }

    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 4);
    TDimension* FDimension = nullptr;
    TTree* FTree = nullptr;
    TUser* FUser = nullptr;
    TUser* FAdmin = nullptr;
    std::vector<int32_t> FExpected;
    std::vector<std::string> FFirstGranted;
    std::vector<std::string> FFirstItems;
};

TPermissionWorld& World() {
    static TPermissionWorld world;
    return world;
}

bool Fail(benchmark::State& state, const std::string& message) {
    state.SkipWithError(message.c_str());
    return false;
}

// The set is exactly the expected numbers, with the item of the number left out when one is given.
bool CheckSet(benchmark::State& state, const TPermittedItemsPtr& set, const char* phase, int32_t without = 0) {
    std::vector<int32_t> expected = World().Expected();
    if (without != 0) std::erase(expected, without);
    if (set && !set->All && set->Numbers == expected) return true;
    const std::string found = !set       ? "no set"
                              : set->All ? "every item"
                                         : std::to_string(set->Numbers.size()) + " items";
    return Fail(state, std::string(phase) + ": the permitted set is " + found + ", expected exactly the " +
                           std::to_string(expected.size()) + " granted items");
}

// The item names of a listing's records, in their order.
std::vector<std::string> RecordNames(TBenchCommand& command) {
    std::vector<std::string> names;
    boost::system::error_code error;
    const boost::json::value answer = boost::json::parse(command.JsonAnswer(), error);
    if (error || !answer.is_object()) return names;
    const boost::json::value* records = answer.as_object().if_contains("result");
    records = records && records->is_object() ? records->as_object().if_contains("records") : nullptr;
    if (!records || !records->is_array()) return names;
    for (const boost::json::value& record : records->as_array())
        if (record.is_array() && !record.as_array().empty() && record.as_array()[0].is_string())
            names.emplace_back(record.as_array()[0].as_string());
    return names;
}

// The set made from nothing: the user's entry is removed (not timed), then the setter resolves the
// three sums and the first call makes the set from the new entry.
void BM_BuildPermittedSet(benchmark::State& state) {
    TPermissionWorld& world = World();
    double setterSeconds = 0, firstSeconds = 0;
    for (auto _ : state) {
        std::string answer;
        if (!world.Restrict(false, answer) || !world.Items().PermittedItems(&world.User())->All) {
            Fail(state, "the restriction was not removed: " + answer);
            return;
        }
        auto start = std::chrono::steady_clock::now();
        const bool set = world.Restrict(true, answer);
        const double setter = Seconds(start);
        start = std::chrono::steady_clock::now();
        const TPermittedItemsPtr permitted = world.Items().PermittedItems(&world.User());
        const double first = Seconds(start);
        state.SetIterationTime(setter + first);
        setterSeconds += setter;
        firstSeconds += first;
        if (!set) {
            Fail(state, "Set Item User Permission failed: " + answer);
            return;
        }
        if (!CheckSet(state, permitted, "build")) return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["setter_ms"] = setterSeconds / runs * 1e3;
    state.counters["first_call_ms"] = firstSeconds / runs * 1e3;
    state.counters["items"] = static_cast<double>(world.Expected().size());
}
BENCHMARK(BM_BuildPermittedSet)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// A call answered from the cache: the same set as the call before, not a new one.
void BM_CachedPermittedItems(benchmark::State& state) {
    TPermissionWorld& world = World();
    std::string answer;
    if (!world.Restrict(true, answer)) {
        Fail(state, "Set Item User Permission failed: " + answer);
        return;
    }
    const TItemList& items = world.Items();
    const TPermittedItemsPtr first = items.PermittedItems(&world.User());
    if (!CheckSet(state, first, "cache")) return;
    for (auto _ : state) {
        TPermittedItemsPtr cached = items.PermittedItems(&world.User());
        if (cached != first) {
            Fail(state, "a call without a change made a new set");
            return;
        }
        benchmark::DoNotOptimize(cached);
    }
}
BENCHMARK(BM_CachedPermittedItems)->Unit(benchmark::kNanosecond);

// "Show Items" with MaxRecords=100 as the restricted user or as the administrator; only the
// operation is timed, the command's making and the answer's check are not.
void ShowItems(benchmark::State& state, bool admin) {
    TPermissionWorld& world = World();
    std::string answer;
    if (!world.Restrict(true, answer)) {
        Fail(state, "Set Item User Permission failed: " + answer);
        return;
    }
    const std::vector<std::string>& expected = admin ? world.FirstItems() : world.FirstGranted();
    for (auto _ : state) {
        TBenchCommand command(world.Database(), admin ? world.Admin() : world.User(),
                              {u"Dimension=Products", u"MaxRecords=" + IntToStr(kMaxRecords)});
        command.AddField(u"Item", TFieldKind::fkString);
        for (int i = 1; i <= 10; ++i) command.AddField(u"Caption" + IntToStr(i), TFieldKind::fkString);
        command.AddField(u"Attributes", TFieldKind::fkString);
        const auto start = std::chrono::steady_clock::now();
        world.Items().ShowItems(command);
        state.SetIterationTime(Seconds(start));
        if (!command.Ok()) {
            Fail(state, "Show Items failed: " + command.OutputAnswer());
            return;
        }
        const std::vector<std::string> names = RecordNames(command);
        if (names != expected) {
            Fail(state, std::string("Show Items as ") + (admin ? "the administrator" : "the user") + " answered " +
                            std::to_string(names.size()) + " records (first " +
                            (names.empty() ? "none" : names.front()) + "), expected the " +
                            std::to_string(expected.size()) + " first " + (admin ? "items" : "granted items") +
                            " from " + expected.front() + " to " + expected.back());
            return;
        }
    }
}
void BM_ShowItemsUser(benchmark::State& state) { ShowItems(state, false); }
void BM_ShowItemsAdmin(benchmark::State& state) { ShowItems(state, true); }
BENCHMARK(BM_ShowItemsUser)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowItemsAdmin)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// A granted item moved to Other: "Delete Tree Item" takes it out of the tree and "Create Tree
// Item" puts it under Other, each recounting the tree and rebuilding the entry; the next call makes
// a new set without it. Timed: the two commands and that call. Then it is moved back (not timed)
// and the set is whole again.
void BM_MoveItemOutOfSum(benchmark::State& state) {
    TPermissionWorld& world = World();
    std::string answer;
    if (!world.Restrict(true, answer)) {
        Fail(state, "Set Item User Permission failed: " + answer);
        return;
    }
    const TItemList& items = world.Items();
    TPermittedItemsPtr before = items.PermittedItems(&world.User());
    double commandSeconds = 0, callSeconds = 0;
    int32_t run = 0;
    for (auto _ : state) {
        const int32_t position = (run++ * 99991 + 17) % kGrantedItems;
        const TStringList item{ItemName(ItemIndex(position))};
        const int32_t number = kFirstNumber + ItemIndex(position);
        auto start = std::chrono::steady_clock::now();
        const bool moved = world.Run(&TTree::DeleteTreeItem, {.Items = item}, answer) &&
                           world.Run(&TTree::CreateTreeItem, {.Sum = u"Other", .Items = item}, answer);
        const double commands = Seconds(start);
        start = std::chrono::steady_clock::now();
        const TPermittedItemsPtr after = items.PermittedItems(&world.User());
        const double call = Seconds(start);
        state.SetIterationTime(commands + call);
        commandSeconds += commands;
        callSeconds += call;
        if (!moved) {
            Fail(state, "the move failed: " + answer);
            return;
        }
        if (after == before) {
            Fail(state, "the set was not made again after the tree changed");
            return;
        }
        if (!CheckSet(state, after, "after the move", number)) return;
        const bool back = world.Run(&TTree::DeleteTreeItem, {.Items = item}, answer) &&
                          world.Run(&TTree::CreateTreeItem, {.Sum = GrantedPartName(position), .Items = item}, answer);
        before = items.PermittedItems(&world.User());
        if (!back) {
            Fail(state, "the move back failed: " + answer);
            return;
        }
        if (!CheckSet(state, before, "after the move back")) return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["commands_ms"] = commandSeconds / runs * 1e3;
    state.counters["first_call_ms"] = callSeconds / runs * 1e3;
}
BENCHMARK(BM_MoveItemOutOfSum)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// After what the console reporter prints: the figures against the goal and their baselines.
class TPermissionReporter : public TFigureReporter {
public:
    TPermissionReporter() : FLoadBefore(LoadAverage()) {}

    void PrintFigures() override {
        std::printf(
            "\nA user restricted to 3 sums holding %d items scattered over a dimension of %d items "
            "(one core):\n",
            kGrantedItems, kItems);
        if (Has("BM_BuildPermittedSet.time")) {
            const double build = Figure("BM_BuildPermittedSet.time");
            std::printf("  %-44s %9.3f ms (goal at most %.0f ms: %.2f of it)\n", "permitted set from nothing", build,
                        kGoalBuildMs, build / kGoalBuildMs);
            std::printf("    of which the setter %.3f ms, the first call %.3f ms\n",
                        Figure("BM_BuildPermittedSet.setter_ms"), Figure("BM_BuildPermittedSet.first_call_ms"));
        }
        if (Has("BM_CachedPermittedItems.time")) {
            const double cached = Figure("BM_CachedPermittedItems.time");
            std::printf("  %-44s %9.1f ns", "cached call", cached);
            if (Has("BM_BuildPermittedSet.first_call_ms"))
                std::printf(" (the first call after a change takes %.0f times as long)",
                            Figure("BM_BuildPermittedSet.first_call_ms") * 1e6 / cached);
            std::printf("\n");
        }
        if (Has("BM_ShowItemsUser.time")) {
            std::printf("  %-44s %9.3f ms", "Show Items MaxRecords=100 as the user", Figure("BM_ShowItemsUser.time"));
            if (Has("BM_ShowItemsAdmin.time"))
                std::printf(" (%.2f times the administrator's)",
                            Figure("BM_ShowItemsUser.time") / Figure("BM_ShowItemsAdmin.time"));
            std::printf("\n");
        }
        if (Has("BM_ShowItemsAdmin.time"))
            std::printf("  %-44s %9.3f ms\n", "Show Items MaxRecords=100 as an administrator",
                        Figure("BM_ShowItemsAdmin.time"));
        if (Has("BM_MoveItemOutOfSum.time"))
            std::printf("  %-44s %9.3f ms (two tree commands %.3f ms, then the first call %.3f ms)\n",
                        "item moved out of a granted sum", Figure("BM_MoveItemOutOfSum.time"),
                        Figure("BM_MoveItemOutOfSum.commands_ms"), Figure("BM_MoveItemOutOfSum.first_call_ms"));
        std::printf("  load average (1, 5, 15 min) before %s, after %s; %u hardware threads\n", FLoadBefore.c_str(),
                    LoadAverage().c_str(), std::thread::hardware_concurrency());
    }

private:
    std::string FLoadBefore;
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TPermissionReporter>(argc, argv); }
