#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/commands/Global/Variable/VariableRuns.h"
#include "api/commands/Table/TableOperation.h"
#include "api/commands/Table/TableRuns.h"
#include "command/CommandHost.h"
#include "database/DatabaseList.h"
#include "database/UtilDatabaseFile.h"
#include "database/VariableList.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/write/TableRecords.h"
#include "security/UserList.h"
#include "server/HttpServer.h"
#include "server/ServerSettings.h"
#include "session/ConnectionList.h"
#include "support/FaultFileSystem.h"
#include "support/InternalCommand.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TInternalCommand;
using TAction = TInternalCommand::TAction;

constexpr int kDatabases = 4;
constexpr char16_t kPassword[] = u"Secret1";
const std::string kStopped = "Error: Database stopped.";
const std::string kRunningIn = "Error: Database cannot be unloaded by a command running in it.";

TString DatabaseName(int index) { return u"Db" + IntToStr(index); }

// Waits for work that must end; a hang cannot be recovered from inside the process, so it ends the
// run with a message rather than leaving it to the test driver's timeout. The limit is far above
// what a slow sanitized run takes: only a real hang reaches it.
template <typename T>
T WithinHangLimit(std::future<T>& future, const char* what) {
    if (future.wait_for(std::chrono::seconds(600)) != std::future_status::ready) {
        std::fprintf(stderr, "hang: %s\n", what);
        std::abort();
    }
    return future.get();
}

// The server's process objects as the start-up sequence sets them: the database list, the
// session list and the server as the command host. Files are synced in simulation only: these
// tests are about locks, and real syncs would make them slow.
class DatabaseConcurrencyTest : public ::testing::Test {
protected:
    DatabaseConcurrencyTest() {
        Files->SetSimulatedSync(true);
        SetDatabaseList(List);
        SetConnectionList(Sessions);
        SetCommandHost(Host);
        for (int i = 0; i < kDatabases; ++i) {
            TInternalCommand create({u"Create Database", u"DATABASE=" + DatabaseName(i), u"DIRECTORY=" + Directory(i),
                                     u"CREATEDIRECTORY=TRUE", u"CREATEADMIN=TRUE",
                                     u"ADMINPASSWORD=" + TString(kPassword)});
            EXPECT_TRUE(List->CreateDatabase(create)) << create.Answer();
        }
    }
    ~DatabaseConcurrencyTest() override {
        // The process keeps every list it was given until it ends; emptied here, while the host
        // its unloads report to is still set.
        List->ClearDatabases();
        SetCommandHost(nullptr);
        SetConnectionList(nullptr);
        SetDatabaseList(nullptr);
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    TString Directory(int index) const { return Utf8ToStr((Root / StrToUtf8(DatabaseName(index))).string()); }

    // The loaded database of that name, looked up as a request's check does; nullptr when there is none.
    std::shared_ptr<TDatabase> Find(const TString& name) {
        if (!List->Lock().BeginRead()) return nullptr;
        std::shared_ptr<TDatabase> database = List->FindDatabase(name);
        List->Lock().EndRead();
        return database;
    }

    // A list operation on the command's database, run as a declared command runs it: not at all
    // without a database.
    // Command: what the operation takes of the command, the whole request or only its answer.
    template <typename Command>
    TAction OnDatabase(void (TDatabaseList::*operation)(TDatabase&, Command&)) const {
        return [list = List, operation](TDataCommand& command) {
            if (auto* database = dynamic_cast<TDatabase*>(command.Database().get()))
                ((*list).*operation)(*database, command);
        };
    }

    // Runs a list operation as a command that declares no database lock; the answer.
    static std::string Run(TStringList input, std::shared_ptr<TDatabase> database, const TAction& action) {
        TInternalCommand command(std::move(input), std::move(database), TDatabaseLock::dlNone, action);
        command.Execute();
        return command.Answer();
    }

    fs::path Root = test::MakeTempDir("DatabaseConcurrencyTest");
    std::shared_ptr<test::TFaultFileSystem> Files = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope Scope{Files};
    std::shared_ptr<TDatabaseList> List = std::make_shared<TDatabaseList>();
    std::shared_ptr<TConnectionList> Sessions = std::make_shared<TConnectionList>();
    std::shared_ptr<THttpServer> Host = std::make_shared<THttpServer>(std::make_shared<TServerSettings>());
    test::TPasswordSettingsScope PasswordSettings;
};

// The answers a run may give while other threads unload, reload and load the same databases. A
// command whose database was stopped meanwhile does not run and answers nothing.
struct TAnswers {
    std::mutex Mutex;
    std::map<std::string, std::set<std::string>> Unexpected;

    void Check(const std::string& operation, const std::string& answer, std::initializer_list<std::string> allowed) {
        for (const std::string& a : allowed)
            if (answer == a) return;
        std::lock_guard lock(Mutex);
        Unexpected[operation].insert(answer);
    }
};

TEST_F(DatabaseConcurrencyTest, ManyThreadsUseLoadSaveAndUnloadTheSameDatabases) {
    constexpr int kThreads = 8;
    constexpr int kIterations = 150;
    TAnswers answers;
    std::atomic<int> connected = 0;

    auto work = [&](int thread) {
        std::mt19937 random(1000 + thread);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            const int index = pick(kDatabases);
            const TString name = DatabaseName(index);
            std::shared_ptr<TDatabase> database = Find(name);
            const int operation = pick(12);
            if (operation <= 3) {
                // Variables change under the database's write lock, as the command core takes it.
                if (!database) continue;
                const TString variable = u"x" + IntToStr(pick(20));
                const TString value = u"VALUE=t" + IntToStr(thread) + u"-" + IntToStr(iteration);
                std::string answer;
                TInternalCommand command({u"Variable"}, database, TDatabaseLock::dlWrite, [&](TDataCommand&) {
                    TInternalCommand step({u"Variable", u"VARIABLE=" + variable, value}, database);
                    TVariableList& variables = database->Variables();
                    if (operation == 0) RunCreateVariable(variables, step);
                    if (operation == 1) RunEditVariable(variables, step);
                    if (operation == 2) RunDeleteVariable(variables, step);
                    if (operation == 3) RunShowVariables(variables, step);
                    answer = step.Answer();
                });
                command.Execute();
                answers.Check("variable", answer,
                              {"", "OK", "Error: Already exists.|Variable=" + StrToUtf8(variable),
                               "Error: Not found.|Variable=" + StrToUtf8(variable)});
            } else if (operation == 4) {
                answers.Check("save", Run({u"Save Database"}, database, OnDatabase(&TDatabaseList::SaveDatabase)),
                              {"OK", kStopped, ""});
            } else if (operation == 5) {
                answers.Check("save all",
                              Run({u"Save Databases"}, nullptr, [&](TDataCommand& c) { List->SaveDatabases(c); }),
                              {"OK"});
            } else if (operation == 6) {
                const TString save = pick(2) ? u"SAVE=TRUE" : u"SAVE=FALSE";
                answers.Check("unload",
                              Run({u"Unload Database", save}, database, OnDatabase(&TDatabaseList::UnloadDatabase)),
                              {"OK", kStopped, ""});
            } else if (operation == 7) {
                answers.Check(
                    "reload", Run({u"Reload Database"}, database, OnDatabase(&TDatabaseList::ReloadDatabase)),
                    {"OK", "", "Error: Database directory already loaded.|Directory=" + StrToUtf8(Directory(index))});
            } else if (operation == 8) {
                answers.Check(
                    "load",
                    Run({u"Load Database", u"DIRECTORY=" + Directory(index)}, nullptr,
                        [&](TDataCommand& c) {
                            List->LoadDatabase({Directory(index), std::nullopt}, c);
                        }),
                    {"OK", "Error: Database directory already loaded.|Directory=" + StrToUtf8(Directory(index))});
            } else if (operation == 9) {
                answers.Check("show",
                              Run({u"Show Databases"}, nullptr, [&](TDataCommand& c) { List->ShowDatabases(c); }),
                              {"OK"});
            } else if (operation == 10) {
                if (!database) continue;
                const std::string answer =
                    Run({u"Connect", u"DATABASE=" + name, u"USER=Admin", u"PASSWORD=" + TString(kPassword)}, nullptr,
                        [&](TDataCommand& c) {
                            Sessions->Connect({name, u"Admin", kPassword}, c);
                        });
                if (answer == "OK") ++connected;
                // A database that an unload closes is still listed until the commands running in it end.
                answers.Check("connect", answer,
                              {"OK", kStopped, "Error: Database not found.|Database=" + StrToUtf8(name)});
            } else {
                // The counts take the session list's lock while sessions come and go.
                Sessions->Count();
                if (database) CommandHost().CountDatabaseConnections(database.get());
            }
        }
    };

    std::vector<std::future<void>> threads;
    for (int thread = 0; thread < kThreads; ++thread) threads.push_back(std::async(std::launch::async, work, thread));
    for (std::future<void>& thread : threads) WithinHangLimit(thread, "database operations");
    for (const auto& [operation, unexpected] : answers.Unexpected)
        for (const std::string& answer : unexpected) ADD_FAILURE() << operation << " answered: " << answer;
    EXPECT_GT(connected.load(), 0);

    // Whatever is loaded now is saved and unloaded; its sessions go with it.
    std::map<TString, std::vector<std::pair<TString, TString>>> saved;
    for (const std::shared_ptr<TDatabase>& database : List->Databases())
        saved[database->Name()] = database->Variables().Values();
    EXPECT_EQ(Run({u"Unload Databases", u"SAVE=TRUE"}, nullptr, [&](TDataCommand& c) { List->UnloadDatabases(c); }),
              "OK");
    EXPECT_EQ(Sessions->Count(), 0);

    // Every directory loads, holds no remains of a save, and the last save of each is what it holds.
    for (int i = 0; i < kDatabases; ++i) {
        TDatabaseList list;
        TInternalCommand load({u"Load Database", u"DIRECTORY=" + Directory(i)});
        const std::shared_ptr<TDatabase> database = list.LoadDatabase({Directory(i), std::nullopt}, load);
        ASSERT_TRUE(database) << load.Answer();
        EXPECT_EQ(database->Name(), DatabaseName(i));
        if (saved.count(DatabaseName(i))) {
            EXPECT_EQ(database->Variables().Values(), saved[DatabaseName(i)]);
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(StrToUtf8(Directory(i)))) {
            const std::string file = entry.path().filename().string();
            EXPECT_FALSE(file.ends_with(".temp") || file == StrToUtf8(kSaveCommitFile)) << entry.path();
        }
    }
}

// A command running in a database holds its lock; unloading that database would wait for the
// command itself, so it is refused, under either lock.
TEST_F(DatabaseConcurrencyTest, ACommandCannotUnloadTheDatabaseItRunsIn) {
    const std::shared_ptr<TDatabase> database = Find(u"Db1");
    ASSERT_TRUE(database);
    const std::string refused = kRunningIn + "|Database=Db1";
    const struct {
        const char* Title;
        TStringList Input;
        TAction Action;
        std::string Answer;
    } cases[] = {
        {"unload", {u"Unload Database"}, OnDatabase(&TDatabaseList::UnloadDatabase), refused},
        {"unload with save", {u"Unload Database", u"SAVE=TRUE"}, OnDatabase(&TDatabaseList::UnloadDatabase), refused},
        {"reload", {u"Reload Database"}, OnDatabase(&TDatabaseList::ReloadDatabase), refused},
    };
    for (const TDatabaseLock lock : {TDatabaseLock::dlRead, TDatabaseLock::dlWrite}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Title) + (lock == TDatabaseLock::dlRead ? " under the read lock" : ""));
            TInternalCommand command(c.Input, database, lock, c.Action);
            std::future<void> run = std::async(std::launch::async, [&] { command.Execute(); });
            WithinHangLimit(run, c.Title);
            EXPECT_EQ(command.Answer(), c.Answer);
            EXPECT_EQ(Find(u"Db1"), database);
            EXPECT_FALSE(database->Lock().Stopped());
        }
    }
    EXPECT_EQ(List->Count(), static_cast<size_t>(kDatabases));
    // The database still serves commands and saves.
    EXPECT_EQ(Run({u"Save Database"}, database, OnDatabase(&TDatabaseList::SaveDatabase)), "OK");
}

// A save holds the list's lock while it waits for the database; a command running in that database
// that tries to unload it must be refused rather than wait for the list's lock behind the save.
TEST_F(DatabaseConcurrencyTest, TheRefusalDoesNotWaitBehindASaveOfTheDatabase) {
    const std::shared_ptr<TDatabase> database = Find(u"Db2");
    ASSERT_TRUE(database);
    for (const char* title : {"unload", "reload"}) {
        SCOPED_TRACE(title);
        std::future<std::string> save;
        TInternalCommand command({u"Unload Database"}, database, TDatabaseLock::dlWrite, [&](TDataCommand& c) {
            save = std::async(std::launch::async, [&] {
                return Run({u"Save Database"}, database, OnDatabase(&TDatabaseList::SaveDatabase));
            });
            // Time for the save to take the list's lock and to start waiting for the database.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (std::string(title) == "unload")
                OnDatabase (&TDatabaseList::UnloadDatabase)(c);
            else
                OnDatabase (&TDatabaseList::ReloadDatabase)(c);
        });
        std::future<void> run = std::async(std::launch::async, [&] { command.Execute(); });
        WithinHangLimit(run, title);
        EXPECT_EQ(command.Answer(), kRunningIn + "|Database=Db2");
        EXPECT_EQ(WithinHangLimit(save, "save"), "OK");
    }
    EXPECT_EQ(Find(u"Db2"), database);
}

// A command running in a database may save it (a command called inside another one's run); an
// unload of that database waiting for the command meanwhile must not keep the save from finishing.
TEST_F(DatabaseConcurrencyTest, ASaveInsideACommandFinishesWhileAnUnloadWaitsForIt) {
    const std::shared_ptr<TDatabase> database = Find(u"Db3");
    ASSERT_TRUE(database);
    std::future<std::string> unload;
    TInternalCommand command({u"Save Database"}, database, TDatabaseLock::dlRead, [&](TDataCommand& c) {
        unload = std::async(std::launch::async, [&] {
            return Run({u"Unload Database"}, database, OnDatabase(&TDatabaseList::UnloadDatabase));
        });
        // Time for the unload to take the list's lock and to start waiting for this command.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        OnDatabase (&TDatabaseList::SaveDatabase)(c);
    });
    std::future<void> run = std::async(std::launch::async, [&] { command.Execute(); });
    WithinHangLimit(run, "save inside a command");
    EXPECT_EQ(command.Answer(), "OK");
    EXPECT_EQ(WithinHangLimit(unload, "unload"), "OK");
    EXPECT_EQ(Find(u"Db3"), nullptr);
}

// A request may still hold a database that another one unloaded, and the directory may have been
// loaded again since. Unloading the old database with a save would write its old state over the
// directory the new one saved to: it is refused as stopped, as its saves are.
TEST_F(DatabaseConcurrencyTest, AnUnloadedDatabaseIsNotSavedOverItsDirectory) {
    const std::shared_ptr<TDatabase> old = Find(u"Db0");
    ASSERT_TRUE(old);
    auto setRate = [&](const std::shared_ptr<TDatabase>& database, const TString& value) {
        TInternalCommand command({u"Variable"}, database, TDatabaseLock::dlWrite, [&](TDataCommand&) {
            TInternalCommand create({u"Create Variable", u"VARIABLE=Rate", u"VALUE=" + value}, database);
            RunCreateVariable(database->Variables(), create);
        });
        command.Execute();
    };
    setRate(old, u"old");
    auto unload = [&](const std::shared_ptr<TDatabase>& database, const TString& save) {
        return Run({u"Unload Database", save}, database, OnDatabase(&TDatabaseList::UnloadDatabase));
    };
    auto load = [&] {
        TInternalCommand command({u"Load Database", u"DIRECTORY=" + Directory(0)});
        return List->LoadDatabase({Directory(0), std::nullopt}, command);
    };
    ASSERT_EQ(unload(old, u"SAVE=FALSE"), "OK");
    const std::shared_ptr<TDatabase> reloaded = load();
    ASSERT_TRUE(reloaded);
    setRate(reloaded, u"new");
    ASSERT_EQ(Run({u"Save Database"}, reloaded, OnDatabase(&TDatabaseList::SaveDatabase)), "OK");

    EXPECT_EQ(unload(old, u"SAVE=TRUE"), kStopped);
    EXPECT_EQ(unload(old, u"SAVE=FALSE"), kStopped);
    EXPECT_EQ(Find(u"Db0"), reloaded);
    ASSERT_EQ(unload(reloaded, u"SAVE=FALSE"), "OK");
    const std::shared_ptr<TDatabase> again = load();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Variables().FindValue(u"Rate"), u"new");
}

// An unload with save lets a long write that runs in the database end: the write is saved whole
// with the database, and commands that come meanwhile are turned away.
TEST_F(DatabaseConcurrencyTest, AnUnloadWaitsForARunningWriteAndSavesItWhole) {
    const std::shared_ptr<TDatabase> database = Find(u"Db1");
    ASSERT_TRUE(database);
    const std::shared_ptr<TCommandUser> sys(database, database->Users().FindUser(u"Sys"));
    // An operation of the database's lists, run under its write lock by Sys.
    const auto write = [&](TStringList input, const TAction& action) {
        TInternalCommand command(std::move(input), database, TDatabaseLock::dlWrite, action);
        command.SetUser(sys);
        command.Execute();
        return command.Answer();
    };
    TString items;
    for (int32_t item = 1; item <= 300; ++item) items += (item > 1 ? u"," : u"") + IntToStr(item);
    for (const char16_t* name : {u"Alpha", u"Beta"}) {
        ASSERT_EQ(write({u"Create Dimension", u"DIMENSION=" + TString(name)},
                        [&](TDataCommand& c) {
                            TDimension* dimension = database->Dimensions().CreateDimension(c);
                            int32_t created = 0;
                            if (dimension) dimension->Items().CreateItems({.Items = {items}}, c.Output(), created);
                        }),
                  "OK");
    }
    ASSERT_EQ(write({u"Create Table", u"TABLE=Wide", u"DIMENSION=Alpha,Beta", u"DOUBLE=Amount"},
                    [&](TDataCommand& c) { RunCreateTable(*database, c); }),
              "OK");
    ASSERT_EQ(Run({u"Save Database"}, database, OnDatabase(&TDatabaseList::SaveDatabase)), "OK");

    std::future<std::string> unload;
    const std::string answer = write({u"Create Records", u"TABLE=Wide", u"VALUE=[Amount].[1]"}, [&](TDataCommand& c) {
        unload = std::async(std::launch::async, [&] {
            return Run({u"Unload Database", u"SAVE=TRUE"}, database, OnDatabase(&TDatabaseList::UnloadDatabase));
        });
        // The write starts once the unload waits for it.
        std::future<void> closing = std::async(std::launch::async, [&] {
            while (!database->Lock().Closing()) std::this_thread::yield();
        });
        WithinHangLimit(closing, "unload waiting");
        // Another client's command meanwhile.
        std::future<std::string> save = std::async(std::launch::async, [&] {
            return Run({u"Save Database"}, database, OnDatabase(&TDatabaseList::SaveDatabase));
        });
        EXPECT_EQ(WithinHangLimit(save, "save"), kStopped);
        OnTable<TTableAccess::taWriteDerivation, &TTableRecords::CreateRecords>(*database, c);
    });
    EXPECT_EQ(answer, "OK");
    EXPECT_EQ(WithinHangLimit(unload, "unload"), "OK");
    EXPECT_EQ(Find(u"Db1"), nullptr);
    EXPECT_FALSE(database->WriteStopped());

    TInternalCommand load({u"Load Database", u"DIRECTORY=" + Directory(1)});
    const std::shared_ptr<TDatabase> loaded = List->LoadDatabase({Directory(1), std::nullopt}, load);
    ASSERT_TRUE(loaded) << load.Answer();
    const auto* wide = static_cast<const TTable*>(loaded->Tables().FindNameHashIdentifier(u"Wide"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Storage().Count(), 300 * 300);
    EXPECT_EQ(Run({u"Save Database"}, loaded, OnDatabase(&TDatabaseList::SaveDatabase)), "OK");
}

}  // namespace
}  // namespace molvex
