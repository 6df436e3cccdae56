// Save and load of a database's texts: 10,000 texts of 20 lines each (with captions and one role
// and one user entry), saved as a database save writes them (the list file, then one object file
// per text, all of them synced to disk together before the commit) and loaded as a database load
// reads them into a database of its own. Both modes of the server's "Parallel" setting. Goal: at
// least 20,000 texts per second each way with Parallel on; the counter goal_ratio gives the speed as
// a share of it. The save is also measured with every file synced on its own as it is closed (as a
// save outside a database save still writes them): together:0 against together:1. Within a
// database save (together:1) a file whose bytes its .tdat already holds is not written again:
// together:1 reads and compares the texts' files (saved once before the benchmarks).
//
// BM_SaveDatabase is the whole "Save Database" of a database holding 10,000 texts (kind:0) or
// 10,000 stored commands of three lines (kind:1), again in both modes: what the lists write, the
// sync, the commit marker and the renames. files:0 is the first save after the objects were made
// (their files are removed before each save, not measured): every file is new. files:1 saves again
// with nothing changed: every file is read, compared and kept. files:2 changes a caption of every
// object before each save (not measured): every file is written and its rename replaces the old one.
// Where freed blocks are discarded at once (ext4 without a journal, mounted with discard), replacing
// a file waits for the discard of the old one.
//
// Checked: the load answers true with every text back under its number and name, the lines and
// captions are the ones saved (a checksum over all of them), and the permissions are back; after
// the database saves, a database loaded from the directory holds what was saved. A wrong answer is
// reported with SkipWithError, and the program then exits with 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BenchReporter.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "command/UtilObjectFile.h"
#include "database/Database.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/commands/Command.h"
#include "model/commands/CommandList.h"
#include "model/texts/Text.h"
#include "model/texts/TextList.h"
#include "security/Role.h"
#include "security/RoleList.h"
#include "security/User.h"
#include "security/UserList.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

constexpr int kTexts = 10000;
constexpr int kLines = 20;
constexpr double kGoalTextsPerSecond = 20000;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class TBenchHost : public TCommandHost {
public:
    explicit TBenchHost(bool parallel) : FParallel(parallel) {}
    bool Parallel() const override { return FParallel; }

private:
    bool FParallel;
};

// The checksum of every text's number, name, captions and lines, the same for the saved and the
// loaded list when nothing was lost.
// The hash of an object's number, name and captions, which its own content goes on from.
uint64_t IdentityHash(const TIdentifier& object) {
    uint64_t h = static_cast<uint64_t>(object.Number()) * 1000003u ^ StrUpperTrimHash(object.Name());
    for (size_t c = 0; c < 10; ++c) h = h * 31 + std::hash<TString>{}(object.Caption(c));
    return h;
}

uint64_t Checksum(const TTextList& texts) {
    uint64_t sum = 0;
    for (size_t i = 0; i < texts.Count(); ++i) {
        uint64_t h = IdentityHash(texts.Text(i));
        for (const TString& line : texts.Text(i).Lines()) h = h * 131 + std::hash<TString>{}(line);
        sum += h * (i + 1);
    }
    return sum;
}

uint64_t Checksum(const TCommandList& commands) {
    uint64_t sum = 0;
    for (size_t i = 0; i < commands.Count(); ++i)
        sum += (IdentityHash(commands.Command(i)) * 131 + std::hash<TString>{}(commands.Command(i).JoinedText())) *
               (i + 1);
    return sum;
}

// Text <n>: a caption and kLines lines.
std::unique_ptr<TText> MakeText(TDatabase& database, int n) {
    auto text = std::make_unique<TText>(database);
    const TString number = IntToStr(n);
    text->SetName(u"Text " + number);
    text->SetCaption(0, u"Caption of text " + number);
    TStringList lines;
    for (int l = 0; l < kLines; ++l)
        lines.push_back(u"Line " + IntToStr(l) + u" of text " + number + u": some words to fill it up.");
    text->SetLines(std::move(lines));
    return text;
}

// A database in a directory of its own with the role Planner, the user Ann and the texts.
class TTextWorld {
public:
    TTextWorld() {
        std::string pattern = (fs::temp_directory_path() / "bench_texts-XXXXXX").string();
        Dir = ::mkdtemp(pattern.data());
        // What a database's creation makes; the object files go into them.
        for (const char* folder : {"Roles", "Users", "Texts"}) fs::create_directory(Dir / folder);
        Saved = MakeDatabase();
        auto role = std::make_unique<TRole>();
        role->SetName(u"Planner");
        TRole& planner = static_cast<TRole&>(Saved->Roles().InsertIdentifier(std::move(role)));
        auto user = std::make_unique<TUser>();
        user->SetName(u"Ann");
        user->SetRole(&planner);
        TUser& ann = static_cast<TUser&>(Saved->Users().InsertIdentifier(std::move(user)));
        TTextList& texts = Saved->Texts();
        for (int t = 0; t < kTexts; ++t) {
            TText& inserted = texts.Insert(MakeText(*Saved, t));
            inserted.RolePermissions().SetPermission({&planner}, TPermission::pmWrite);
            inserted.UserPermissions().SetPermission({&ann}, TPermission::pmRead);
        }
        Expected = Checksum(texts);
        // The roles and users the text files name, as a database load reads them first, and the texts,
        // so that BM_LoadTexts finds them when it runs alone.
        THttpCommandStrings output;
        if (!Saved->Roles().SaveFile(output) || !Saved->Users().SaveFile(output) || !texts.SaveFile(output))
            Error = Lines(output);
        Commit();
    }
    ~TTextWorld() {
        Saved.reset();
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }

    std::unique_ptr<TDatabase> MakeDatabase() const {
        auto database = std::make_unique<TDatabase>(0.0, 1);
        database->SetName(u"Bench");
        database->SetDirectory(Utf8ToStr(Dir.string()));
        return database;
    }

    // What a database save's commit does: the .temp files replace the .tdat files.
    void Commit() const {
        for (const auto& entry : fs::recursive_directory_iterator(Dir)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".temp") continue;
            fs::path target = path;
            fs::rename(path, target.replace_extension(".tdat"));
        }
    }

    static std::string Lines(const THttpCommandStrings& output) {
        std::string text;
        for (const TString& line : output.Lines()) text += StrToUtf8(line) + "\n";
        return text;
    }

    fs::path Dir;
    std::unique_ptr<TDatabase> Saved;
    uint64_t Expected = 0;
    std::string Error;
};

TTextWorld& World() {
    static TTextWorld world;
    return world;
}

enum class TSavedKind { skTexts, skCommands };

// A database of its own holding the texts (as TTextWorld makes them) or the stored commands, saved
// once, so that every measured save finds the files of a save before it.
class TDatabaseWorld {
public:
    explicit TDatabaseWorld(TSavedKind kind) : Kind(kind) {
        std::string pattern = (fs::temp_directory_path() / "bench_texts-db-XXXXXX").string();
        Dir = ::mkdtemp(pattern.data());
        Saved = std::make_unique<TDatabase>(0.0, 1);
        Saved->SetName(u"Bench");
        Saved->SetDirectory(Utf8ToStr(Dir.string()));
        for (int n = 0; n < kTexts; ++n) {
            const TString number = IntToStr(n);
            if (kind == TSavedKind::skTexts) {
                Saved->Texts().Insert(MakeText(*Saved, n));
            } else {
                auto command = std::make_unique<TCommand>(*Saved);
                command->SetName(u"C" + number);
                command->SetCaption(0, u"Stored " + number);
                command->SetJoinedText(u"Show Dimensions\r\n--\r\nShow Tables");
                Saved->Commands().Insert(std::move(command));
            }
        }
        Expected = Sum(*Saved);
        TInternalDataCommand command(u"Save Database", TString());
        if (!Saved->SaveFile(command)) Error = TTextWorld::Lines(command.Output());
    }
    ~TDatabaseWorld() {
        Saved.reset();
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }

    uint64_t Sum(TDatabase& database) const {
        return Kind == TSavedKind::skTexts ? Checksum(database.Texts()) : Checksum(database.Commands());
    }
    size_t Count(TDatabase& database) const {
        return Kind == TSavedKind::skTexts ? database.Texts().Count() : database.Commands().Count();
    }

    // A caption of every object changed, so that the next save writes every file anew.
    void ChangeObjects(int round) {
        const TString caption = u"Changed " + IntToStr(round);
        for (int n = 0; n < kTexts; ++n) {
            if (Kind == TSavedKind::skTexts)
                Saved->Texts().Text(n).SetCaption(1, caption);
            else
                Saved->Commands().Command(n).SetCaption(1, caption);
        }
        Expected = Sum(*Saved);
    }

    // The objects' files, as before the first save that has them.
    void RemoveObjectFiles() const {
        const fs::path folder = Dir / (Kind == TSavedKind::skTexts ? "Texts" : "Commands");
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    }

    // Empty when a database loaded from the directory holds what was saved.
    std::string CheckLoad() const {
        TDatabase loaded(0.0, 1);
        loaded.SetName(u"Bench");
        loaded.SetDirectory(Utf8ToStr(Dir.string()));
        TInternalDataCommand command(u"Load Database", TString());
        if (!loaded.LoadFile(command))
            return "the saved database does not load\n" + TTextWorld::Lines(command.Output());
        if (Count(loaded) != static_cast<size_t>(kTexts) || Sum(loaded) != Expected)
            return "the loaded database differs from the saved one";
        return std::string();
    }

    TSavedKind Kind;
    fs::path Dir;
    std::unique_ptr<TDatabase> Saved;
    uint64_t Expected = 0;
    std::string Error;
};

// Each made on first use only, so that a run filtered to one kind does not write the other.
TDatabaseWorld& DatabaseWorld(TSavedKind kind) {
    if (kind == TSavedKind::skTexts) {
        static TDatabaseWorld texts(TSavedKind::skTexts);
        return texts;
    }
    static TDatabaseWorld commands(TSavedKind::skCommands);
    return commands;
}

void BM_SaveTexts(benchmark::State& state) {
    TTextWorld& world = World();
    if (!world.Error.empty()) return state.SkipWithError(world.Error.c_str());
    SetCommandHost(std::make_shared<TBenchHost>(state.range(0) != 0));
    const bool together = state.range(1) != 0;
    const TString directory = Utf8ToStr(world.Dir.string());
    double seconds = 0;
    for (auto _ : state) {
        THttpCommandStrings output;
        const auto start = std::chrono::steady_clock::now();
        if (together) StartObjectFileRecording(directory);
        bool saved = world.Saved->Texts().SaveFile(output);
        if (together) {
            saved = saved && SyncRecordedObjectFiles(output, directory);
            const size_t files = StopObjectFileRecording(directory).size();
            if (saved && files != static_cast<size_t>(kTexts) + 1) {
                SetCommandHost(nullptr);
                return state.SkipWithError("the save did not record every file it wrote");
            }
        }
        const double took = Seconds(start);
        seconds += took;
        state.SetIterationTime(took);
        if (!saved) {
            SetCommandHost(nullptr);
            return state.SkipWithError(TTextWorld::Lines(output).c_str());
        }
        // As the commit would, so the next save writes new files as a database save does.
        world.Commit();
    }
    SetCommandHost(nullptr);
    const double perSecond = kTexts * static_cast<double>(state.iterations()) / seconds;
    state.counters["objects_per_second"] = perSecond;
    state.counters["goal_ratio"] = perSecond / kGoalTextsPerSecond;
}
BENCHMARK(BM_SaveTexts)
    ->ArgNames({"parallel", "together"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SaveDatabase(benchmark::State& state) {
    SetCommandHost(std::make_shared<TBenchHost>(state.range(1) != 0));
    TDatabaseWorld& world = DatabaseWorld(state.range(0) == 0 ? TSavedKind::skTexts : TSavedKind::skCommands);
    if (!world.Error.empty()) {
        SetCommandHost(nullptr);
        return state.SkipWithError(world.Error.c_str());
    }
    const int64_t files = state.range(2);
    double seconds = 0;
    int round = 0;
    for (auto _ : state) {
        if (files == 0) world.RemoveObjectFiles();
        if (files == 2) world.ChangeObjects(++round);
        TInternalDataCommand command(u"Save Database", TString());
        const auto start = std::chrono::steady_clock::now();
        const bool saved = world.Saved->SaveFile(command);
        const double took = Seconds(start);
        seconds += took;
        state.SetIterationTime(took);
        if (!saved) {
            SetCommandHost(nullptr);
            return state.SkipWithError(TTextWorld::Lines(command.Output()).c_str());
        }
    }
    const std::string error = world.CheckLoad();
    SetCommandHost(nullptr);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double perSecond = kTexts * static_cast<double>(state.iterations()) / seconds;
    state.counters["objects_per_second"] = perSecond;
    state.counters["goal_ratio"] = perSecond / kGoalTextsPerSecond;
}
BENCHMARK(BM_SaveDatabase)
    ->ArgNames({"kind", "parallel", "files"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadTexts(benchmark::State& state) {
    TTextWorld& world = World();
    if (!world.Error.empty()) return state.SkipWithError(world.Error.c_str());
    SetCommandHost(std::make_shared<TBenchHost>(state.range(0) != 0));
    std::unique_ptr<TDatabase> loaded = world.MakeDatabase();
    THttpCommandStrings output;
    if (!loaded->Roles().LoadFile(output) || !loaded->Users().LoadFile(output)) {
        SetCommandHost(nullptr);
        return state.SkipWithError(TTextWorld::Lines(output).c_str());
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = loaded->Texts().LoadFile(output);
        const double took = Seconds(start);
        seconds += took;
        state.SetIterationTime(took);
        if (!ok) break;
    }
    SetCommandHost(nullptr);
    const TTextList& texts = loaded->Texts();
    if (!output.Empty() || texts.Count() != static_cast<size_t>(kTexts) || Checksum(texts) != world.Expected)
        return state.SkipWithError(
            ("the loaded texts differ from the saved ones\n" + TTextWorld::Lines(output)).c_str());
    const TUser* ann = loaded->Users().FindUser(u"Ann");
    const TText& last = texts.Text(texts.Count() - 1);
    if (ann == nullptr || last.UserPermissions().ReadWritePermission(*ann) != TPermission::pmRead ||
        last.RolePermissions().ReadWritePermission(ann->Role()) != TPermission::pmWrite)
        return state.SkipWithError("the permissions did not come back");
    const double perSecond = kTexts * static_cast<double>(state.iterations()) / seconds;
    state.counters["objects_per_second"] = perSecond;
    state.counters["goal_ratio"] = perSecond / kGoalTextsPerSecond;
}
BENCHMARK(BM_LoadTexts)->ArgName("parallel")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// After what the console reporter prints: the figures against the goal.
class TTextsReporter : public TFigureReporter {
    void PrintFigures() override {
        std::printf(
            "\n%d texts of %d lines, or %d stored commands (BM_SaveDatabase kind:1), saved and loaded (goal "
            "%.0f objects/s each way with Parallel on):\n",
            kTexts, kLines, kTexts, kGoalTextsPerSecond);
        for (const Run& run : Runs())
            if (run.run_type == Run::RT_Iteration)
                std::printf("  %-28s %9.0f objects/s (%.2f of the goal)\n",
                            (run.run_name.function_name + "/" + run.run_name.args).c_str(),
                            Figure(run, "objects_per_second"), Figure(run, "goal_ratio"));
    }
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TTextsReporter>(argc, argv); }
