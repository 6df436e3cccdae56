#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "command/CommandHost.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/Lock.h"
#include "foundation/TypeString.h"
#include "server/HttpDispatcher.h"
#include "server/HttpEngine.h"
#include "server/ServerSettings.h"

namespace molvex {

// The server of the process: its settings, the engine that listens on the data and web ports,
// and the start and stop that turn one into the other. Start and stop run on the thread of the
// caller (start-up, a signal), never two at once; request threads only read the settings.
//
// It is the command host too: a command arriving once a stop has begun is turned away, while the
// commands already running finish.
class THttpServer : public TCommandHost {
public:
    static constexpr int32_t kMaxStopSeconds = 600;

    // The settings of the control file; an empty or missing file leaves the defaults.
    explicit THttpServer(const TString& controlFile);
    explicit THttpServer(std::shared_ptr<TServerSettings> settings);
    ~THttpServer() override;
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    TServerSettings& Settings() { return *FSettings; }
    const TServerSettings& Settings() const { return *FSettings; }
    // For the process slots that keep the settings as log and security settings.
    const std::shared_ptr<TServerSettings>& SharedSettings() const { return FSettings; }

    // Seconds every start waits before it begins (the command line's WAIT), 0 to 600.
    int32_t WaitSeconds() const { return FWaitSeconds; }
    void SetWaitSeconds(int32_t seconds);
    // Seconds a stop waits at most for the databases' script runs, 1 to 600 (600 unless a test
    // sets it lower); the process ends a stop that takes longer (app/StopBound).
    int32_t StopSeconds() const { return FStopSeconds; }
    void SetStopSeconds(int32_t seconds);
    // Whether the process runs inside a container, as found once at start-up.
    bool RunningInContainer() const { return FRunningInContainer; }
    void SetRunningInContainer(bool value) { FRunningInContainer = value; }

    // Each reports in the manner of an API command: the input, output and statistic lines, and
    // the text and JSON lines of the System log entry it wrote. True also for "already started"
    // and "already stopped", which add an error line.
    bool StartServer();
    bool StartServer(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic,
                     TStringList& textList, std::vector<std::string>& jsonList);
    bool StopServer();
    bool StopServer(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic,
                    TStringList& textList, std::vector<std::string>& jsonList);
    bool IsRunning() const;
    // The built-in server's TLS files as a start checks them: the first that is not set or missing
    // gives its error; else the engine's TLS settings.
    static bool CheckTlsFiles(const TServerSettings& settings, TEngineTls& tls, TString& error);
    // The ports the engine listens on, in binding order; a configured port 0 shows the port the
    // system chose.
    std::vector<uint16_t> BoundPorts() const;

    // The command host: the server counts as stopped from the moment a stop begins (and while the
    // database list's lock stays stopped); sessions are the process's session list.
    bool ServerStopped() const override;
    bool DynamicUserAgent() const override { return FSettings->DynamicUserAgent(); }
    bool DynamicClientIp() const override { return FSettings->DynamicClientIp(); }
    bool Parallel() const override { return FSettings->Parallel(); }
    TServerFacts ServerFacts() const override;
    int32_t MaxNameLength() const override;
    TLock& SessionLock() override;
    std::shared_ptr<TCommandSession> FindHashConnection(const TString& uid) override;
    bool FindConnectionInfo(const TString& uid, TString& databaseName, TString& userName, bool& individualLog) override;
    void DeleteConnection(const TString& uid) override;
    bool HasConnection(const TString& uid) override;
    void DeleteDatabaseConnections(const TCommandDatabase* database) override;
    void DeleteUserConnections(const TCommandDatabase* database,
                               const std::vector<const TCommandUser*>& users) override;
    int32_t CountDatabaseConnections(const TCommandDatabase* database) override;
    // The cookies are the cookie middleware's.
    void SetSessionCookie(THttpServerContext& context, TStringView databaseName, TStringView token,
                          TStringView csrf) override;
    void ExpireSessionCookie(THttpServerContext& context, TStringView databaseName, TStringView uid) override;

private:
    using TRun = bool (THttpServer::*)(THttpCommandStrings&, THttpCommandStrings&, THttpCommandStrings&);
    bool RunLogged(TRun run, THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic,
                   TStringList& textList, std::vector<std::string>& jsonList);
    bool RunStart(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic);
    bool RunStop(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic);
    // The engine's options from the settings; false with the error added to the output.
    bool BuildEngineOptions(TEngineOptions& options, THttpCommandStrings& input, THttpCommandStrings& output) const;
    // Loads every configured database directory, also after a failure; the failures go to the
    // output as lines. False when one did not load.
    bool LoadDatabases(THttpCommandStrings& output);

    std::shared_ptr<TServerSettings> FSettings;
    // The modules are registered anew at each start and read by request threads while it runs.
    THttpDispatcher FDispatcher;
    std::unique_ptr<THttpEngine> FEngine;
    int32_t FWaitSeconds = 0;
    int32_t FStopSeconds = kMaxStopSeconds;
    bool FRunningInContainer = false;
    // Set as a stop begins, cleared by the next start; request threads read it.
    std::atomic<bool> FStopping{false};
};

// The server of the process. Until start-up installs one, a server with the default settings that
// never started.
THttpServer& HttpServer();
// For start-up and tests; nullptr restores the default server. A replaced server is kept alive
// until the process ends, so a reference handed out earlier never dangles.
void SetHttpServer(std::shared_ptr<THttpServer> server);

}  // namespace molvex
