// "Connect" with no session open and with 100,000 open ones. Every Connect first drops the idle
// sessions; done as a walk over all sessions that would cost more the more sessions are open, so
// the ratio of the two times (printed at the end) is to stay near 1. Each Connect adds a session,
// as a client's would.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchReporter.h"
#include "api/registry/CommandRegistry.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "database/DatabaseList.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "security/SecuritySettings.h"
#include "security/UserList.h"
#include "server/HttpServer.h"
#include "session/ConnectionList.h"

namespace molvex {
namespace {

// The password hash is the same work for both runs; a single iteration keeps it from hiding what
// is measured here.
class TCheapHashes : public TSecuritySettings {
public:
    int32_t PasswordIterations() const override { return 1; }
};

// A database Demo with the user Admin (password "secret") in a directory of its own, and the
// server, database list and session list of the process.
class TSessionWorld {
public:
    TSessionWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_sessions-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        SetSecuritySettings(std::make_shared<TCheapHashes>());
        SetDatabaseList(FDatabases);
        SetCommandHost(FServer);
        TInternalDataCommand create(u"Create Database", u"Database");
        create.Input().Assign({u"CREATE DATABASE", u"DATABASE=Demo",
                               Utf8ToStr("DIRECTORY=" + (FDirectory / "Demo").string()), u"CREATEDIRECTORY=TRUE",
                               u"CREATEADMIN=TRUE", u"ADMINPASSWORD=secret"});
        if (!FDatabases->CreateDatabase(create)) std::abort();
    }
    ~TSessionWorld() {
        SetConnectionList(nullptr);
        FDatabases->ClearDatabases();
        SetCommandHost(nullptr);
        SetDatabaseList(nullptr);
        SetSecuritySettings(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    // A new session list holding that many sessions of Admin, all in use.
    void OpenSessions(int count) {
        auto list = std::make_shared<TConnectionList>();
        SetConnectionList(list);
        std::shared_ptr<TDatabase> database = FDatabases->FindDatabase(u"Demo");
        std::shared_ptr<TUser> user(database, database->Users().FindUser(u"Admin"));
        for (int i = 0; i < count; ++i)
            list->CreateConnection(
                std::make_shared<TConnection>(0, 0, u"localhost", 8700, database, user, NewLongToken(), u""));
    }

    static bool Connect() {
        std::unique_ptr<TDataCommand> command =
            CreateDataCommand(nullptr, u"Connect", THttpCommandEndpoint::ceInternal);
        command->Input().Assign({u"Connect", u"DATABASE=DEMO", u"USER=ADMIN", u"PASSWORD=secret"});
        command->Execute();
        return !command->Output().Empty() && command->Output()[0] == u"OK";
    }

private:
    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabaseList> FDatabases = std::make_shared<TDatabaseList>();
    std::shared_ptr<THttpServer> FServer = std::make_shared<THttpServer>(std::make_shared<TServerSettings>());
};

void BM_Connect(benchmark::State& state) {
    TSessionWorld world;
    world.OpenSessions(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!TSessionWorld::Connect()) state.SkipWithError("Connect failed");
    state.counters["sessions"] = static_cast<double>(ConnectionList().Count());
}
// A fixed number of Connects, so the sessions they add stay few beside the 100,000.
BENCHMARK(BM_Connect)->Arg(0)->Arg(100000)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// Prints what the console reporter prints, then the time with 100,000 sessions open as a ratio
// of the time with none.
class TRatioReporter : public TFigureReporter {
    void PrintFigures() override {
        const double none = Figure("BM_Connect/0.time");
        const double many = Figure("BM_Connect/100000.time");
        if (none <= 0 || many <= 0) return;
        std::printf("\nratio (time of a Connect with 100,000 sessions open / with none): %.2f\n", many / none);
    }
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TRatioReporter>(argc, argv); }
