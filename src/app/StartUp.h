#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpServer;

// The program's start: creates the process-wide objects in their fixed order, reads the command
// line, runs the server in the mode it asks for and frees the objects at the end. Everything here
// runs on the main thread, before any server thread exists and after the last one has ended.
class TStartUp {
public:
    // The per-machine control file, read when there is none beside the program.
    static constexpr char16_t kCommonControlFile[] = u"/etc/molvex/Control.txt";

    TStartUp() = default;
    TStartUp(const TStartUp&) = delete;
    TStartUp& operator=(const TStartUp&) = delete;

    // The program file is the running executable.
    void InitializeGlobals(const TStringList& arguments);
    void InitializeGlobals(const TStringList& arguments, const TString& programFile, const TString& commonControlFile);
    // Starts the server and keeps it running until SIGINT or SIGTERM arrives, then stops it. The
    // caller blocks both signals before any thread starts, so only this thread takes them. The
    // process's exit code: 0 after a clean stop, 1 when the server did not start.
    int Run();
    // Prepares the run directory of INIT; the process's exit code.
    int RunInit();
    // Creates the database of CREATEDATABASE and adds it to the control file; the process's exit
    // code. The password of its user Admin is the environment's MOLVEX_ADMIN_PASSWORD, else a
    // random one that is printed once.
    int RunCreateDatabase();
    // Releases the process-wide objects; the server must be stopped.
    void FreeGlobals();

    const TCommandLine& CommandLine() const { return FCommandLine; }
    // With a trailing "/".
    const TString& ProgramDirectory() const { return FProgramDirectory; }
    const TString& StartupControlFile() const { return FStartupControlFile; }
    const TString& CommonControlFile() const { return FCommonControlFile; }
    // The control file the server was created with; empty when there was none.
    const TString& ControlFile() const { return FControlFile; }
    THttpServer& Server() { return *FServer; }

    // The one beside the program when it exists, else the per-machine one when it exists, else none.
    static TString ChooseControlFile(const TString& startupControlFile, const TString& commonControlFile);
    // Creates the directory with a control file of the defaults, a log directory "Log" and a
    // database directory "Data" inside it; a control file already there is kept as it is.
    static bool CreateRunDirectory(const TString& directory, TString& controlFile, TString& error);

private:
    // The name the program's own messages start with: the service's when it has one.
    TString ProgramName() const;

    TCommandLine FCommandLine;
    TString FProgramDirectory;
    TString FStartupControlFile;
    TString FCommonControlFile;
    TString FControlFile;
    std::shared_ptr<THttpServer> FServer;
};

}  // namespace molvex
