#include <signal.h>

#include <cstdio>
#include <exception>

#include "app/CheckTls.h"
#include "app/ConfigCommand.h"
#include "app/DatabaseCommands.h"
#include "app/ServiceControl.h"
#include "app/StartUp.h"
#include "foundation/UtilString.h"
#include "server/HttpServer.h"

int main(int argc, char** argv) {
    // Before any thread exists, so every thread inherits the mask and the stop signals reach only
    // the main thread's wait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A client that goes away mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);

    molvex::TStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(molvex::Utf8ToStr(argv[i]));

    molvex::TStartUp startUp;
    int exitCode = 1;
    try {
        // A command declared twice or outside the command list stops the program here, not at a
        // request.
        startUp.InitializeGlobals(arguments);
        const molvex::TCommandLine& commandLine = startUp.CommandLine();
        // Only the server waits for the stop signals to stop in full; every other mode ends on them
        // at once, as any program does, also while it waits for input. A signal that came in the
        // meantime ends it here.
        if (commandLine.RunsTask() || !commandLine.Error.empty()) pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        const molvex::TString& controlFileError = startUp.Server().Settings().LoadError();
        if (!commandLine.Error.empty()) {
            std::fprintf(stderr, "MolvexServer: %s\n", molvex::StrToUtf8(commandLine.Error).c_str());
            exitCode = 1;
        } else if (commandLine.Help || commandLine.Version) {
            const std::string text =
                molvex::StrToUtf8(commandLine.Help ? molvex::CommandLineUsage() : molvex::CommandLineVersion()) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
            exitCode = 0;
        } else if (!controlFileError.empty() && commandLine.InitDirectory.empty()) {
            // The settings are the defaults, not the file's: the server would start with another port
            // and the initial passwords, a change would overwrite the file with them.
            std::fprintf(stderr, "MolvexServer: %s\n", molvex::StrToUtf8(controlFileError).c_str());
            exitCode = 1;
        } else if (!commandLine.ServiceAction.empty())
            exitCode = molvex::RunServiceAction(commandLine, startUp.ControlFile(), startUp.Server().Settings());
        else if (commandLine.CheckTls)
            exitCode = molvex::RunCheckTls(startUp.Server().Settings());
        else if (!startUp.CommandLine().InitDirectory.empty())
            exitCode = startUp.RunInit();
        else if (startUp.CommandLine().Config)
            exitCode = molvex::RunConfig(startUp.CommandLine(), startUp.ControlFile());
        else if (startUp.CommandLine().DatabaseTask != molvex::TDatabaseTask::dtNone)
            exitCode = molvex::RunDatabaseCommand(startUp.CommandLine(), startUp.ControlFile());
        else if (!startUp.CommandLine().CreateDatabaseDirectory.empty()) {
            // A running server creates it itself; without one it is created here.
            if (!molvex::RunCreateDatabaseOnServer(startUp.CommandLine(), startUp.ControlFile(), exitCode))
                exitCode = startUp.RunCreateDatabase();
        } else if (startUp.CommandLine().SetPassword)
            exitCode = startUp.RunSetPassword();
        else
            exitCode = startUp.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MolvexServer: %s\n", e.what());
        exitCode = 1;
    }
    startUp.FreeGlobals();
    return exitCode;
}
