#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// How the process runs the server. There is no configuration window on this platform: without a
// mode option the server runs in the foreground of a terminal.
enum class TStartMode { smForeground, smProcess, smService };

// One change of CONFIG to the control file, in the order given: SET=<Key>=<value>, ADD=<Key>=<value>
// or REMOVE=<Key>=<value>.
enum class TConfigEditKind { ekSet, ekAdd, ekRemove };
struct TConfigEdit {
    TConfigEditKind Kind = TConfigEditKind::ekSet;
    TString Key;
    TString Value;
    bool operator==(const TConfigEdit&) const = default;
};

// A command on the running server's databases, sent to its data port.
enum class TDatabaseTask { dtNone, dtList, dtLoad, dtSave, dtReload, dtUnload };

// What the program's arguments ask for.
struct TCommandLine {
    TStartMode StartMode = TStartMode::smForeground;
    // SERVICE=<name>; "MolvexServer" for SERVICE alone.
    TString ServiceName;
    // START: the server starts in every mode here, so it changes nothing.
    bool AutoStart = false;
    // WAIT=<seconds>, 0 to 600: every start of the server first waits that long.
    int32_t WaitSeconds = 0;
    // An option that could not be read, as the first such one says it; the program then does
    // nothing but report it.
    TString Error;
    // INIT=<directory>: prepare a run directory instead of running the server.
    TString InitDirectory;
    // CREATEDATABASE=<directory>: create a database there, with its user Admin, add the directory to
    // the control file's databases, and exit.
    TString CreateDatabaseDirectory;
    // SETPASSWORD=<user>: set the password of the built-in user Sys or SysTech in the control file
    // and exit. The password itself never comes from the command line, where every user of the
    // machine could read it.
    bool SetPassword = false;
    TString SetPasswordUser;
    // "?", "H" or "HELP": print the usage; VERSION: print the name and version.
    bool Help = false;
    bool Version = false;
    // The service manager's side: "INSTALL", "UNINSTALL", "SERVICESTATUS", "SERVICESTART" or
    // "SERVICESTOP" (empty for none), with the service's name as given (empty: the control file's).
    TString ServiceAction;
    TString ServiceActionName;
    // What INSTALL writes into the unit: DISPLAYNAME=, ACCOUNT= and STARTTYPE=, empty when not given.
    TString DisplayName;
    TString Account;
    TString StartType;
    // CHECKTLS: check the built-in server's TLS files as a start would, and load them.
    bool CheckTls = false;

    // CONFIG: shows the control file's settings, or changes them (ConfigEdits, ClientIpsFile) and
    // writes the file, or the file ConfigSaveAs; SAVECLIENTIPS writes the allowed client addresses
    // to a file of their own. Each of the options after CONFIG implies it.
    bool Config = false;
    std::vector<TConfigEdit> ConfigEdits;
    TString ConfigSaveAs;
    TString ClientIpsFile;
    TString SaveClientIpsFile;
    // DATABASES, LOADDATABASE=<directory>, SAVEDATABASE=<name>, RELOADDATABASE=<name>,
    // UNLOADDATABASE=<name>: the last of them wins. SAVE=<Boolean> of an unload, which must be
    // given, since an unload without saving loses every change since the last save.
    TDatabaseTask DatabaseTask = TDatabaseTask::dtNone;
    TString DatabaseTaskValue;
    bool UnloadSaveGiven = false;
    bool UnloadSave = false;
    // UPDATE: the control file's database directories follow a load, create or unload.
    bool UpdateDirectories = false;
    // DATABASE=<name>: the database SysTech's session is opened on, where the command does not
    // name one.
    TString SessionDatabase;

    // Whether the program does one task and exits instead of running the server.
    bool RunsTask() const {
        return !InitDirectory.empty() || !CreateDatabaseDirectory.empty() || SetPassword || Help || Version ||
               !ServiceAction.empty() || CheckTls || Config || DatabaseTask != TDatabaseTask::dtNone;
    }
};

// Reads the arguments (the program's path not among them) into the command line; CONTROLFILE=
// replaces the control file. Each argument is trimmed and loses double quotes that wrap it whole,
// then a leading "/", then "--", then "-", and is split at its first "=" into an upper-cased option
// name and a value that keeps its case; a value loses the double quotes that wrap it whole, as does
// the value of a SET=, ADD= or REMOVE= key. Quotes anywhere else belong to the text. WAIT= takes a
// decimal number, clamped to 0..600; anything else is an error. Unknown options are ignored; a
// later option overrides an earlier one of its name. Each mode reads its own options: a second
// mode, or an option the mode does not read, is an error, so that nothing given is dropped
// without a word.
void ParseCommandLine(const TStringList& arguments, TString& controlFile, TCommandLine& commandLine);

// What "?", "H" and "HELP" print: the program's forms of call, one a line.
TString CommandLineUsage();
// What VERSION prints.
TString CommandLineVersion();

}  // namespace molvex
