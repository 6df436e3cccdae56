#include "app/StartUp.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "api/registry/CommandRegistry.h"
#include "app/ConfigCommand.h"
#include "app/ServiceNotify.h"
#include "app/StopBound.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/HttpCommandParameter.h"
#include "database/DatabaseList.h"
#include "foundation/Log.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/visual/VisualRegistry.h"
#include "security/SecuritySettings.h"
#include "server/HttpServer.h"

namespace molvex {

namespace {

constexpr char16_t kControlFileName[] = u"Control.txt";
constexpr char16_t kProgramName[] = u"MolvexServer";

bool IsFile(const TString& path) {
    struct stat status;
    return !path.empty() && ::stat(StrToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

TString RunningProgramFile() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? TString() : Utf8ToStr(path.string());
}

void PrintLine(std::FILE* stream, const TString& line) {
    const std::string bytes = StrToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Long enough that guessing it is hopeless, short enough to type.
TString NewPassword() { return NewLongToken().substr(0, 24); }

// The value of an environment variable that is set and not empty.
bool EnvironmentValue(const char* name, TString& value) {
    const char* given = std::getenv(name);
    if (given == nullptr || *given == 0) return false;
    value = Utf8ToStr(given);
    return true;
}

TString BuiltInUserName(bool sysTech) { return sysTech ? u"SysTech" : u"Sys"; }

// MOLVEX_NEW_PASSWORD when it is set (also when empty, which the password check then refuses),
// else one line of standard input; at a terminal the line is asked for and not echoed.
TString ReadNewPassword(const TString& userName) {
    if (const char* given = std::getenv("MOLVEX_NEW_PASSWORD")) return Utf8ToStr(given);
    return ReadSecretLine(u"New password of " + userName + u": ");
}

// The output lines of a start or stop as one line: "OK", or the errors and the lines naming them.
TString OutputText(const THttpCommandStrings& output) {
    TString text;
    for (const TString& line : output.Lines()) {
        if (!text.empty()) text += u"; ";
        text += line;
    }
    return text;
}

// The end of a process whose stop has passed its bound: the System log and the operator hear of
// it, then the process ends at once, leaving alone what the requests still running use. Whatever
// was saved stays whole, as a save replaces its files only once all are written.
[[noreturn]] void EndUnstoppedProcess(const TString& name, bool notify, std::chrono::seconds bound,
                                      std::chrono::steady_clock::time_point started) {
    THttpCommandStrings input, output, statistic;
    input.Add(u"STOP SERVER");
    output.AddError(u"Server stop timed out.");
    output.Value(u"Seconds", static_cast<int64_t>(bound.count()));
    statistic.Value(
        u"ServerMilliseconds",
        static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    Log().AddSystem(&input, &output, &statistic);
    const TString line = name + u": STOP SERVER: " + OutputText(output);
    PrintLine(stderr, line);
    if (notify) TServiceNotify::Send(TServiceNotify::Status(StrToUtf8(line)));
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void TStartUp::InitializeGlobals(const TStringList& arguments) {
    InitializeGlobals(arguments, RunningProgramFile(), kCommonControlFile);
}

void TStartUp::InitializeGlobals(const TStringList& arguments, const TString& programFile,
                                 const TString& commonControlFile) {
    const bool runningInContainer = IsContainer();

    const size_t slash = programFile.rfind(u'/');
    FProgramDirectory = slash == TString::npos ? TString() : programFile.substr(0, slash + 1);
    FStartupControlFile = FProgramDirectory + kControlFileName;
    FCommonControlFile = commonControlFile;

    SetLog(std::make_shared<TLog>());
    // The server's own conversions use the fixed format settings ("." and "YYYY-MM-DD HH:NN:SS"),
    // which need no filling; the host's settings stay English.

    FControlFile = ChooseControlFile(FStartupControlFile, FCommonControlFile);
    ParseCommandLine(arguments, FControlFile, FCommandLine);
    // The foreground stands in for the configuration window, whose log the operator watches.
    Log().SetConsoleActive(FCommandLine.StartMode == TStartMode::smForeground && !FCommandLine.RunsTask());

    FServer = std::make_shared<THttpServer>(FControlFile);
    FServer->SetRunningInContainer(runningInContainer);
    FServer->SetWaitSeconds(FCommandLine.WaitSeconds);
    SetLogSettings(FServer->SharedSettings());
    SetSecuritySettings(FServer->SharedSettings());
    SetHttpServer(FServer);
    SetCommandHost(FServer);
    // CONFIG and the database commands only read and write the control file or ask a running
    // server: building the model's shared objects would only slow every one of them. A command
    // line with an error does nothing at all.
    if (FCommandLine.Config || FCommandLine.DatabaseTask != TDatabaseTask::dtNone || !FCommandLine.Error.empty())
        return;
    CreateDefaultObjects();
    // Every database holds the calendar dimensions; their shared part is built once, here, from
    // the host's settings rather than by the first database created.
    TFixedCalendar::Current();

    CheckCommandDeclarations();
    LoadParameterAliases();
    LoadVisualNames();
}

void TStartUp::FreeGlobals() {
    SetHttpServer(nullptr);
    SetCommandHost(nullptr);
    SetSecuritySettings(nullptr);
    SetLogSettings(nullptr);
    SetLog(nullptr);
    FServer.reset();
    FreeDefaultObjects();
}

TString TStartUp::ChooseControlFile(const TString& startupControlFile, const TString& commonControlFile) {
    if (IsFile(startupControlFile)) return startupControlFile;
    if (IsFile(commonControlFile)) return commonControlFile;
    return TString();
}

TString TStartUp::ProgramName() const {
    return FCommandLine.StartMode == TStartMode::smService ? FCommandLine.ServiceName : TString(kProgramName);
}

int TStartUp::Run() {
    const TString name = ProgramName();
    PrintLine(stdout, name + u": " +
                          (FControlFile.empty() ? TString(u"no control file, default settings")
                                                : u"control file " + FControlFile));
    // A value of the file out of its range was replaced by its key's default; the operator, and a
    // service's system log, hear which.
    for (const TString& correction : FServer->Settings().Corrections()) {
        PrintLine(stderr, name + u": " + correction);
        THttpCommandStrings input;
        THttpCommandStrings output;
        input.Add(u"START SERVER");
        output.Add(u"Warning: Setting corrected.");
        output.Value(u"Message", correction);
        Log().AddSystem(&input, &output, nullptr);
    }
    for (bool sysTech : {false, true}) {
        if (!FServer->Settings().HasInitialPassword(sysTech)) continue;
        const TString user = BuiltInUserName(sysTech);
        const TString advice = u" has the initial password, which logs on from this computer only; set one with ";
        PrintLine(stderr, name + u": the built-in user " + user + advice + u"SETPASSWORD=" + user);
        // The system log too: a service's standard error may go where nobody reads it.
        THttpCommandStrings input;
        THttpCommandStrings output;
        input.Add(u"START SERVER");
        output.Add(u"Warning: Initial password.");
        output.Value(u"User", user);
        output.Value(u"Message",
                     u"Logons with the initial password are allowed from this computer only; set a "
                     u"password with the command line option SETPASSWORD=" +
                         user + u".");
        Log().AddSystem(&input, &output, nullptr);
    }

    // Under a service manager (SERVICE) the manager hears of each step; PROCESS behaves the same
    // without one. A start that answers false ends both, also when only a database did not load:
    // the manager then sees a failed start instead of a service that lacks a database.
    const bool service = FCommandLine.StartMode != TStartMode::smForeground;
    const bool notify = FCommandLine.StartMode == TStartMode::smService;
    const auto status = [&](const TString& line) { return TServiceNotify::Status(StrToUtf8(line)); };
    THttpCommandStrings input, output, statistic;
    TStringList textList;
    std::vector<std::string> jsonList;
    const std::chrono::seconds stopBound = TStopBound::FromEnvironment();
    FServer->SetStopSeconds(static_cast<int32_t>(stopBound.count()));
    const auto stop = [&] {
        input.Clear();
        output.Clear();
        statistic.Clear();
        std::optional<TStatusTimer> timer;
        if (notify) timer.emplace();
        // Whatever a run or a command is doing, a stop that has waited its bound ends the process:
        // what they had not finished is lost, as with a stop during a long write.
        const auto started = std::chrono::steady_clock::now();
        const TStopBound bound(stopBound, [&] { EndUnstoppedProcess(name, notify, stopBound, started); });
        return FServer->StopServer(input, output, statistic, textList, jsonList);
    };

    bool started = false;
    {
        std::optional<TStatusTimer> timer;
        if (notify) timer.emplace();
        started = FServer->StartServer(input, output, statistic, textList, jsonList);
    }
    const TString startLine = name + u": START SERVER: " + OutputText(output);
    // In the foreground a start that failed only in loading databases serves the others.
    if (!FServer->IsRunning() || (service && !started)) {
        PrintLine(stderr, startLine);
        if (notify) TServiceNotify::Send(status(startLine));
        if (!FServer->IsRunning()) return 1;
        const bool stopped = stop();
        PrintLine(stopped ? stdout : stderr, name + u": STOP SERVER: " + OutputText(output));
        return 1;
    }
    if (!Log().ConsoleActive()) PrintLine(started ? stdout : stderr, startLine);
    if (notify) TServiceNotify::Send("READY=1\n" + status(startLine));

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    for (;;) {
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        if (notify) TServiceNotify::Send("STOPPING=1");
        const bool stopped = stop();
        const TString stopLine = name + u": STOP SERVER: " + OutputText(output);
        if (!Log().ConsoleActive() || !stopped) PrintLine(stopped ? stdout : stderr, stopLine);
        if (notify) TServiceNotify::Send(status(stopLine));
        if (stopped) return 0;
        // A stop that failed leaves the server serving, as a service whose stop failed keeps
        // running; the next signal tries again.
    }
}

int TStartUp::RunInit() {
    TString controlFile, error;
    TStringList shown;
    if (!CreateRunDirectory(FCommandLine.InitDirectory, controlFile, shown, error, FCommandLine)) {
        PrintLine(stderr, TString(kProgramName) + u": " + error);
        return 1;
    }
    PrintLine(stdout, TString(kProgramName) + u": control file " + controlFile);
    for (const TString& line : shown) PrintLine(stdout, TString(kProgramName) + u": " + line);
    return 0;
}

bool TStartUp::ReplaceInitialPasswords(TServerSettings& settings, bool& changed, TStringList& shown, TString& error) {
    changed = false;
    for (bool sysTech : {false, true}) {
        if (!settings.HasInitialPassword(sysTech)) continue;
        const char* variable = sysTech ? "MOLVEX_SYSTECH_PASSWORD" : "MOLVEX_SYS_PASSWORD";
        TString password;
        const bool given = EnvironmentValue(variable, password);
        if (!given) password = NewPassword();
        if (!settings.SetBuiltInPassword(sysTech, password, error)) {
            error = Utf8ToStr(variable) + u": " + error;
            return false;
        }
        changed = true;
        if (!given) shown.push_back(u"password of " + BuiltInUserName(sysTech) + u" (shown only now): " + password);
    }
    return true;
}

bool TStartUp::CreateRunDirectory(const TString& directory, TString& controlFile, TStringList& shown, TString& error,
                                  const TCommandLine& changes) {
    namespace fs = std::filesystem;
    error.clear();
    if (StrTrim(directory).empty()) {
        error = u"No directory given.";
        return false;
    }
    std::error_code failure;
    const fs::path root = fs::absolute(fs::path(StrToUtf8(directory)), failure).lexically_normal();
    const fs::path logDirectory = root / "Log";
    const fs::path dataDirectory = root / "Data";
    if (!failure) controlFile = Utf8ToStr((root / StrToUtf8(kControlFileName)).string());

    // The settings are complete, the command line's changes among them, before anything is made:
    // a change refused leaves no directory behind.
    TServerSettings settings;
    const bool exists = !failure && IsFile(controlFile);
    if (exists) {
        // An unreadable file must not be replaced by one of the defaults.
        if (!settings.LoadControlFile(controlFile, error)) {
            if (error.empty()) error = u"Cannot read file \"" + controlFile + u"\".";
            return false;
        }
    } else {
        settings.SetLogDirectory(Utf8ToStr(logDirectory.string()));
        settings.SetLog({THttpCommandKind::ckSystem, THttpCommandKind::ckError});
    }
    if (!ApplyConfigChanges(changes, settings, error)) return false;
    bool changed = false;
    if (!ReplaceInitialPasswords(settings, changed, shown, error)) return false;

    if (!failure) fs::create_directories(logDirectory, failure);
    if (!failure) fs::create_directories(dataDirectory, failure);
    if (failure) {
        error = u"Cannot create directory \"" + directory + u"\". " + Utf8ToStr(failure.message());
        return false;
    }
    return (exists && !changed && !HasConfigChanges(changes)) || settings.SaveControlFile(controlFile, error);
}

int TStartUp::RunCreateDatabase() {
    namespace fs = std::filesystem;
    const TString name = TString(kProgramName) + u": ";
    if (FControlFile.empty()) {
        PrintLine(stderr, name + u"CREATEDATABASE needs a control file (CONTROLFILE=).");
        return 1;
    }
    std::error_code failure;
    const fs::path directory =
        fs::absolute(fs::path(StrToUtf8(FCommandLine.CreateDatabaseDirectory)), failure).lexically_normal();
    const TString directoryText = Utf8ToStr(directory.string());
    const TString databaseName = Utf8ToStr(directory.filename().string());
    TString password;
    const bool generated = !EnvironmentValue("MOLVEX_ADMIN_PASSWORD", password);
    if (generated) password = NewPassword();
    // Before the database exists, so a refused password leaves nothing behind.
    TServerSettings& settings = FServer->Settings();
    // Settings whose file could not be read are the defaults: written, they would replace it.
    if (!settings.LoadError().empty()) {
        PrintLine(stderr, name + settings.LoadError());
        return 1;
    }
    bool changed = false;
    TStringList shown;
    TString error;
    if (!ReplaceInitialPasswords(settings, changed, shown, error)) {
        PrintLine(stderr, name + error);
        return 1;
    }

    TInternalDataCommand command(u"Create Database", u"Database");
    for (const TString& line :
         TStringList{u"CREATE DATABASE", u"DATABASE=" + databaseName, u"DIRECTORY=" + directoryText,
                     u"CREATEDIRECTORY=TRUE", u"CREATEADMIN=TRUE", u"ADMINPASSWORD=" + password})
        command.Input().Add(line);
    if (!DatabaseList().CreateDatabase(command)) {
        PrintLine(stderr, name + OutputText(command.Output()));
        return 1;
    }
    DatabaseList().ClearDatabases();
    settings.AddDirectory(directoryText);
    if (!settings.SaveControlFile(FControlFile, error)) {
        PrintLine(stderr, name + error);
        return 1;
    }
    PrintLine(stdout, name + u"database " + databaseName + u" created in " + directoryText + u" with the user Admin");
    if (generated) PrintLine(stdout, name + u"password of Admin (shown only now): " + password);
    for (const TString& line : shown) PrintLine(stdout, name + line);
    return 0;
}

int TStartUp::RunSetPassword() {
    const TString name = TString(kProgramName) + u": ";
    const TString user = StrTrim(FCommandLine.SetPasswordUser);
    const bool sysTech = StrSame(user, u"SysTech");
    if (!sysTech && !StrSame(user, u"Sys")) {
        PrintLine(stderr, name + u"SETPASSWORD takes the user Sys or SysTech.");
        return 1;
    }
    if (FControlFile.empty()) {
        PrintLine(stderr, name + u"SETPASSWORD needs a control file (CONTROLFILE=).");
        return 1;
    }
    // Read anew rather than taken from the server: a file that cannot be read must not be replaced
    // by one of the defaults.
    TServerSettings settings;
    TString error;
    if (!settings.LoadControlFile(FControlFile, error)) {
        PrintLine(stderr, name + (error.empty() ? u"Control file \"" + FControlFile + u"\" not found." : error));
        return 1;
    }
    const TString password = ReadNewPassword(BuiltInUserName(sysTech));
    if (!settings.SetBuiltInPassword(sysTech, password, error) || !settings.SaveControlFile(FControlFile, error)) {
        PrintLine(stderr, name + error);
        return 1;
    }
    PrintLine(stdout, name + u"password of " + BuiltInUserName(sysTech) + u" set in " + FControlFile +
                          u"; the server takes it at its next start");
    return 0;
}

}  // namespace molvex
