#pragma once

#include <cstdint>
#include <utility>

#include "foundation/LogSettings.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"
#include "security/SecuritySettings.h"
#include "server/IpRangeList.h"
#include "server/TypeServer.h"

namespace molvex {

// Every server-wide setting, with the control file "Control.txt" that keeps them. One object per
// process: start-up creates it from the control file and installs it as the log's and the security
// lists' settings; the server engine reads it at each start. It carries no lock: it is filled
// before any request is served, and request threads only read it.
//
// The setters of ports, thread counts and the idle time replace a value out of range by their
// default (or clamp it). The reader of the control file holds every number to the range of its key
// and replaces one outside it, or one that is no number, by the key's default: a bound near its
// least value (a request of one line, an answer of a few bytes) would leave a server that starts
// but serves nobody.
class TServerSettings : public TLogSettings, public TSecuritySettings {
public:
    // The values a numeric key of the control file may hold, and the one a file gets in place of
    // a value outside them.
    struct TNumberRange {
        int64_t Min = 0;
        int64_t Max = 0;
        int64_t Default = 0;
    };

    // The values at creation, with the machine's own addresses; no file read.
    TServerSettings();
    // Then the control file read, when there is one; a missing or broken file leaves what was read.
    explicit TServerSettings(const TString& controlFile);
    TServerSettings(const TServerSettings&) = delete;
    TServerSettings& operator=(const TServerSettings&) = delete;

    // Lines "Ip4=<address>" and "Ip6=<address>", sorted: the addresses the built-in server may bind.
    // The other sorted lists keep the order of sorted names (the locale's, case ignored), each entry
    // once.
    const TStringList& SystemIps() const { return FSystemIps; }

    bool Parallel() const { return FParallel; }
    void SetParallel(bool value) { FParallel = value; }
    // Database directories loaded at start, in this order.
    const TStringList& Directories() const { return FDirectories; }
    // False when the directory is there already (case ignored).
    bool AddDirectory(TStringView directory);
    void ClearDirectories() { FDirectories.clear(); }

    // The stored hashes of the built-in users' passwords (either form of UtilPassword); the control
    // file keeps only these, never a password.
    TString SysPasswordHash() const override { return FSysPasswordHash; }
    void SetSysPasswordHash(TString hash) { FSysPasswordHash = std::move(hash); }
    TString SysTechPasswordHash() const override { return FSysTechPasswordHash; }
    void SetSysTechPasswordHash(TString hash) { FSysTechPasswordHash = std::move(hash); }
    // The PBKDF2 iterations of new password hashes. Clamped to 1..10000000.
    int32_t PasswordIterations() const override { return FPasswordIterations; }
    void SetPasswordIterations(int32_t iterations);
    // The threads that check logon passwords at once; further logons wait their turn, so failing
    // logons cannot take every core. Clamped to 1..64.
    int32_t PasswordThreads() const override { return FPasswordThreads; }
    void SetPasswordThreads(int32_t threads);
    // Stores the hash of a new password of SysTech, or of Sys when sysTech is not set. Refuses an
    // empty password ("Empty password.") and one with a blank ("Password contains blanks."): a
    // logon's values are trimmed, so a blank at either end could never be given, and the built-in
    // users take none at all.
    bool SetBuiltInPassword(bool sysTech, TStringView password, TString& error);
    // Whether the built-in user's hash is still the one of the initial password that a control file
    // starts with (the password is known to everyone).
    bool HasInitialPassword(bool sysTech) const;

    bool DataService() const { return FDataService; }
    void SetDataService(bool value) { FDataService = value; }
    int32_t DataServicePort() const { return FDataServicePort; }
    // Outside 0..65535: 8700.
    void SetDataServicePort(int32_t port);
    int32_t DataServiceMaxThreadsPerQuery() const { return FDataServiceMaxThreadsPerQuery; }
    // 0, negative or more than the processors: the number of processors.
    void SetDataServiceMaxThreadsPerQuery(int32_t threads);
    // The most records one "Create Records" may visit; 0 or negative: 10000000.
    int64_t DataServiceMaxCreateRecords() const { return FDataServiceMaxCreateRecords; }
    void SetDataServiceMaxCreateRecords(int64_t records);
    // The most bytes one answer may grow to while it is built; 0 or negative: 256 MB.
    int64_t DataServiceMaxAnswerBytes() const { return FDataServiceMaxAnswerBytes; }
    void SetDataServiceMaxAnswerBytes(int64_t bytes);
    // The largest body taken from a request that carries no session; 0 or negative: 1 MB.
    int64_t DataServiceMaxAnonymousBody() const { return FDataServiceMaxAnonymousBody; }
    void SetDataServiceMaxAnonymousBody(int64_t bytes);
    // The longest name of a named object, in characters. Clamped to 1..1000000.
    int32_t DataServiceMaxNameLength() const { return FDataServiceMaxNameLength; }
    void SetDataServiceMaxNameLength(int32_t length);
    // The most calls one run of a stored command or command group may make, its nested runs'
    // included; 0 or negative: 100000.
    int64_t DataServiceMaxInternalCommands() const { return FDataServiceMaxInternalCommands; }
    void SetDataServiceMaxInternalCommands(int64_t commands);
    // The longest line of a text file an import reads, in characters; 0 or negative: 1048576.
    // Clamped to at most 1073741824.
    int32_t DataServiceMaxLineLength() const { return FDataServiceMaxLineLength; }
    void SetDataServiceMaxLineLength(int32_t length);
    bool WebService() const { return FWebService; }
    void SetWebService(bool value) { FWebService = value; }
    int32_t WebServicePort() const { return FWebServicePort; }
    // Outside 0..65535: 80.
    void SetWebServicePort(int32_t port);
    const TString& WebServiceDirectory() const { return FWebServiceDirectory; }
    void SetWebServiceDirectory(TString directory) { FWebServiceDirectory = std::move(directory); }
    // Whether a request that came in on this port is for the data or the web service.
    bool CheckDataServicePort(int32_t port) const { return FDataService && port == FDataServicePort; }
    bool CheckWebServicePort(int32_t port) const { return FWebService && port == FWebServicePort; }

    TServerType ServerType() const { return FServerType; }
    void SetServerType(TServerType serverType) { FServerType = serverType; }
    // Idle minutes after which a session is dropped.
    int32_t AutoDisconnect() const { return FAutoDisconnect; }
    // Outside 5..10080: 240.
    void SetAutoDisconnect(int32_t minutes);

    // The addresses the built-in server binds, sorted; empty binds all of SystemIps.
    const TStringList& IndyIps() const { return FIndyIps; }
    // False when it is there already (case ignored).
    bool AddIndyIp(TStringView ip);
    void ClearIndyIps() { FIndyIps.clear(); }
    int32_t IndyMaxConnections() const { return FIndyMaxConnections; }
    // Clamped to 0..1000000.
    void SetIndyMaxConnections(int32_t connections);
    // Below 1: one thread per connection.
    int32_t IndyThreadPool() const { return FIndyThreadPool; }
    // Clamped to 0..10000.
    void SetIndyThreadPool(int32_t threads);
    // The largest request body in megabytes; a larger one is answered 413. Clamped to 1..4096.
    int32_t MaxRequestMegabytes() const { return FMaxRequestMegabytes; }
    void SetMaxRequestMegabytes(int32_t megabytes);
    // The most parameter lines one request may carry; more are refused before they are split.
    // Clamped to 1..100000000.
    int32_t MaxRequestLines() const { return FMaxRequestLines; }
    void SetMaxRequestLines(int32_t lines);
    // Seconds within which a request must arrive in full, headers and body. Clamped to 1..3600.
    int32_t RequestSeconds() const { return FRequestSeconds; }
    void SetRequestSeconds(int32_t seconds);
    // The most connections one client address may hold at once; 0: no limit. Clamped to
    // 0..1000000.
    int32_t MaxConnectionsPerIp() const { return FMaxConnectionsPerIp; }
    void SetMaxConnectionsPerIp(int32_t connections);
    // The megabytes of answers that may wait in memory for their clients to read them: of all
    // clients together, and of one client address. Clamped to 1..1048576.
    int32_t MaxUnreadMegabytes() const { return FMaxUnreadMegabytes; }
    void SetMaxUnreadMegabytes(int32_t megabytes);
    int32_t MaxUnreadMegabytesPerIp() const { return FMaxUnreadMegabytesPerIp; }
    void SetMaxUnreadMegabytesPerIp(int32_t megabytes);
    bool IndyTls() const { return FIndyTls; }
    void SetIndyTls(bool value) { FIndyTls = value; }
    const TString& IndyTlsCertificateFile() const { return FIndyTlsCertificateFile; }
    void SetIndyTlsCertificateFile(TString file) { FIndyTlsCertificateFile = std::move(file); }
    const TString& IndyTlsKeyFile() const { return FIndyTlsKeyFile; }
    void SetIndyTlsKeyFile(TString file) { FIndyTlsKeyFile = std::move(file); }
    // In clear: for the TLS engine only, never to be logged or shown. The control file holds it
    // scrambled.
    const TString& IndyTlsKeyPassword() const { return FIndyTlsKeyPassword; }
    void SetIndyTlsKeyPassword(TString password) { FIndyTlsKeyPassword = std::move(password); }
    const TString& IndyTlsRootCertificateFile() const { return FIndyTlsRootCertificateFile; }
    void SetIndyTlsRootCertificateFile(TString file) { FIndyTlsRootCertificateFile = std::move(file); }
    const TString& IndyTlsDhParametersFile() const { return FIndyTlsDhParametersFile; }
    void SetIndyTlsDhParametersFile(TString file) { FIndyTlsDhParametersFile = std::move(file); }
    bool HttpSysTls() const { return FHttpSysTls; }
    void SetHttpSysTls(bool value) { FHttpSysTls = value; }
    // Whether the engine that serves speaks TLS. This platform has no http.sys: the built-in engine
    // serves whatever ServerType names, so its setting decides, and HttpSysTls is only kept.
    bool Tls() const { return FIndyTls; }

    bool Proxy() const { return FProxy; }
    void SetProxy(bool value) { FProxy = value; }
    // Trusted proxies, sorted; empty trusts every proxy.
    const TStringList& ProxyIps() const { return FProxyIps; }
    bool AddProxyIp(TStringView ip);
    void ClearProxyIps() { FProxyIps.clear(); }
    // Allowed CORS origins, sorted; "*" allows any.
    const TStringList& Cors() const { return FCors; }
    bool AddCors(TStringView origin);
    void ClearCors() { FCors.clear(); }
    const TString& CsrfServerHeader() const { return FCsrfServerHeader; }
    void SetCsrfServerHeader(TString header) { FCsrfServerHeader = std::move(header); }
    const TString& CsrfClientHeader() const { return FCsrfClientHeader; }
    void SetCsrfClientHeader(TString header) { FCsrfClientHeader = std::move(header); }
    bool DynamicUserAgent() const { return FDynamicUserAgent; }
    void SetDynamicUserAgent(bool value) { FDynamicUserAgent = value; }
    bool DynamicClientIp() const { return FDynamicClientIp; }
    void SetDynamicClientIp(bool value) { FDynamicClientIp = value; }
    // Allowed client addresses and ranges; empty allows every client.
    const TIpRangeList& ClientIps() const { return FClientIps; }
    TIpRangeList& ClientIps() { return FClientIps; }

    TString LogDirectory() const override { return FLogDirectory; }
    void SetLogDirectory(TString directory) { FLogDirectory = std::move(directory); }
    // The kinds of entries written to the log files.
    THttpCommandKindSet Log() const { return FLog; }
    void SetLog(THttpCommandKindSet kinds) { FLog = kinds; }
    THttpCommandKindSet LogKinds() const override { return FLog; }
    TString CsrfHeaderName() const override { return FCsrfClientHeader; }

    // The limits of one script run: wall-clock seconds (clamped to 1..31536000) and megabytes of
    // its values and tables (clamped to 1..1048576).
    int32_t ScriptMaxSeconds() const { return FScriptMaxSeconds; }
    void SetScriptMaxSeconds(int32_t seconds);
    int32_t ScriptMaxMegabytes() const { return FScriptMaxMegabytes; }
    void SetScriptMaxMegabytes(int32_t megabytes);
    // The runs one user and one database may have at once (clamped to 0..100000; 0: no limit).
    int32_t ScriptMaxRunsPerUser() const { return FScriptMaxRunsPerUser; }
    void SetScriptMaxRunsPerUser(int32_t runs);
    int32_t ScriptMaxRunsPerDatabase() const { return FScriptMaxRunsPerDatabase; }
    void SetScriptMaxRunsPerDatabase(int32_t runs);
    // The programs scripts may start, each by its absolute path, in the order of the control file;
    // a path that is not absolute, or one listed already, is not taken (false).
    const TStringList& ScriptPrograms() const { return FScriptPrograms; }
    bool AddScriptProgram(TStringView program);
    void ClearScriptPrograms() { FScriptPrograms.clear(); }

    // The process priority while the server runs: "High", "Above Normal", "Normal", "Below Normal"
    // or "Low".
    const TString& Priority() const { return FPriority; }
    void SetPriority(TString priority) { FPriority = std::move(priority); }
    // The name the service is installed under.
    const TString& ServiceName() const { return FServiceName; }
    void SetServiceName(TString name) { FServiceName = std::move(name); }
    // When the server last started, as a date-time; 0 before the first start.
    double Started() const { return FStarted; }
    void SetStarted(double started) { FStarted = started; }

    // Reads the control file over the settings. False with an empty error when the file does not
    // exist (nothing changes); otherwise every setting is first reset to what a file without its
    // line gives, and an unreadable file is false with the reason, the settings left reset. The
    // file is UTF-8 or UTF-16, as its byte order mark says; without one, UTF-16 is told by the NUL
    // byte beside the first character (every key is ASCII), else it is UTF-8. Bytes that are no
    // text in that coding make the file unreadable, and so does text of which no line is a key of
    // the file (a file of blank lines is read as one without lines). On success the file becomes the
    // current control file.
    bool LoadControlFile(const TString& file);
    bool LoadControlFile(const TString& file, TString& error);
    // Replaces the file, readable and writable by the owner alone, by the settings in the control
    // file's sections. A new file is written beside it, synced and renamed over it, so a failure
    // leaves the old file as it was.
    bool SaveControlFile(const TString& file) const;
    bool SaveControlFile(const TString& file, TString& error) const;
    // The file of the last successful load; empty before one.
    const TString& ControlFile() const { return FControlFile; }
    // Why the last load failed; empty after one that succeeded or found no file. Nothing may write
    // the file from settings whose load failed: they are not the file's.
    const TString& LoadError() const { return FLoadError; }
    // One line for each value the last load replaced by its key's default.
    const TStringList& Corrections() const { return FCorrections; }

    // The range of a numeric key, by its name as the file writes it; false for any other key.
    static bool NumberRange(TStringView key, TNumberRange& range);
    // The number a value gives the numeric key: false, with the reason ("<key>=<value> is out of
    // range (<min> to <max>).", or "is no number"), for one that is no decimal integer or lies
    // outside the key's range.
    static bool ReadNumber(TStringView key, TStringView value, int64_t& number, TString& error);

private:
    // Everything but the machine's addresses to the values of a control file without lines.
    void Reset();
    // Applies a line of the file unless its value is empty; true when the name is a key of the
    // file, whatever its value.
    bool ApplyLine(TStringView name, const TString& value);
    // The value of a line of the numeric key, or the key's default with a correction noted.
    int64_t LineNumber(TStringView key, const TString& value);
    TStringList ControlLines() const;

    TStringList FSystemIps;
    bool FParallel = true;
    TStringList FDirectories;
    int32_t FScriptMaxSeconds = 3600;
    int32_t FScriptMaxMegabytes = 1024;
    int32_t FScriptMaxRunsPerUser = 8;
    int32_t FScriptMaxRunsPerDatabase = 32;
    TStringList FScriptPrograms;
    TString FSysPasswordHash;
    TString FSysTechPasswordHash;
    int32_t FPasswordIterations = 210000;
    int32_t FPasswordThreads = 2;
    bool FDataService = true;
    int32_t FDataServicePort = 8700;
    int32_t FDataServiceMaxThreadsPerQuery = 1;
    int64_t FDataServiceMaxCreateRecords = 10000000;
    int64_t FDataServiceMaxAnswerBytes = 268435456;
    int64_t FDataServiceMaxAnonymousBody = 1048576;
    int32_t FDataServiceMaxNameLength = 1000;
    int64_t FDataServiceMaxInternalCommands = 100000;
    int32_t FDataServiceMaxLineLength = 1048576;
    bool FWebService = false;
    int32_t FWebServicePort = 80;
    TString FWebServiceDirectory;
    TServerType FServerType = TServerType::stIndy;
    int32_t FAutoDisconnect = 240;
    TStringList FIndyIps;
    int32_t FIndyMaxConnections = 10000;
    int32_t FIndyThreadPool = 100;
    int32_t FMaxRequestMegabytes = 256;
    int32_t FMaxRequestLines = 1000000;
    int32_t FRequestSeconds = 60;
    int32_t FMaxConnectionsPerIp = 2000;
    int32_t FMaxUnreadMegabytes = 1024;
    int32_t FMaxUnreadMegabytesPerIp = 64;
    bool FIndyTls = false;
    TString FIndyTlsCertificateFile;
    TString FIndyTlsKeyFile;
    TString FIndyTlsKeyPassword;
    TString FIndyTlsRootCertificateFile;
    TString FIndyTlsDhParametersFile;
    bool FHttpSysTls = false;
    bool FProxy = true;
    TStringList FProxyIps;
    TStringList FCors;
    TString FCsrfServerHeader;
    TString FCsrfClientHeader;
    bool FDynamicUserAgent = false;
    bool FDynamicClientIp = false;
    TIpRangeList FClientIps;
    TString FLogDirectory;
    THttpCommandKindSet FLog;
    TString FPriority;
    TString FServiceName;
    double FStarted = 0;
    TString FControlFile;
    TString FLoadError;
    TStringList FCorrections;
};

}  // namespace molvex
