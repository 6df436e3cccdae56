#include "server/HttpServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "api/description/UtilSpecification.h"
#include "command/DataCommand.h"
#include "database/DatabaseList.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ProcessObject.h"
#include "foundation/ServerVersion.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilLog.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilString.h"
#include "server/HttpCookieMiddleware.h"
#include "server/UtilHttpServer.h"
#include "server/UtilServer.h"
#include "session/ConnectionList.h"
#include "storage/RecordColumns.h"

namespace molvex {

namespace {

constexpr int32_t kMaxWaitSeconds = 600;
constexpr int32_t kMaxIndyMaxConnections = 1000000;
constexpr int32_t kMaxIndyThreadPool = 10000;
constexpr int kListenBacklog = 1000;
constexpr std::chrono::seconds kIdleTimeout{60};

bool PathExists(TStringView path) {
    struct stat status;
    return ::stat(StrToUtf8(FileToSlash(path)).c_str(), &status) == 0;
}

bool IsDirectory(TStringView path) {
    struct stat status;
    return ::stat(StrToUtf8(FileToSlash(path)).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

TString WithFile(TStringView message, TStringView file) {
    // The messages name the file between single quotes in place of their one "%s".
    TString text(message);
    const size_t at = text.find(u"%s");
    if (at != TString::npos) text.replace(at, 2, file);
    return text;
}

int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool THttpServer::CheckTlsFiles(const TServerSettings& settings, TEngineTls& tls, TString& error) {
    const TString certificate = StrTrim(settings.IndyTlsCertificateFile());
    const TString key = StrTrim(settings.IndyTlsKeyFile());
    const TString root = StrTrim(settings.IndyTlsRootCertificateFile());
    const TString dhParameters = StrTrim(settings.IndyTlsDhParametersFile());
    if (certificate.empty()) {
        error = u"TLS public certificate is empty.";
    } else if (!PathExists(certificate)) {
        error = WithFile(u"TLS certificate file '%s' not found.", certificate);
    } else if (key.empty()) {
        error = u"TLS key file is empty.";
    } else if (!PathExists(key)) {
        error = WithFile(u"TLS key file '%s' not found.", key);
    } else if (!root.empty() && !PathExists(root)) {
        error = WithFile(u"TLS root certificate file '%s' not found.", root);
    } else if (!dhParameters.empty() && !PathExists(dhParameters)) {
        error = WithFile(u"TLS DH parameters file '%s' not found.", dhParameters);
    } else {
        // OpenSSL is linked into the program, so there is no library to load that could be missing.
        tls.CertificateFile = StrToUtf8(FileToSlash(certificate));
        tls.KeyFile = StrToUtf8(FileToSlash(key));
        tls.KeyPassword = StrToUtf8(settings.IndyTlsKeyPassword());
        tls.RootCertificateFile = root.empty() ? std::string() : StrToUtf8(FileToSlash(root));
        tls.DhParametersFile = dhParameters.empty() ? std::string() : StrToUtf8(FileToSlash(dhParameters));
        return true;
    }
    return false;
}

THttpServer::THttpServer(const TString& controlFile) : THttpServer(std::make_shared<TServerSettings>(controlFile)) {}

THttpServer::THttpServer(std::shared_ptr<TServerSettings> settings)
    : FSettings(settings ? std::move(settings) : std::make_shared<TServerSettings>()),
      FEngine(std::make_unique<THttpEngine>()) {}

THttpServer::~THttpServer() {
    // Requests in flight read the modules and the settings, so the engine goes first.
    FEngine->Stop();
}

void THttpServer::SetWaitSeconds(int32_t seconds) { FWaitSeconds = std::clamp(seconds, 0, kMaxWaitSeconds); }

void THttpServer::SetStopSeconds(int32_t seconds) { FStopSeconds = std::clamp(seconds, 1, kMaxStopSeconds); }

bool THttpServer::IsRunning() const { return FEngine->Running(); }

std::vector<uint16_t> THttpServer::BoundPorts() const { return FEngine->BoundPorts(); }

bool THttpServer::StartServer() {
    THttpCommandStrings input, output, statistic;
    TStringList textList;
    std::vector<std::string> jsonList;
    return StartServer(input, output, statistic, textList, jsonList);
}

bool THttpServer::StopServer() {
    THttpCommandStrings input, output, statistic;
    TStringList textList;
    std::vector<std::string> jsonList;
    return StopServer(input, output, statistic, textList, jsonList);
}

bool THttpServer::StartServer(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic,
                              TStringList& textList, std::vector<std::string>& jsonList) {
    return RunLogged(&THttpServer::RunStart, input, output, statistic, textList, jsonList);
}

bool THttpServer::StopServer(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic,
                             TStringList& textList, std::vector<std::string>& jsonList) {
    const bool result = RunLogged(&THttpServer::RunStop, input, output, statistic, textList, jsonList);
    SetProcessPriority(u"Normal");
    return result;
}

bool THttpServer::RunLogged(TRun run, THttpCommandStrings& input, THttpCommandStrings& output,
                            THttpCommandStrings& statistic, TStringList& textList, std::vector<std::string>& jsonList) {
    bool result = false;
    try {
        result = (this->*run)(input, output, statistic);
    } catch (const std::exception& e) {
        output.AddError(StrLineBreaksToBlank(Utf8ToStr(e.what())));
        result = false;
    }
    // Start and stop are written to the system log whatever their outcome.
    textList.clear();
    jsonList.clear();
    LogBuildEntry(nullptr, THttpCommandEndpoint::ceInternal, THttpCommandKind::ckSystem, u"", u"", nullptr, &input,
                  &output, &statistic, textList, jsonList);
    Log().AddSystem(textList, jsonList);
    return result;
}

bool THttpServer::RunStart(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic) {
    const TServerSettings& settings = *FSettings;
    SetProcessPriority(settings.Priority());
    if (FWaitSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(FWaitSeconds));
        input.Value(u"Wait Seconds", FWaitSeconds);
    }
    input.Add(u"START SERVER");
    if (IsRunning()) {
        output.AddError(u"Server already started.");
        return true;
    }

    if (!settings.DataService() && !settings.WebService()) {
        output.AddError(u"No service enabled.");
        return false;
    }
    if (settings.WebService() && !IsDirectory(settings.WebServiceDirectory())) {
        output.AddError(u"Invalid web directory.");
        return false;
    }
    if (StrTrim(settings.CsrfServerHeader()).empty()) {
        output.AddError(u"CSRF server header empty.");
        return false;
    }
    if (StrTrim(settings.CsrfClientHeader()).empty()) {
        output.AddError(u"CSRF client header empty.");
        return false;
    }
    if (!CheckLogDirectory(settings.Log(), settings.LogDirectory())) {
        output.Value(u"Log Directory", settings.LogDirectory());
        output.AddError(u"Invalid or empty log directory.");
        return false;
    }

    TEngineOptions options;
    if (!BuildEngineOptions(options, input, output)) return false;
    // Registered anew at each start, so a changed setting takes effect with the next start.
    FDispatcher.ClearModules();
    FDispatcher.AddDataModules(settings);

    const auto start = std::chrono::steady_clock::now();
    DatabaseList().Lock().Reset();
    ConnectionList().Lock().Reset();
    FStopping = false;
    // The API documents are built once per process, before the first listen: serving them then
    // costs a copy, never a build.
    BuildSpecifications();
    // The databases load only once the engine listens; until each has, its web directory is closed.
    for (const TString& directory : settings.Directories()) DatabaseList().RememberWebDirectory(directory);

    // The body of a request is read only once its header has been judged: a request that no session
    // vouches for takes a small body at most, and one that names a session that does not exist is
    // answered before its body.
    options.HeaderCheck = [this](const THttpServerContext& header) { return FDispatcher.CheckHeader(header); };
    TString error;
    if (!FEngine->Start(
            options, [this](THttpServerContext& context) { FDispatcher.HandleRequest(context); }, error)) {
        output.AddError(error.empty() ? TString(u"Server not started.") : StrLineBreaksToBlank(error));
        return false;
    }
    if (!IsRunning()) {
        output.AddError(u"Server not started.");
        return false;
    }
    FSettings->SetStarted(Clock().Now());
    // A database that does not load fails the start, yet the server keeps serving the others.
    if (!LoadDatabases(output)) return false;

    statistic.Value(u"Server Milliseconds", MillisecondsSince(start));
    output.AddOk();
    return true;
}

bool THttpServer::BuildEngineOptions(TEngineOptions& options, THttpCommandStrings& input,
                                     THttpCommandStrings& output) const {
    const TServerSettings& settings = *FSettings;
    // The control file's reader keeps these as written; the engine takes them clamped.
    options.MaxConnections = std::clamp(settings.IndyMaxConnections(), 0, kMaxIndyMaxConnections);
    options.ThreadPool = std::clamp(settings.IndyThreadPool(), 0, kMaxIndyThreadPool);
    options.ListenBacklog = kListenBacklog;
    options.MaxBodyBytes = static_cast<size_t>(settings.MaxRequestMegabytes()) * 1024 * 1024;
    options.IdleTimeout = kIdleTimeout;
    options.RequestTimeout = std::chrono::seconds(settings.RequestSeconds());
    options.MaxConnectionsPerIp = settings.MaxConnectionsPerIp();
    options.MaxAnswerBytes = static_cast<size_t>(settings.MaxUnreadMegabytes()) * 1024 * 1024;
    options.MaxAnswerBytesPerIp = static_cast<size_t>(settings.MaxUnreadMegabytesPerIp()) * 1024 * 1024;
    options.ServerName = "Molvex/" + StrToUtf8(kServerVersion);
    // The scan keeps its workers' buffers for the next request; a quiet server gives them back.
    options.IdleWork = [] { TRecordColumns::ReleaseScratch(); };

    // http.sys does not exist on this platform: whatever ServerType says, the built-in server
    // serves with its own TLS settings.
    const bool tls = settings.IndyTls();
    if (tls) {
        TString error;
        if (!CheckTlsFiles(settings, options.Tls, error)) {
            output.AddError(error);
            return false;
        }
    }

    options.Bindings.clear();
    for (const TServerIp& ip : ServerIps(settings)) {
        if (!CanBindServerIp(ip)) continue;
        const std::string address = StrToUtf8(StrTrim(ip.Ip));
        if (settings.DataService()) {
            options.Bindings.push_back({address, static_cast<uint16_t>(settings.DataServicePort()), tls});
            input.Add(ServerIpLine(ip, settings.DataServicePort()));
        }
        // Both services on one port share its one socket: a second socket on the same address
        // and port cannot be bound.
        if (settings.WebService() &&
            !(settings.DataService() && settings.WebServicePort() == settings.DataServicePort())) {
            options.Bindings.push_back({address, static_cast<uint16_t>(settings.WebServicePort()), tls});
            input.Add(ServerIpLine(ip, settings.WebServicePort()));
        }
    }
    if (options.Bindings.empty()) {
        output.AddError(u"No Ips.");
        return false;
    }
    return true;
}

bool THttpServer::RunStop(THttpCommandStrings& input, THttpCommandStrings& output, THttpCommandStrings& statistic) {
    input.Add(u"STOP SERVER");
    if (!IsRunning()) {
        output.AddError(u"Server already stopped.");
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    // New commands are turned away from here on, not only once the list's lock has stopped: that
    // waits for the running ones, and a long save holds it meanwhile.
    FStopping = true;
    // Waits for the commands that hold the list's and the databases' locks, and for the script runs
    // of all databases together up to the stop's bound.
    DatabaseList().Stop(start + std::chrono::seconds(FStopSeconds));

    FEngine->Stop();
    if (IsRunning()) {
        output.AddError(u"Server not stopped.");
        return false;
    }
    // The sessions' lock stays stopped until the next start, as the database list's does.
    ConnectionList().Clear();
    DatabaseList().ClearDatabases();
    FDispatcher.ClearModules();
    statistic.Value(u"ServerMilliseconds", MillisecondsSince(start));
    output.AddOk();
    return true;
}

bool THttpServer::LoadDatabases(THttpCommandStrings& output) {
    bool loaded = true;
    for (const TString& directory : FSettings->Directories()) {
        TInternalDataCommand command(u"Load Database", u"Database");
        if (DatabaseList().LoadDatabase({directory, std::nullopt}, command)) continue;
        TString text;
        for (const TString& line : command.Output().Lines()) text += (text.empty() ? u"" : u" ") + line;
        output.Add(text);
        loaded = false;
    }
    return loaded;
}

bool THttpServer::ServerStopped() const { return FStopping || DatabaseList().Lock().Stopped(); }
TLock& THttpServer::SessionLock() { return ConnectionList().Lock(); }
std::shared_ptr<TCommandSession> THttpServer::FindHashConnection(const TString& uid) {
    return ConnectionList().FindHashConnection(uid);
}
bool THttpServer::FindConnectionInfo(const TString& uid, TString& databaseName, TString& userName,
                                     bool& individualLog) {
    return ConnectionList().FindConnectionInfo(uid, databaseName, userName, individualLog);
}
void THttpServer::DeleteConnection(const TString& uid) { ConnectionList().DeleteConnection(uid); }
bool THttpServer::HasConnection(const TString& uid) { return ConnectionList().HasConnection(uid); }
void THttpServer::DeleteDatabaseConnections(const TCommandDatabase* database) {
    ConnectionList().DeleteDatabase(database);
}
void THttpServer::DeleteUserConnections(const TCommandDatabase* database,
                                        const std::vector<const TCommandUser*>& users) {
    ConnectionList().DeleteUser(database, users);
}
int32_t THttpServer::CountDatabaseConnections(const TCommandDatabase* database) {
    return ConnectionList().CountDatabase(database);
}

int32_t THttpServer::MaxNameLength() const { return FSettings->DataServiceMaxNameLength(); }

TServerFacts THttpServer::ServerFacts() const {
    const TServerSettings& settings = *FSettings;
    TServerFacts facts;
    facts.Started = settings.Started();
    facts.DataService = settings.DataService();
    facts.DataServicePort = settings.DataServicePort();
    facts.DataServiceMaxThreadsPerQuery = settings.DataServiceMaxThreadsPerQuery();
    facts.DataServiceMaxCreateRecords = settings.DataServiceMaxCreateRecords();
    facts.DataServiceMaxAnswerBytes = settings.DataServiceMaxAnswerBytes();
    facts.DataServiceMaxNameLength = settings.DataServiceMaxNameLength();
    facts.DataServiceMaxInternalCommands = settings.DataServiceMaxInternalCommands();
    facts.DataServiceMaxLineLength = settings.DataServiceMaxLineLength();
    facts.WebService = settings.WebService();
    facts.WebServicePort = settings.WebServicePort();
    facts.ServerType = ServerTypeToText(settings.ServerType());
    facts.AutoDisconnect = settings.AutoDisconnect();
    facts.Tls = settings.Tls();
    facts.CsrfServerHeader = settings.CsrfServerHeader();
    facts.CsrfClientHeader = settings.CsrfClientHeader();
    facts.Log = settings.Log();
    facts.RunningInContainer = FRunningInContainer;
    facts.ScriptMaxSeconds = settings.ScriptMaxSeconds();
    facts.ScriptMaxMegabytes = settings.ScriptMaxMegabytes();
    facts.ScriptMaxRunsPerUser = settings.ScriptMaxRunsPerUser();
    facts.ScriptMaxRunsPerDatabase = settings.ScriptMaxRunsPerDatabase();
    // Without a bound every connection has a thread of its own, and runs take none from others.
    const int32_t pool = std::clamp(settings.IndyThreadPool(), 0, kMaxIndyThreadPool);
    facts.ScriptMaxRuns = pool > 0 ? std::max(pool / 2, 1) : 0;
    facts.ScriptPrograms = settings.ScriptPrograms();
    return facts;
}

void THttpServer::SetSessionCookie(THttpServerContext& context, TStringView databaseName, TStringView token,
                                   TStringView csrf) {
    THttpCookieMiddleware::SetSessionCookie(context, *FSettings, databaseName, token, csrf);
}

void THttpServer::ExpireSessionCookie(THttpServerContext& context, TStringView databaseName, TStringView uid) {
    THttpCookieMiddleware::ExpireSessionCookie(context, *FSettings, databaseName, uid);
}

namespace {

TProcessObject<THttpServer>& ServerSlot() {
    static TProcessObject<THttpServer> slot;
    return slot;
}

}  // namespace

THttpServer& HttpServer() {
    if (THttpServer* server = ServerSlot().Get()) return *server;
    static THttpServer defaultServer(std::make_shared<TServerSettings>());
    return defaultServer;
}

void SetHttpServer(std::shared_ptr<THttpServer> server) { ServerSlot().Set(std::move(server)); }

}  // namespace molvex
