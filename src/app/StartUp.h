#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpServer;
class TServerSettings;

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
    // process's exit code: 0 after a clean stop, 1 when the server did not start. A stop that has
    // not ended within its bound (TStopBound) ends the process there, with 1.
    int Run();
    // Prepares the run directory of INIT; the process's exit code.
    int RunInit();
    // Creates the database of CREATEDATABASE and adds it to the control file; the process's exit
    // code. The password of its user Admin is the environment's MOLVEX_ADMIN_PASSWORD, else a
    // random one that is printed once. The built-in users get new passwords as ReplaceInitialPasswords
    // gives them.
    int RunCreateDatabase();
    // Sets the password of the built-in user of SETPASSWORD in the control file; the process's exit
    // code. The password is the environment's MOLVEX_NEW_PASSWORD when that is set, else one line of
    // standard input (not echoed at a terminal).
    int RunSetPassword();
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
    // database directory "Data" inside it. A control file already there is kept, except that it gets
    // new passwords as ReplaceInitialPasswords gives them. Either takes the changes of the command
    // line's SET, ADD, REMOVE and CLIENTIPS; one that is refused fails it with nothing made or
    // written. The lines to print once go to shown.
    static bool CreateRunDirectory(const TString& directory, TString& controlFile, TStringList& shown, TString& error,
                                   const TCommandLine& changes = {});
    // Gives each built-in user whose hash is still the initial password's a new password: the
    // environment's MOLVEX_SYS_PASSWORD or MOLVEX_SYSTECH_PASSWORD, else a random one, whose line to
    // print once goes to shown. A user with a password of its own keeps it. False, with the reason,
    // when a password from the environment is refused; changed tells whether a hash was replaced.
    static bool ReplaceInitialPasswords(TServerSettings& settings, bool& changed, TStringList& shown, TString& error);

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
