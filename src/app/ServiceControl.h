#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

struct TCommandLine;
class TServerSettings;

// The state of a service as the service manager reports it. The manager's pause states have no
// counterpart in systemd.
enum class TServiceState { ssEmpty, ssError, ssNotFound, ssRunning, ssStartPending, ssStopped, ssStopPending };

// Where the services live and how the manager is reached. The process's own values come from the
// environment where set (MOLVEX_UNIT_DIRECTORY, MOLVEX_SYSTEMCTL), for packaging and for tests
// that must not touch the machine's services.
struct TServiceEnvironment {
    TString UnitDirectory;
    std::string Systemctl;
    // The program the unit starts.
    TString ProgramFile;

    static TServiceEnvironment FromProcess();
};

// What INSTALL writes into the unit.
struct TServiceInstall {
    TString Name;
    // Empty: the name.
    TString DisplayName;
    // Empty: "molvex". Never root.
    TString Account;
    // "Autostart" (also when empty), "Manual" or "Disabled".
    TString StartType;
    // Empty: none, the service then takes the one the program finds at its start.
    TString ControlFile;
    int32_t WaitSeconds = 0;
};

// Installs, starts, stops, removes and queries the server's systemd service. The manager is run as
// a program of its own with its arguments, never through a shell; a name reaches it only after it
// passed CheckName. Every operation answers false with its message; none raises.
class TServiceControl {
public:
    explicit TServiceControl(TServiceEnvironment environment) : FEnvironment(std::move(environment)) {}

    // Whether this process may change services: it can write the unit directory.
    bool IsAdministrator() const;
    TServiceState State(const TString& name) const;
    // disabled: whether systemd refuses to start it, as it does a service installed with
    // STARTTYPE=Disabled (masked until the next boot, refusing a start by hand after it).
    TServiceState State(const TString& name, bool& disabled) const;
    static bool IsActive(TServiceState state);
    static TString StateText(TServiceState state);
    // The state as shown: its text and the name in brackets, then ", disabled" for a service that
    // systemd refuses to start.
    TString StateLine(const TString& name) const;
    // Letters, digits and "_", not beginning with a digit.
    static bool CheckName(const TString& name, TString& error);
    // The unit file's text; false when a value cannot go into a unit (a control character, root,
    // an account that does not exist, a missing control file, an unknown start type). Each value is
    // written so that it stands for itself, and none makes systemd join the next line to its own.
    bool BuildUnit(const TServiceInstall& install, std::string& unit, TString& error) const;
    TString UnitFile(const TString& name) const;

    bool Install(const TServiceInstall& install, TString& error) const;
    bool Uninstall(const TString& name, TString& error) const;
    bool Start(const TString& name, TString& error) const;
    bool Stop(const TString& name, TString& error) const;
    // One of "INSTALL", "UNINSTALL", "SERVICESTATUS", "SERVICESTART", "SERVICESTOP" for the service of
    // install.Name; shown gets the state afterwards.
    bool RunAction(const TString& action, const TServiceInstall& install, TString& shown, TString& error) const;

    // Runs the manager with the arguments; its standard output and error go to output. True when
    // it ran and exited with 0.
    bool RunSystemctl(const std::vector<std::string>& arguments, std::string& output) const;

private:
    // Administrator, a valid name and a known state; false with the message otherwise.
    bool Prepare(const TString& name, TServiceState& state, bool& disabled, TString& error) const;
    // Prepare, then a service that is there, in the needed state, and not disabled where refused.
    bool PrepareFound(const TString& name, TServiceState needed, bool refuseDisabled, bool& disabled,
                      TString& error) const;
    // systemctl's action on the service's unit; failed and what the manager said otherwise.
    bool RunUnit(const TString& name, const char* action, const char16_t* failed, TString& error) const;

    TServiceEnvironment FEnvironment;
};

// The command line's service action for the service it names, else the control file's ServiceName,
// else "MolvexServer"; INSTALL pins the control file the program took. Prints the service's state
// afterwards, or the error; the process's exit code.
int RunServiceAction(const TCommandLine& commandLine, const TString& controlFile, const TServerSettings& settings);

}  // namespace molvex
