#include "app/StartUp.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "api/registry/CommandRegistry.h"
#include "database/DatabaseList.h"
#include "foundation/CommandHost.h"
#include "foundation/DataCommand.h"
#include "foundation/HttpCommandParameter.h"
#include "foundation/Log.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "security/SecuritySettings.h"
#include "server/HttpServer.h"
#include "server/UtilServer.h"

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

// The output lines of a start or stop as one line: "OK", or the errors and the lines naming them.
TString OutputText(const THttpCommandStrings& output) {
    TString text;
    for (const TString& line : output.Lines()) {
        if (!text.empty()) text += u"; ";
        text += line;
    }
    return text;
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
    Log().SetConsoleActive(FCommandLine.StartMode == TStartMode::smForeground && FCommandLine.InitDirectory.empty() &&
                           FCommandLine.CreateDatabaseDirectory.empty());

    FServer = std::make_shared<THttpServer>(FControlFile);
    FServer->SetRunningInContainer(runningInContainer);
    FServer->SetWaitSeconds(FCommandLine.WaitSeconds);
    SetLogSettings(FServer->SharedSettings());
    SetSecuritySettings(FServer->SharedSettings());
    SetHttpServer(FServer);
    SetCommandHost(FServer);
    CreateDefaultObjects();
    // Every database holds the calendar dimensions; their shared part is built once, here, from
    // the host's settings rather than by the first database created.
    TFixedCalendar::Current();

    CheckCommandDeclarations();
    LoadParameterAliases();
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

    THttpCommandStrings input, output, statistic;
    TStringList textList;
    std::vector<std::string> jsonList;
    const bool started = FServer->StartServer(input, output, statistic, textList, jsonList);
    // A start that failed only in loading databases leaves the server running with the others.
    if (!FServer->IsRunning()) {
        PrintLine(stderr, name + u": START SERVER: " + OutputText(output));
        return 1;
    }
    if (!Log().ConsoleActive()) PrintLine(started ? stdout : stderr, name + u": START SERVER: " + OutputText(output));

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }

    input.Clear();
    output.Clear();
    statistic.Clear();
    const bool stopped = FServer->StopServer(input, output, statistic, textList, jsonList);
    if (!Log().ConsoleActive() || !stopped)
        PrintLine(stopped ? stdout : stderr, name + u": STOP SERVER: " + OutputText(output));
    return stopped ? 0 : 1;
}

int TStartUp::RunInit() {
    TString controlFile, error;
    if (!CreateRunDirectory(FCommandLine.InitDirectory, controlFile, error)) {
        PrintLine(stderr, TString(kProgramName) + u": " + error);
        return 1;
    }
    PrintLine(stdout, TString(kProgramName) + u": control file " + controlFile);
    return 0;
}

bool TStartUp::CreateRunDirectory(const TString& directory, TString& controlFile, TString& error) {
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
    if (!failure) fs::create_directories(logDirectory, failure);
    if (!failure) fs::create_directories(dataDirectory, failure);
    if (failure) {
        error = u"Cannot create directory \"" + directory + u"\". " + Utf8ToStr(failure.message());
        return false;
    }
    controlFile = Utf8ToStr((root / StrToUtf8(kControlFileName)).string());
    if (IsFile(controlFile)) return true;

    TServerSettings settings;
    settings.SetLogDirectory(Utf8ToStr(logDirectory.string()));
    settings.SetLog({THttpCommandKind::ckSystem, THttpCommandKind::ckError});
    return settings.SaveControlFile(controlFile, error);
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
    const char* given = std::getenv("MOLVEX_ADMIN_PASSWORD");
    const bool generated = given == nullptr || *given == 0;
    const TString password = generated ? NewLongToken().substr(0, 24) : Utf8ToStr(given);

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
    TServerSettings& settings = FServer->Settings();
    settings.AddDirectory(directoryText);
    TString error;
    if (!settings.SaveControlFile(FControlFile, error)) {
        PrintLine(stderr, name + error);
        return 1;
    }
    PrintLine(stdout, name + u"database " + databaseName + u" created in " + directoryText + u" with the user Admin");
    if (generated) PrintLine(stdout, name + u"password of Admin (shown only now): " + password);
    return 0;
}

}  // namespace molvex
