// The systemd service of the server, against a stand-in for systemctl: a shell script that records
// each call and answers "show" from the unit directory (a unit file there is a loaded service, its
// RefuseManualStart line the property), from a mask file (a runtime mask, which "mask --runtime"
// makes and "unmask --runtime" removes) and from a state file (the service's ActiveState).
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/ServiceControl.h"
#include "foundation/UtilString.h"
#include "support/TempDir.h"

namespace molvex {
namespace service_test {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string. The tests rely on this for the call log, which does not
// exist until the script has run once.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every test has its own unit directory, script and state files, and controls what the service
// manager answers by creating or removing files under Root.
class ServiceControlTest : public ::testing::Test {
protected:
    ServiceControlTest() : Root(test::MakeTempDir("ServiceControlTest")) {
        fs::create_directories(Root / "units");
        const fs::path script = Root / "systemctl";
        // The root path is put between single quotes in the script, so it must not contain one.
        // The loop "for unit" does nothing but leave the last argument in $unit, which is the unit
        // name in a show call. Commands without a branch, such as enable, disable and
        // daemon-reload, are only logged and succeed. The temporary stream closes the script here;
        // Linux refuses to run a file that is still open for writing.
        std::ofstream(script)
            << "#!/bin/sh\n"
               "root='"
            << Root.string()
            << "'\n"
               "echo \"$*\" >> \"$root/calls\"\n"
               "for unit; do :; done\n"
               "case \"$1\" in\n"
               "show)\n"
               "  if [ -f \"$root/masked\" ]; then echo LoadState=masked;\n"
               "  elif [ -f \"$root/units/$unit\" ]; then echo LoadState=loaded; else echo LoadState=not-found; fi\n"
               "  if [ -f \"$root/active\" ]; then echo \"ActiveState=$(cat \"$root/active\")\"; "
               "else echo ActiveState=inactive; fi\n"
               "  if grep -qx RefuseManualStart=yes \"$root/units/$unit\" 2>/dev/null; then "
               "echo RefuseManualStart=yes; else echo RefuseManualStart=no; fi ;;\n"
               "start)\n"
               "  if [ -f \"$root/refuse\" ]; then echo 'Job failed.' >&2; exit 1; fi\n"
               "  echo active > \"$root/active\" ;;\n"
               "stop) echo inactive > \"$root/active\" ;;\n"
               "mask) touch \"$root/masked\" ;;\n"
               "unmask) rm -f \"$root/masked\" ;;\n"
               "esac\n"
               "exit 0\n";
        // The script is run as a program and needs the execute right.
        fs::permissions(script, fs::perms::owner_all);
        Environment.UnitDirectory = Utf8ToStr((Root / "units").string());
        Environment.Systemctl = script.string();
        // This path goes into the ExecStart= line of the units, where the tests look for it.
        Environment.ProgramFile = u"/opt/molvex/MolvexServer";
    }
    // Uses the overload that reports through an error code, since an exception must not leave a
    // destructor.
    ~ServiceControlTest() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // The least an install needs. Tests fill in further fields on their copy; the start type left
    // at its default leads to an enabled service.
    TServiceInstall Alpha() const {
        TServiceInstall install;
        install.Name = u"Alpha";
        install.Account = u"nobody";
        return install;
    }
    // The script only appends, so this is the log of the whole test so far and later checks must
    // include the earlier calls.
    std::string Calls() const { return ReadText(Root / "calls"); }
    // The calls that change something; the state queries between them left out.
    std::string Changes() const {
        // Leaves out lines that begin with "show " and keeps the order of the rest, so a test can
        // compare the whole sequence at once without depending on how often the state is asked
        // for.
        std::string changes;
        std::istringstream lines(Calls());
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("show ")) changes += line + "\n";
        return changes;
    }
    // Replaces the state that the script reports as ActiveState from now on. The line end is
    // harmless, as the shell drops it when it inserts the file's content.
    void SetActive(const std::string& state) const { std::ofstream(Root / "active") << state << "\n"; }
    // Looks up the primary group because its name for the same account differs between Linux
    // systems. Gives an empty text if the account or its group is unknown.
    static std::string GroupOf(const char* account) {
        const passwd* user = ::getpwnam(account);
        const group* primary = user != nullptr ? ::getgrgid(user->pw_gid) : nullptr;
        return primary != nullptr ? primary->gr_name : "";
    }

    fs::path Root;
    TServiceEnvironment Environment;
};

TEST_F(ServiceControlTest, InstallWritesTheUnitReloadsAndEnables) {
    ASSERT_NE(::getpwnam("nobody"), nullptr) << "the tests install for the account nobody";
    // The blank in the directory name forces the CONTROLFILE argument into quotes.
    const fs::path spaced = Root / "a b";
    fs::create_directories(spaced);
    std::ofstream(spaced / "Control.txt") << "[Data Service]\n";
    TServiceInstall install = Alpha();
    install.ControlFile = Utf8ToStr((spaced / "Control.txt").string());
    install.WaitSeconds = 30;
    const TServiceControl control(Environment);
    TString shown, error;
    ASSERT_TRUE(control.RunAction(u"INSTALL", install, shown, error)) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Stopped (Alpha)");

    // The unit is compared as a whole, so any change to its text has to be made here too. Only the
    // argument that contains a blank is quoted, and the quotes wrap all of it, the option name
    // included.
    const std::string expected =
        "# Written by MolvexServer INSTALL=Alpha; UNINSTALL=Alpha removes it.\n"
        "[Unit]\n"
        "Description=Alpha\n"
        "After=network-online.target\n"
        "Wants=network-online.target\n"
        "\n"
        "[Service]\n"
        "Type=notify\n"
        "User=nobody\n"
        "Group=" +
        GroupOf("nobody") +
        "\n"
        "ExecStart=/opt/molvex/MolvexServer SERVICE=Alpha \"CONTROLFILE=" +
        (spaced / "Control.txt").string() +
        "\" WAIT=30\n"
        "# SIGTERM runs the full stop: running commands finish, then the server stops listening.\n"
        "KillSignal=SIGTERM\n"
        "TimeoutStopSec=660\n"
        "Restart=on-failure\n"
        "# A raised Priority, and a web port below 1024.\n"
        "AmbientCapabilities=CAP_SYS_NICE CAP_NET_BIND_SERVICE\n"
        "LimitNOFILE=65536\n"
        "\n"
        "[Install]\n"
        "WantedBy=multi-user.target\n";
    EXPECT_EQ(ReadText(Root / "units" / "Alpha.service"), expected);
    // Mode 0644: everyone may read the unit, only its owner may write it.
    EXPECT_EQ(fs::status(Root / "units" / "Alpha.service").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // The reload comes first, because the manager has to know the new unit file before it can
    // enable it.
    EXPECT_EQ(Changes(), "daemon-reload\nenable Alpha.service\n");

    // A second install of the name finds it, and one whose file the manager has not read yet too.
    EXPECT_FALSE(control.RunAction(u"INSTALL", install, shown, error));
    EXPECT_EQ(error, u"Already exists.");
    std::ofstream(Root / "units" / "Gamma.service") << "[Unit]\n";
    install.Name = u"Gamma";
    EXPECT_FALSE(control.Install(install, error));
    EXPECT_EQ(error, u"Already exists.");
    // The refused install must not have overwritten the unit file that was already there.
    EXPECT_EQ(ReadText(Root / "units" / "Gamma.service"), "[Unit]\n");
}

TEST_F(ServiceControlTest, ManualInstallIsNotEnabledAndValuesAreEscapedForSystemd) {
    // Percent sign, dollar sign and backslash each have a meaning in an ExecStart= line: a
    // specifier, a variable and an escape. Each must be doubled to reach the program as itself.
    const fs::path odd = Root / "100%$HOME\\x";
    fs::create_directories(odd);
    std::ofstream(odd / "Control.txt") << "[Data Service]\n";
    TServiceInstall install = Alpha();
    install.StartType = u"Manual";
    install.DisplayName = u"Molvex 100% sure";
    install.ControlFile = Utf8ToStr((odd / "Control.txt").string());
    // A copy of the environment with a blank in the program path, which has to put the path in
    // quotes.
    TServiceEnvironment environment = Environment;
    environment.ProgramFile = u"/opt/my molvex/MolvexServer";
    TString error;
    ASSERT_TRUE(TServiceControl(environment).Install(install, error)) << StrToUtf8(error);
    // A manual service is made known to the manager but not enabled, so it does not start at boot.
    EXPECT_EQ(Changes(), "daemon-reload\n");
    const std::string unit = ReadText(Root / "units" / "Alpha.service");
    // The line ends on both sides make sure that this is the entire line. In a description only
    // the percent sign is doubled here.
    EXPECT_NE(unit.find("\nDescription=Molvex 100%% sure\n"), std::string::npos) << unit;
    // The name 100%$HOME\x must come out as 100%%$$HOME\\x. Root is inserted as it is, so it must
    // not hold any of the three characters itself.
    EXPECT_NE(unit.find("\nExecStart=\"/opt/my molvex/MolvexServer\" SERVICE=Alpha \"CONTROLFILE=" + Root.string() +
                        "/100%%$$HOME\\\\x/Control.txt\"\n"),
              std::string::npos)
        << unit;
}

// systemd joins the next line to one whose last backslash stands unpaired, so a display name ending
// in one would swallow the After= line below it.
TEST_F(ServiceControlTest, ADisplayNameCannotJoinTheNextLineToItsOwn) {
    // One backslash at the end becomes two, two are already a pair and stay, and three followed by
    // a blank become four once the blank is trimmed. A backslash inside the name, as in "a\b",
    // pairs with the character after it and is left alone.
    const std::pair<const char16_t*, const char*> names[] = {
        {u"Molvex\\", "Description=Molvex\\\\\n"},
        {u"Molvex \\\\", "Description=Molvex \\\\\n"},
        {u"C:\\Molvex\\\\\\ ", "Description=C:\\Molvex\\\\\\\\\n"},
        {u"a\\b\\", "Description=a\\b\\\\\n"},
    };
    const TServiceControl control(Environment);
    for (const auto& [displayName, line] : names) {
        SCOPED_TRACE(line);
        TServiceInstall install = Alpha();
        install.DisplayName = displayName;
        std::string unit;
        TString error;
        ASSERT_TRUE(control.BuildUnit(install, unit, error)) << StrToUtf8(error);
        // The After= line is part of the searched text, so it must begin on a line of its own
        // right below the description.
        EXPECT_NE(unit.find(std::string("\n") + line + "After=network-online.target\n"), std::string::npos) << unit;
        // As systemd reads it: a backslash pairs with the character after it.
        const size_t from = unit.find("\nDescription=") + 1;
        // Skips the line end that was found and walks to the next one. After one backslash the
        // flag is true, after a second it is false again, and any other character clears it. A
        // flag still set at the line end would mean that the next line is joined on.
        bool unpaired = false;
        for (size_t at = from; unit[at] != '\n'; ++at) unpaired = !unpaired && unit[at] == '\\';
        EXPECT_FALSE(unpaired);
    }
}

// systemd keeps a lasting mask only in the unit directory, where the unit file itself is: the
// service is masked until the next boot and refuses a start by hand for good.
TEST_F(ServiceControlTest, ADisabledServiceIsMaskedAndRefusesStarts) {
    const TServiceControl control(Environment);
    TServiceInstall install = Alpha();
    // The start type is accepted in lower case.
    install.StartType = u"disabled";
    TString shown, error;
    ASSERT_TRUE(control.RunAction(u"INSTALL", install, shown, error)) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Stopped (Alpha), disabled");
    // The mask takes the place of enable and likewise comes after the reload.
    EXPECT_EQ(Changes(), "daemon-reload\nmask --runtime Alpha.service\n");
    const std::string unit = ReadText(Root / "units" / "Alpha.service");
    // The searched text runs from Wants= to the [Service] heading, so it also proves that the
    // setting stands in the [Unit] section, where systemd looks for it.
    EXPECT_NE(unit.find("\nWants=network-online.target\n"
                        "# STARTTYPE=Disabled: the mask INSTALL set lasts until the next boot, this for good.\n"
                        "RefuseManualStart=yes\n\n[Service]\n"),
              std::string::npos)
        << unit;

    // The install passed here names no start type, so the remark "disabled" comes from what the
    // manager reports, not from the argument.
    EXPECT_TRUE(control.RunAction(u"SERVICESTATUS", Alpha(), shown, error));
    EXPECT_EQ(shown, u"Stopped (Alpha), disabled");
    // Refused on the state alone: the list of changes further down contains no start call.
    EXPECT_FALSE(control.RunAction(u"SERVICESTART", Alpha(), shown, error));
    EXPECT_EQ(error, u"Service disabled.");
    // After a boot the mask is gone, and the unit still refuses.
    fs::remove(Root / "masked");
    EXPECT_EQ(control.StateLine(u"Alpha"), u"Stopped (Alpha), disabled");
    EXPECT_FALSE(control.Start(u"Alpha", error));
    EXPECT_EQ(error, u"Service disabled.");

    // Puts the mask back, so that UNINSTALL has one to remove.
    std::ofstream(Root / "masked");
    ASSERT_TRUE(control.RunAction(u"UNINSTALL", Alpha(), shown, error)) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Not found (Alpha)");
    EXPECT_FALSE(fs::exists(Root / "masked"));
    // Covers the test from its beginning. A masked service is unmasked on the way out, otherwise
    // the mask would outlast the unit and block a later install of the same name. The reload comes
    // last, when the unit file is gone.
    EXPECT_EQ(Changes(),
              "daemon-reload\nmask --runtime Alpha.service\ndisable Alpha.service\nunmask --runtime Alpha.service\n"
              "daemon-reload\n");

    // Manual is only left unenabled: it starts by hand.
    install.StartType = u"Manual";
    ASSERT_TRUE(control.RunAction(u"INSTALL", install, shown, error)) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Stopped (Alpha)");
    EXPECT_EQ(ReadText(Root / "units" / "Alpha.service").find("RefuseManualStart"), std::string::npos);
    // Shows that nothing of the earlier disabled install is left to refuse the start.
    EXPECT_TRUE(control.Start(u"Alpha", error)) << StrToUtf8(error);
}

TEST_F(ServiceControlTest, NamesAndValuesAreJudgedBeforeTheManagerIsAsked) {
    ASSERT_NE(::getpwnam("root"), nullptr);
    struct TCase {
        const char16_t* Name;
        const char16_t* Account;
        const char16_t* DisplayName;
        const char16_t* ControlFile;
        const char16_t* StartType;
        // Holds its own text, unlike the fields above, because one of the messages is put together
        // from a path known only at run time.
        std::u16string Error;
    };
    // One case keeps a pointer into this string, so it must outlive the cases.
    const std::u16string missing = Utf8ToStr((Root / "none" / "Control.txt").string());
    // Each case has one bad field and is otherwise acceptable, so its message can come from that
    // field only. The display name with a line end matters because it would start a new line in
    // the unit.
    const TCase cases[] = {
        {u"1abc", u"nobody", u"", u"", u"", u"First char in name is invalid."},
        {u"a-b", u"nobody", u"", u"", u"", u"Invalid name."},
        {u"a;reboot", u"nobody", u"", u"", u"", u"Invalid name."},
        {u"", u"nobody", u"", u"", u"", u"Empty name."},
        {u"Alpha", u"root", u"", u"", u"", u"Account 'root' refused: the service does not run as root."},
        {u"Alpha", u"no_such_account_x", u"", u"", u"", u"Account 'no_such_account_x' not found."},
        {u"Alpha", u"nobody", u"Two\nlines", u"", u"", u"A value with a control character cannot go into a unit."},
        {u"Alpha", u"nobody", u"", missing.c_str(), u"", u"Control file '" + missing + u"' not found."},
        {u"Alpha", u"nobody", u"", u"", u"Sometimes", u"Start type 'Sometimes' is invalid."},
    };
    const TServiceControl control(Environment);
    for (const TCase& c : cases) {
        TServiceInstall install;
        install.Name = c.Name;
        install.Account = c.Account;
        install.DisplayName = c.DisplayName;
        install.ControlFile = c.ControlFile;
        install.StartType = c.StartType;
        TString shown, error;
        EXPECT_FALSE(control.RunAction(u"INSTALL", install, shown, error)) << StrToUtf8(c.Name);
        EXPECT_EQ(error, c.Error) << StrToUtf8(c.Name);
    }
    // Refusals must come before any effect: no unit file was written and the script was not
    // called, not even to ask for the state.
    EXPECT_TRUE(fs::is_empty(Root / "units"));
    EXPECT_EQ(Calls(), "");
}

TEST_F(ServiceControlTest, StartStopAndUninstallFollowTheState) {
    const TServiceControl control(Environment);
    TString shown, error;
    // Clears both texts before each action, so that a message left by the previous step cannot
    // satisfy the next check.
    const auto run = [&](const char16_t* action) {
        shown.clear();
        error.clear();
        return control.RunAction(action, Alpha(), shown, error);
    };
    // Without a unit file the script reports the service as not found, and start and uninstall
    // both stop there.
    EXPECT_FALSE(run(u"SERVICESTART"));
    EXPECT_EQ(error, u"Service not found.");
    EXPECT_FALSE(run(u"UNINSTALL"));
    EXPECT_EQ(error, u"Service not found.");
    ASSERT_TRUE(run(u"INSTALL")) << StrToUtf8(error);

    EXPECT_FALSE(run(u"SERVICESTOP"));
    EXPECT_EQ(error, u"Service not running.");
    ASSERT_TRUE(run(u"SERVICESTART")) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Running (Alpha)");
    EXPECT_FALSE(run(u"SERVICESTART"));
    EXPECT_EQ(error, u"Service not stopped.");
    // A running service cannot be uninstalled. Its unit file stays, so it can still be stopped
    // through the manager.
    EXPECT_FALSE(run(u"UNINSTALL"));
    EXPECT_EQ(error, u"Service not stopped.");
    EXPECT_TRUE(fs::exists(Root / "units" / "Alpha.service"));
    ASSERT_TRUE(run(u"SERVICESTOP")) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Stopped (Alpha)");

    // Makes the script's start fail. It exits before writing the state, so the service stays
    // inactive, and what it printed to its error output is appended to the message.
    std::ofstream(Root / "refuse");
    EXPECT_FALSE(run(u"SERVICESTART"));
    EXPECT_EQ(error, u"Service not started. Job failed.");

    ASSERT_TRUE(run(u"UNINSTALL")) << StrToUtf8(error);
    EXPECT_EQ(shown, u"Not found (Alpha)");
    EXPECT_FALSE(fs::exists(Root / "units" / "Alpha.service"));
    // Actions refused because of the state do not appear here. The second start does, because
    // there it was the manager that refused. There is no unmask, as this service was not masked.
    EXPECT_EQ(Changes(),
              "daemon-reload\nenable Alpha.service\nstart Alpha.service\nstop Alpha.service\nstart Alpha.service\n"
              "disable Alpha.service\ndaemon-reload\n");
}

TEST_F(ServiceControlTest, StatusShowsTheManagersStateByName) {
    const TServiceControl control(Environment);
    TString shown, error;
    // A service that is not there is an answer and not an error: the action succeeds and says so.
    EXPECT_TRUE(control.RunAction(u"SERVICESTATUS", Alpha(), shown, error));
    EXPECT_EQ(shown, u"Not found (Alpha)");
    // A single call fetches all three properties, so they describe the same moment.
    EXPECT_EQ(Calls(), "show --property=LoadState --property=ActiveState --property=RefuseManualStart Alpha.service\n");

    // The file alone makes the service a loaded one for the script; without it, each state below
    // would be shown as not found.
    std::ofstream(Root / "units" / "Alpha.service") << "[Unit]\n";
    // A failed service counts as stopped, and so may be started again. "reloading" is a state with
    // no counterpart here and is shown as an error.
    const std::pair<const char*, const char16_t*> states[] = {
        {"inactive", u"Stopped"},          {"failed", u"Stopped"},
        {"activating", u"Start pending"},  {"active", u"Running"},
        {"deactivating", u"Stop pending"}, {"reloading", u"Error"},
    };
    for (const auto& [active, text] : states) {
        SetActive(active);
        EXPECT_EQ(control.StateLine(u"Alpha"), TString(text) + u" (Alpha)") << active;
        // A service on its way up or down counts as active as well; stopped, failed and
        // unrecognised states do not.
        EXPECT_EQ(TServiceControl::IsActive(control.State(u"Alpha")), std::string(active) == "activating" ||
                                                                          std::string(active) == "active" ||
                                                                          std::string(active) == "deactivating")
            << active;
    }
    // A name of blanks only has a state of its own, apart from that of a service that is not
    // found.
    EXPECT_EQ(control.State(u"  "), TServiceState::ssEmpty);

    // A manager that cannot be run gives an error, not a state.
    TServiceEnvironment broken = Environment;
    // Points to a program that does not exist, so the call itself fails.
    broken.Systemctl = (Root / "no-systemctl").string();
    EXPECT_FALSE(TServiceControl(broken).RunAction(u"SERVICESTATUS", Alpha(), shown, error));
    EXPECT_EQ(error, u"Error (Alpha)");
}

}  // namespace
}  // namespace service_test
}  // namespace molvex
