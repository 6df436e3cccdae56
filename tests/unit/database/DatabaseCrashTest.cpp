#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "api/commands/Global/Variable/VariableRuns.h"
#include "database/DatabaseList.h"
#include "database/UtilDatabaseFile.h"
#include "database/Variable.h"
#include "database/VariableList.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilString.h"
#include "support/FaultFileSystem.h"
#include "support/InternalCommand.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using TSteady = std::chrono::steady_clock;
using test::TFaultFileSystem;
using test::TInternalCommand;

// The variables v0 to v149. Generation g holds those with (i + g) % 10 != 0, each valued
// "g<g>-<i>", but every third one "k-<i>" in every generation: the step to the next generation
// creates a tenth, deletes a tenth and changes the other values, so a mix of two generations, a
// lost file or a deleted variable that came back all show; the save keeps the files of the
// variables whose value stayed, and a kept file that went missing shows too.
// The object files set the run time: under the sanitizers a file takes about a millisecond to save
// and half of one to load, and a round loads twice and saves up to twice. A hundred and fifty keep
// each step of a save long enough to be hit in its middle.
constexpr int kIndices = 150;

bool InGeneration(int index, int generation) { return (index + generation) % 10 != 0; }
TString VariableName(int index) { return u"v" + IntToStr(index); }
TString VariableValue(int generation, int index) {
    if (index % 3 == 0) return u"k-" + IntToStr(index);
    return u"g" + IntToStr(generation) + u"-" + IntToStr(index);
}

size_t GenerationSize(int generation) {
    size_t size = 0;
    for (int i = 0; i < kIndices; ++i) size += InGeneration(i, generation);
    return size;
}

// The generation the variables form; -1 with the first discrepancy in problem.
int GenerationOf(const TVariableList& variables, std::string& problem) {
    if (variables.Count() == 0) {
        problem = "no variables";
        return -1;
    }
    int generation = -1;
    for (size_t i = 0; i < variables.Count() && generation < 0; ++i) {
        int valueIndex = -1;
        std::sscanf(StrToUtf8(variables.Variable(i).Value()).c_str(), "g%d-%d", &generation, &valueIndex);
    }
    for (size_t i = 0; i < variables.Count(); ++i) {
        const TVariable& variable = variables.Variable(i);
        const std::string value = StrToUtf8(variable.Value());
        int index = -1;
        std::sscanf(StrToUtf8(variable.Name()).c_str(), "v%d", &index);
        if (index < 0 || index >= kIndices || variable.Name() != VariableName(index) ||
            !InGeneration(index, generation) || variable.Value() != VariableValue(generation, index)) {
            problem = StrToUtf8(variable.Name()) + "=" + value + " in generation " + std::to_string(generation);
            return -1;
        }
    }
    if (variables.Count() != GenerationSize(generation)) {
        problem = std::to_string(variables.Count()) + " variables; generation " + std::to_string(generation) + " has " +
                  std::to_string(GenerationSize(generation));
        return -1;
    }
    return generation;
}

// Takes the database to the generation through the variable commands, under the write lock the
// command core takes for them. The new variables come first, so they fill the numbers that the
// previous step's deletions freed; the deletions leave gaps whose files the next save must remove.
bool Advance(const std::shared_ptr<TDatabase>& database, int generation, std::string& problem) {
    TInternalCommand command({u"Advance"}, database, TDatabaseLock::dlWrite, [&](TDataCommand&) {
        TVariableList& variables = database->Variables();
        auto run = [&](void (*handler)(TVariableList&, TDataCommand&), TStringList input) {
            TInternalCommand step(std::move(input), database);
            handler(variables, step);
            if (!step.Ok() && problem.empty()) problem = step.Answer();
        };
        TString dropped;
        for (int i = 0; i < kIndices; ++i) {
            const bool exists = variables.FindVariable(VariableName(i)) != nullptr;
            if (!exists && InGeneration(i, generation))
                run([](TVariableList& l, TDataCommand& c) { RunCreateVariable(l, c); },
                    {u"Create Variable", u"VARIABLE=" + VariableName(i), u"VALUE=" + VariableValue(generation, i)});
            if (exists && !InGeneration(i, generation)) dropped += (dropped.empty() ? u"" : u",") + VariableName(i);
        }
        if (!dropped.empty())
            run([](TVariableList& l, TDataCommand& c) { RunDeleteVariable(l, c); },
                {u"Delete Variable", u"VARIABLE=" + dropped});
        for (int i = 0; i < kIndices; ++i)
            if (InGeneration(i, generation))
                run([](TVariableList& l, TDataCommand& c) { RunEditVariable(l, c); },
                    {u"Edit Variable", u"VARIABLE=" + VariableName(i), u"VALUE=" + VariableValue(generation, i)});
    });
    command.Execute();
    return problem.empty();
}

bool Save(TDatabaseList& list, const std::shared_ptr<TDatabase>& database, std::string& problem) {
    TInternalCommand save({u"Save Database"}, database, TDatabaseLock::dlNone,
                          [&](TDataCommand& command) { list.SaveDatabase(*database, command); });
    save.Execute();
    if (!save.Ok()) problem = save.Answer();
    return save.Ok();
}

// The calls that change the disk, by the step of a save they belong to, and the save's OK answer.
// A call counts for every step it matches: the marker's rename is a rename and a commit call.
enum class TStep { stWrite, stCommit, stRename, stDelete, stSyncDirectory, stAnswer };
constexpr int kSteps = 6;
constexpr const char* kStepNames[kSteps] = {"write", "commit", "rename", "delete", "sync directory", "answer"};
using TStepCounts = std::array<int, kSteps>;
int At(TStep step) { return static_cast<int>(step); }

// Where the process dies: at the nth call of a step (0: never), before or after the call is made,
// and with a power loss (what was never synced is gone) or as a killed process.
struct TKillPoint {
    TStep Step = TStep::stWrite;
    int Nth = 0;
    bool After = false;
    bool PowerLoss = false;
};

// Passes every call on to a fault file system, counts the changing calls by step and ends the
// process at the kill point.
class TKillFileSystem : public TFileSystem {
public:
    TKillFileSystem(std::shared_ptr<TFaultFileSystem> base, TKillPoint kill) : FBase(std::move(base)), FKill(kill) {}

    const TStepCounts& Counts() const { return FCounts; }
    // A save answered OK: everything it wrote must survive from here on, a power loss too.
    void SaveAnswered() {
        Call({TStep::stAnswer}, [] { return true; });
    }

    std::unique_ptr<TWritableFile> NewWritableFile(TStringView path, TString& error) override {
        const TStep step = IsCommitFile(path) ? TStep::stCommit : TStep::stWrite;
        std::unique_ptr<TWritableFile> file =
            Call({TStep::stWrite, step}, [&] { return FBase->NewWritableFile(path, error); });
        return file ? std::make_unique<TWritable>(*this, step, std::move(file)) : nullptr;
    }
    std::unique_ptr<TReadableFile> NewReadableFile(TStringView path, TString& error) override {
        return FBase->NewReadableFile(path, error);
    }
    bool FileExists(TStringView path) override { return FBase->FileExists(path); }
    bool DeleteFile(TStringView path, TString& error) override {
        return Call({TStep::stDelete, IsCommitFile(path) ? TStep::stCommit : TStep::stDelete},
                    [&] { return FBase->DeleteFile(path, error); });
    }
    bool RenameFile(TStringView from, TStringView to, TString& error) override {
        return Call({TStep::stRename, IsCommitFile(to) ? TStep::stCommit : TStep::stRename},
                    [&] { return FBase->RenameFile(from, to, error); });
    }
    bool SyncDirectory(TStringView directory, TString& error) override {
        return Call({TStep::stSyncDirectory}, [&] { return FBase->SyncDirectory(directory, error); });
    }
    bool SyncFiles(const TStringList& paths, TString& failed, TString& error) override {
        return Call({TStep::stWrite}, [&] { return FBase->SyncFiles(paths, failed, error); });
    }

private:
    class TWritable : public TWritableFile {
    public:
        TWritable(TKillFileSystem& owner, TStep step, std::unique_ptr<TWritableFile> file)
            : FOwner(owner), FStep(step), FFile(std::move(file)) {}
        bool Append(std::string_view data, TString& error) override {
            return FOwner.Call({TStep::stWrite, FStep}, [&] { return FFile->Append(data, error); });
        }
        bool Sync(TString& error) override {
            return FOwner.Call({TStep::stWrite, FStep}, [&] { return FFile->Sync(error); });
        }
        bool Close(TString& error) override { return FFile->Close(error); }

    private:
        TKillFileSystem& FOwner;
        TStep FStep;
        std::unique_ptr<TWritableFile> FFile;
    };

    template <typename F>
    std::invoke_result_t<F> Call(std::initializer_list<TStep> steps, F&& call) {
        bool kill = false;
        for (TStep step : std::set<TStep>(steps))
            if (++FCounts[At(step)] == FKill.Nth && step == FKill.Step) kill = true;
        if (kill && !FKill.After) Die();
        auto result = call();
        if (kill) Die();
        return result;
    }

    void Die() {
        if (FKill.PowerLoss) FBase->SimulateCrash();
        ::raise(SIGKILL);
    }

    // The marker and the control file, and their .temp files.
    static bool IsCommitFile(TStringView path) {
        const TStringView name = path.substr(path.find_last_of(u"/\\") + 1);
        return name.starts_with(kSaveCommitFile) || name.starts_with(u"Control.txt");
    }

    std::shared_ptr<TFaultFileSystem> FBase;
    TKillPoint FKill;
    TStepCounts FCounts{};
};

std::shared_ptr<TFaultFileSystem> SimulatedSyncFileSystem() {
    auto fileSystem = std::make_shared<TFaultFileSystem>();
    fileSystem->SetSimulatedSync(true);
    return fileSystem;
}

TString PathText(const fs::path& path) { return Utf8ToStr(path.string()); }

// The child: loads the database, reports the generation it found, then goes from generation to
// generation, saving each and reporting it once saved, until it is killed. Nothing here may use
// the test framework; a failure is a message and an exit code the parent reports.
[[noreturn]] void ChildFail(const std::string& message, int code) {
    std::fprintf(stderr, "crash test child: %s\n", message.c_str());
    ::_exit(code);
}

void Report(int pipe, int generation) {
    if (::write(pipe, &generation, sizeof generation) != sizeof generation) ChildFail("report failed", 20);
}

[[noreturn]] void RunChild(const fs::path& directory, int pipe, TKillPoint kill) {
    const auto fileSystem = std::make_shared<TKillFileSystem>(SimulatedSyncFileSystem(), kill);
    SetFileSystem(fileSystem);
    TDatabaseList list;
    TInternalCommand load({u"Load Database", u"DIRECTORY=" + PathText(directory)});
    const std::shared_ptr<TDatabase> database = list.LoadDatabase({PathText(directory), std::nullopt}, load);
    if (!database) ChildFail(load.Answer(), 10);
    std::string problem;
    int generation = GenerationOf(database->Variables(), problem);
    if (generation < 0) ChildFail(problem, 11);
    Report(pipe, generation);
    for (int saves = 0; saves < 8; ++saves) {
        ++generation;
        if (!Advance(database, generation, problem)) ChildFail(problem, 12);
        if (!Save(list, database, problem)) ChildFail(problem, 13);
        Report(pipe, generation);
        fileSystem->SaveAnswered();
    }
    ChildFail("not killed", 14);
}

// A forked child, killed and reaped when the test leaves early.
class TChild {
public:
    explicit TChild(pid_t pid) : FPid(pid) {}
    ~TChild() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
    void Kill() { ::kill(FPid, SIGKILL); }
    // The status once the child ended. A child still running after the timeout hangs: it is
    // killed and hung is set.
    int Wait(std::chrono::seconds timeout, bool& hung) {
        const TSteady::time_point deadline = TSteady::now() + timeout;
        int status = 0;
        while (::waitpid(FPid, &status, WNOHANG) == 0) {
            if (TSteady::now() > deadline) {
                hung = true;
                Kill();
                ::waitpid(FPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FPid = -1;
        return status;
    }

private:
    pid_t FPid;
};

std::vector<int> ReadReports(int pipe) {
    std::vector<int> reports;
    int generation;
    while (::read(pipe, &generation, sizeof generation) == sizeof generation) reports.push_back(generation);
    return reports;
}

std::string Describe(const TKillPoint& kill, int delayMs) {
    if (kill.Nth == 0) return "killed after " + std::to_string(delayMs) + " ms";
    return std::string("died ") + (kill.After ? "after" : "before") + " " + kStepNames[At(kill.Step)] + " call " +
           std::to_string(kill.Nth) + (kill.PowerLoss ? " with a power loss" : "");
}

class DatabaseCrashTest : public ::testing::Test {
protected:
    ~DatabaseCrashTest() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // Loads the directory with a list of its own; the generation its variables form, or -1 after
    // reporting the failure. Nothing of an interrupted save may be left after the load, and every
    // variable file must belong to a variable.
    int LoadGeneration(const fs::path& directory) {
        TDatabaseList list;
        TInternalCommand load({u"Load Database", u"DIRECTORY=" + PathText(directory)});
        const std::shared_ptr<TDatabase> database = list.LoadDatabase({PathText(directory), std::nullopt}, load);
        if (!database) {
            ADD_FAILURE() << "load failed: " << load.Answer();
            return -1;
        }
        std::string problem;
        const int generation = GenerationOf(database->Variables(), problem);
        if (generation < 0) ADD_FAILURE() << "not one generation: " << problem;

        std::set<std::string> expected = {"List.tdat"}, found;
        for (size_t i = 0; i < database->Variables().Count(); ++i)
            expected.insert(std::to_string(database->Variables().Variable(i).Number()) + ".tdat");
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".temp") || name == StrToUtf8(kSaveCommitFile))
                ADD_FAILURE() << "left: " << entry.path();
            if (entry.path().parent_path().filename() == "Variables") found.insert(name);
        }
        EXPECT_EQ(found, expected) << "variable files";
        return generation;
    }

    // The inode of each variable file: a file the save kept keeps its inode.
    std::map<std::string, ino_t> VariableInodes() const {
        std::map<std::string, ino_t> inodes;
        for (const fs::directory_entry& entry : fs::directory_iterator(Directory / "Variables")) {
            struct stat status {};
            if (::stat(entry.path().c_str(), &status) == 0) inodes[entry.path().filename().string()] = status.st_ino;
        }
        return inodes;
    }

    fs::path Root = test::MakeTempDir("DatabaseCrashTest");
    fs::path Directory = Root / "Crash";
    fs::path Copy = Root / "Copy";
    // Counts the calls of the saves made here, and never kills.
    std::shared_ptr<TKillFileSystem> ParentFileSystem =
        std::make_shared<TKillFileSystem>(SimulatedSyncFileSystem(), TKillPoint{});
    test::TFileSystemScope Scope{ParentFileSystem};
};

TEST_F(DatabaseCrashTest, AKilledSaveLeavesExactlyTheOldOrTheNewGeneration) {
    // Generation 0 created and saved; generation 1 measured: its time and its calls by step give
    // the range of the kill delays and kill points.
    TStepCounts perGeneration{};
    std::chrono::milliseconds generationTime{};
    {
        TDatabaseList list;
        TInternalCommand create(
            {u"Create Database", u"DATABASE=Crash", u"DIRECTORY=" + PathText(Directory), u"CREATEDIRECTORY=TRUE"});
        const std::shared_ptr<TDatabase> database = list.CreateDatabase(create);
        ASSERT_TRUE(database) << create.Answer();
        std::string problem;
        ASSERT_TRUE(Advance(database, 0, problem)) << problem;
        ASSERT_TRUE(Save(list, database, problem)) << problem;
        const std::map<std::string, ino_t> generation0 = VariableInodes();
        const TStepCounts before = ParentFileSystem->Counts();
        const TSteady::time_point start = TSteady::now();
        ASSERT_TRUE(Advance(database, 1, problem)) << problem;
        ASSERT_TRUE(Save(list, database, problem)) << problem;
        ParentFileSystem->SaveAnswered();
        generationTime = std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now() - start);
        for (int step = 0; step < kSteps; ++step) perGeneration[step] = ParentFileSystem->Counts()[step] - before[step];
        // The step keeps the files of the variables whose value stayed, and writes the others.
        size_t kept = 0, written = 0;
        for (const auto& [name, inode] : VariableInodes()) {
            const auto old = generation0.find(name);
            ++(old != generation0.end() && old->second == inode ? kept : written);
        }
        EXPECT_GT(kept, 0u);
        EXPECT_GT(written, 0u);
    }
    const TSteady::time_point start = TSteady::now();
    int generation = LoadGeneration(Directory);
    ASSERT_EQ(generation, 1);
    const auto loadTime = std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now() - start);
    for (int step = 0; step < kSteps; ++step) ASSERT_GT(perGeneration[step], 0) << kStepNames[step];

    // Most rounds die at a call of one step of a save: each step once as a killed process and once
    // with a power loss, one of the two before the call and the other after it, the sides changing
    // from step to step. The calls are counted from the start of the child's load, up to half a
    // generation into the second save: a third of the kills reach it, and the first save's answer is
    // held to account. A few rounds are killed from outside after a delay that reaches as far. Each
    // round loads the database twice, which is most of the test's time.
    struct TRound {
        TKillPoint Kill;
        int DelayMs = 0;
    };
    std::mt19937 random(20240611);
    std::vector<TRound> rounds;
    for (int k = 0; k < 2 * kSteps; ++k) {
        TKillPoint kill;
        kill.Step = static_cast<TStep>(k % kSteps);
        kill.Nth = std::uniform_int_distribution<int>(1, perGeneration[At(kill.Step)] * 3 / 2)(random);
        kill.PowerLoss = k >= kSteps;
        kill.After = (k % kSteps % 2 == 0) == kill.PowerLoss;
        rounds.push_back({kill, 0});
    }
    const int maxDelayMs = static_cast<int>(loadTime.count() + generationTime.count() * 3 / 2);
    for (int k = 0; k < 3; ++k)
        rounds.push_back({TKillPoint{}, std::uniform_int_distribution<int>(0, maxDelayMs)(random)});
    std::shuffle(rounds.begin(), rounds.end(), random);

    int keptOld = 0, rolledForward = 0;
    for (size_t round = 0; round < rounds.size(); ++round) {
        const TKillPoint kill = rounds[round].Kill;
        const int delayMs = rounds[round].DelayMs;
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Describe(kill, delayMs));

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipe[0]);
            RunChild(Directory, pipe[1], kill);
        }
        ::close(pipe[1]);
        TChild child(pid);
        if (kill.Nth == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            child.Kill();
        }
        bool hung = false;
        const int status = child.Wait(std::chrono::seconds(120), hung);
        const std::vector<int> reports = ReadReports(pipe[0]);
        ::close(pipe[0]);
        ASSERT_FALSE(hung);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended with exit code " << WEXITSTATUS(status) << " (its message is above)";

        // The child's load, which finished what the crash before had left, agrees with the check.
        if (!reports.empty()) {
            EXPECT_EQ(reports.front(), generation) << "generation the child loaded";
        }
        // A save that answered OK is never lost; the one in progress may have committed or not.
        const int saved = reports.size() > 1 ? reports.back() : generation;

        // Checked on a copy, so that the next child loads the directory as this crash left it.
        fs::remove_all(Copy);
        fs::copy(Directory, Copy, fs::copy_options::recursive);
        const int found = LoadGeneration(Copy);
        ASSERT_TRUE(found == saved || found == saved + 1) << "found generation " << found << ", saved " << saved;
        ++(found == saved ? keptOld : rolledForward);
        generation = found;
    }
    // Both sides of the commit were reached.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(rolledForward, 0);
    std::cout << "crash rounds: " << rounds.size() << ", old generation kept " << keptOld << ", new one rolled forward "
              << rolledForward << "; a generation takes " << generationTime.count() << " ms, a load "
              << loadTime.count() << " ms\n";
    EXPECT_EQ(LoadGeneration(Directory), generation);
}

}  // namespace
}  // namespace molvex
