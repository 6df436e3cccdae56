/*
 * Turns a service action into checked systemctl calls and, for an installation, into a systemd
 * unit file. RunServiceAction settles the name and values, and RunAction picks the operation and
 * reads the state again once it succeeded. Operations that change a service first go through
 * Prepare, which checks rights, name and current state, and all talk to the manager goes through
 * RunSystemctl. The class remembers nothing about a service between calls, only the environment it
 * was built with, so the manager's answer and the unit directory are the sole record. Install
 * needs the unit file written before the reload and the reload before enabling or masking;
 * Uninstall undoes these in the opposite direction.
 */
#include "app/ServiceControl.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/CommandLine.h"
#include "foundation/UtilEnumText.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"

// Handed to posix_spawn below, so that systemctl runs with this process's own environment.
extern char** environ;

namespace molvex {

namespace {

namespace fs = std::filesystem;

// Used when no account is given. BuildUnit looks it up like one that was named, so the account
// must already exist on the machine.
constexpr char16_t kServiceDefaultAccount[] = u"molvex";
constexpr char16_t kServiceDefaultName[] = u"MolvexServer";
constexpr char kServiceUnitDirectory[] = "/etc/systemd/system";
// A deletion that the manager shows late is waited for this long.
constexpr int kServiceDeletePolls = 50;
// The pause between two polls: 50 polls of 100 ms wait about 5 seconds, plus the time the state
// queries take.
constexpr std::chrono::milliseconds kServicePoll{100};

// Unset and set-but-empty give the same empty string, so callers need one test only to fall back
// to their default.
std::string ServiceEnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// True for anything below 0x20, which includes line feed, carriage return and tab, and for 0x7f. A
// line feed matters most: in a unit it would end the value and let the rest be read as a setting
// of its own.
bool HasControlCharacter(TStringView text) {
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// One word of ExecStart=: systemd expands "%" and "$" and reads C escapes and quotes, so each is
// written to stand for itself; a word with a blank or a quote goes in double quotes.
std::string UnitWord(const std::string& word) {
    // An empty word must be written as "" or it would vanish from the command line.
    bool quoted = word.empty();
    std::string text;
    for (char c : word) {
        if (c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '\\' || c == ';') quoted = true;
        // Escaping happens whether or not the word ends up in quotes. For example, /opt/my app/50%
        // becomes "/opt/my app/50%%": the blank asks for the quotes, and the percent sign is
        // doubled.
        if (c == '%') text += '%';
        if (c == '$') text += '$';
        if (c == '\\' || c == '"') text += '\\';
        text += c;
    }
    return quoted ? '"' + text + '"' : text;
}

// A setting's value, alone after its "Key=". systemd expands "%" specifiers, and joins the next
// line to a line whose last backslash is left unpaired (each backslash pairs with the character
// after it), which would swallow the setting below: such a backslash gets a second one. Blanks at
// the line's end, which systemd drops, are trimmed before.
std::string UnitValue(const std::string& value) {
    std::string text;
    bool unpaired = false;
    for (char c : value) {
        if (c == '%') text += '%';
        text += c;
        // True only after a backslash that does not itself complete a pair. One trailing backslash
        // ends with true and gets a second; two trailing ones go true, then false, and stay as
        // they are.
        unpaired = !unpaired && c == '\\';
    }
    if (unpaired) text += '\\';
    return text;
}

// The same text is the file's name in the unit directory and the argument to systemctl, so both
// refer to one unit.
std::string UnitName(const TString& name) { return StrToUtf8(name) + ".service"; }

// The manager's "Key=value" lines; the value of key, or empty.
std::string ShownValue(const std::string& output, const std::string& key) {
    // Walks line by line and compares only at a line's start, so a key is not found inside another
    // line's value. With "LoadState=loaded\nActiveState=active\n" and the key ActiveState, the
    // first line ends at 16, the second starts at 17, and the value is the 6 characters from 29.
    // An absent key and an empty value look the same to the caller.
    size_t from = 0;
    while (from < output.size()) {
        size_t end = output.find('\n', from);
        if (end == std::string::npos) end = output.size();
        if (output.compare(from, key.size() + 1, key + "=") == 0)
            return output.substr(from + key.size() + 1, end - from - key.size() - 1);
        from = end + 1;
    }
    return std::string();
}

// Each step runs only while the ones before it succeeded, and the rename comes last, so on failure
// the unit's real path is left as it was.
bool WriteUnitFile(const fs::path& path, const std::string& text, TString& error) {
    // Written beside and renamed, so the manager never reads half a unit.
    const fs::path temporary = path.string() + ".temp";
    // O_TRUNC clears what an interrupted earlier run may have left in the temporary file.
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = file >= 0;
    // A write may take fewer bytes than asked for, so it goes on from the bytes done. An
    // interrupted call is repeated; a result of 0 counts as failure, which also keeps the loop
    // from spinning.
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t wrote = ::write(file, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        written = wrote > 0;
        if (written) done += static_cast<size_t>(wrote);
    }
    // The contents reach the disk before the rename makes them visible under the final name.
    written = written && ::fsync(file) == 0;
    // The file is closed even after a failed write, and an error that close reports still spoils
    // the result.
    if (file >= 0) written = ::close(file) == 0 && written;
    // The mode asked for is narrowed by the umask; a unit is read by the manager and by anyone.
    written = written && ::chmod(temporary.c_str(), 0644) == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) {
        error = u"Cannot write file \"" + Utf8ToStr(path.string()) + u"\".";
        ::unlink(temporary.c_str());
    }
    return written;
}

// The line is put together first and flushed at once, so it goes out as one piece even when the
// stream is buffered.
void ServicePrint(std::FILE* stream, const TString& line) {
    const std::string bytes = "MolvexServer: " + StrToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Made to be appended to a message: the text comes on one line behind a leading blank, and silence
// from the manager adds nothing, not even the blank.
TString SystemctlText(const std::string& output) {
    const TString text = StrTrim(Utf8ToStr(output));
    return text.empty() ? TString() : u" " + StrLineBreaksToBlank(text);
}

}  // namespace

TServiceEnvironment TServiceEnvironment::FromProcess() {
    TServiceEnvironment environment;
    const std::string units = ServiceEnvironmentValue("MOLVEX_UNIT_DIRECTORY");
    environment.UnitDirectory = Utf8ToStr(units.empty() ? std::string(kServiceUnitDirectory) : units);
    environment.Systemctl = ServiceEnvironmentValue("MOLVEX_SYSTEMCTL");
    // Only the first place is probed. If the second does not exist either, that shows when
    // RunSystemctl tries to start it.
    if (environment.Systemctl.empty())
        environment.Systemctl = ::access("/usr/bin/systemctl", X_OK) == 0 ? "/usr/bin/systemctl" : "/bin/systemctl";
    std::error_code failure;
    // The link names the running executable whatever the command was typed as. If it cannot be
    // read, ProgramFile stays empty, and BuildUnit then refuses because it demands a path
    // beginning with "/".
    const fs::path program = fs::read_symlink("/proc/self/exe", failure);
    if (!failure) environment.ProgramFile = Utf8ToStr(program.string());
    return environment;
}

bool TServiceControl::IsAdministrator() const {
    return ::access(StrToUtf8(FEnvironment.UnitDirectory).c_str(), W_OK) == 0;
}

// Blocks until systemctl has closed its output and ended. output is cleared first, so text of an
// earlier call in the same variable is lost; callers build their message before calling again.
bool TServiceControl::RunSystemctl(const std::vector<std::string>& arguments, std::string& output) const {
    output.clear();
    int pipe[2];
    // Both ends are close-on-exec, so the child does not inherit them as such. The copies that
    // dup2 makes on its standard output and error lack that flag and survive.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(FEnvironment.Systemctl.c_str()));
    // posix_spawn wants pointers to non-const characters but does not change them. They point into
    // the caller's strings, which outlive the call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as its input, systemctl cannot wait for an answer from this process's
    // terminal input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    pid_t pid = -1;
    // Started directly, with its arguments as they are: no shell reads them.
    const int spawned = ::posix_spawn(&pid, FEnvironment.Systemctl.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end must be closed as well: while it stays open, the read loop below
    // would never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // posix_spawn returns the error number itself and does not report through errno. No child is
    // left to wait for here.
    if (spawned != 0) {
        ::close(pipe[0]);
        output = "cannot run " + FEnvironment.Systemctl;
        return false;
    }
    char buffer[4096];
    // Everything is read before waiting for the child. The other way round, a child with more
    // output than the pipe holds would block on writing while this process blocked on waiting.
    for (;;) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TServiceState TServiceControl::State(const TString& name) const {
    bool disabled = false;
    return State(name, disabled);
}

// disabled is reset first, so it is false on each early return. It is judged apart from the state:
// a masked service that does not run gives ssStopped with disabled true.
TServiceState TServiceControl::State(const TString& name, bool& disabled) const {
    disabled = false;
    const TString trimmed = StrTrim(name);
    // An empty name is a state of its own, not an error, and the manager is not asked.
    if (trimmed.empty()) return TServiceState::ssEmpty;
    TString error;
    if (!CheckName(trimmed, error)) return TServiceState::ssError;
    std::string output;
    if (!RunSystemctl({"show", "--property=LoadState", "--property=ActiveState", "--property=RefuseManualStart",
                       UnitName(trimmed)},
                      output))
        return TServiceState::ssError;
    const std::string loadState = ShownValue(output, "LoadState");
    // systemctl show also succeeds for a unit it does not know, so absence has to be read from
    // LoadState, not from the exit code.
    if (loadState == "not-found") return TServiceState::ssNotFound;
    // Two marks, because the runtime mask is gone after a boot while RefuseManualStart stands in
    // the unit file itself.
    disabled = loadState == "masked" || ShownValue(output, "RefuseManualStart") == "yes";
    const std::string active = ShownValue(output, "ActiveState");
    // A service that failed is not running, so it counts as stopped and can be started again or
    // removed.
    if (active == "inactive" || active == "failed") return TServiceState::ssStopped;
    if (active == "activating") return TServiceState::ssStartPending;
    if (active == "active") return TServiceState::ssRunning;
    if (active == "deactivating") return TServiceState::ssStopPending;
    // An ActiveState not listed above, such as "reloading", ends here, and Prepare then refuses to
    // act on the service.
    return TServiceState::ssError;
}

// Both pending states count as active, since a process may exist during either.
bool TServiceControl::IsActive(TServiceState state) {
    return state == TServiceState::ssRunning || state == TServiceState::ssStartPending ||
           state == TServiceState::ssStopPending;
}

TString TServiceControl::StateText(TServiceState state) {
    using S = TServiceState;
    static const TEnumTextRow<S> texts[] = {{S::ssEmpty, u"Empty"},
                                            {S::ssError, u"Error"},
                                            {S::ssNotFound, u"Not found"},
                                            {S::ssRunning, u"Running"},
                                            {S::ssStartPending, u"Start pending"},
                                            {S::ssStopped, u"Stopped"},
                                            {S::ssStopPending, u"Stop pending"}};
    return EnumText(state, texts, u"Error");
}

// For an empty name the brackets are left out and the result is just "Empty".
TString TServiceControl::StateLine(const TString& name) const {
    const TString trimmed = StrTrim(name);
    bool disabled = false;
    const TServiceState state = State(trimmed, disabled);
    return StateText(state) + (trimmed.empty() ? TString() : u" (" + trimmed + u")") + (disabled ? u", disabled" : u"");
}

// Plain ASCII only. With no slash, dot or dash possible, an accepted name cannot lead out of the
// unit directory or be taken for an option by systemctl.
bool TServiceControl::CheckName(const TString& name, TString& error) {
    const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (name.empty()) {
        error = u"Empty name.";
        return false;
    }
    for (char16_t c : name) {
        if (!letter(c) && !(c >= u'0' && c <= u'9')) {
            error = u"Invalid name.";
            return false;
        }
    }
    // Reached only when every character is allowed, so the first can only be wrong by being a
    // digit: "1web" fails here, "web-1" already in the loop. The empty name was turned away above,
    // so name[0] exists.
    if (!letter(name[0])) {
        error = u"First char in name is invalid.";
        return false;
    }
    return true;
}

TString TServiceControl::UnitFile(const TString& name) const {
    return Utf8ToStr((fs::path(StrToUtf8(FEnvironment.UnitDirectory)) / UnitName(name)).string());
}

// Looks up accounts and files but changes nothing, and unit is assigned only after the last check,
// so a refusal leaves the caller's string untouched.
bool TServiceControl::BuildUnit(const TServiceInstall& install, std::string& unit, TString& error) const {
    const TString name = StrTrim(install.Name);
    if (!CheckName(name, error)) return false;
    const TString displayName = StrTrim(install.DisplayName).empty() ? name : StrTrim(install.DisplayName);
    const TString account =
        StrTrim(install.Account).empty() ? TString(kServiceDefaultAccount) : StrTrim(install.Account);
    // The name is not in the list because CheckName has already limited its characters.
    for (const TString& value : {displayName, account, install.ControlFile, FEnvironment.ProgramFile}) {
        if (HasControlCharacter(value)) {
            error = u"A value with a control character cannot go into a unit.";
            return false;
        }
    }
    if (!FEnvironment.ProgramFile.starts_with(u"/")) {
        error = u"Program file '" + FEnvironment.ProgramFile + u"' not found.";
        return false;
    }
    const TString startType = StrTrim(install.StartType);
    if (!startType.empty() && !StrSame(startType, u"Autostart") && !StrSame(startType, u"Manual") &&
        !StrSame(startType, u"Disabled")) {
        error = u"Start type '" + startType + u"' is invalid.";
        return false;
    }

    // getpwnam returns storage that later lookups may overwrite, so the name is copied below
    // before anything else needs it. The root test goes by the user number, so another account
    // name with number 0 is refused too.
    const passwd* user = ::getpwnam(StrToUtf8(account).c_str());
    if (user == nullptr) {
        error = u"Account '" + account + u"' not found.";
        return false;
    }
    // The server needs no right of root: the unit grants it the two it may use.
    if (user->pw_uid == 0) {
        error = u"Account '" + account + u"' refused: the service does not run as root.";
        return false;
    }
    const std::string userName = user->pw_name;
    const group* primary = ::getgrgid(user->pw_gid);
    // A primary group without an entry is written as its number, for example Group=990, which
    // systemd accepts as well.
    const std::string groupName = primary != nullptr ? std::string(primary->gr_name) : std::to_string(user->pw_gid);

    std::string command = UnitWord(StrToUtf8(FEnvironment.ProgramFile)) + " " + UnitWord("SERVICE=" + StrToUtf8(name));
    if (!install.ControlFile.empty()) {
        struct stat status;
        std::error_code failure;
        // The path is resolved against the directory INSTALL runs in, and "." and ".." are folded:
        // in /srv/app, ../conf/a becomes /srv/conf/a. A directory or a device under that path is
        // refused like a missing file.
        const fs::path controlFile = fs::absolute(fs::path(StrToUtf8(install.ControlFile)), failure).lexically_normal();
        if (failure || ::stat(controlFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            error = u"Control file '" + install.ControlFile + u"' not found.";
            return false;
        }
        // The service starts in "/": a relative path would name another file there.
        command += " " + UnitWord("CONTROLFILE=" + controlFile.string());
    }
    // 0 means no wait was asked for, and the argument is then left out.
    if (install.WaitSeconds != 0) command += " WAIT=" + std::to_string(install.WaitSeconds);

    const bool disabled = StrSame(startType, u"Disabled");
    // command has already been escaped word by word and must not go through UnitValue as well,
    // which would turn its "%%" into "%%%%". Type=notify makes a start last until the server
    // reports READY=1, which Start relies on. TimeoutStopSec gives a stop 11 minutes before
    // systemd uses force, and WantedBy is what "enable" acts on in Install.
    unit = "# Written by MolvexServer INSTALL=" + StrToUtf8(name) + "; UNINSTALL=" + StrToUtf8(name) +
           " removes it.\n"
           "[Unit]\n"
           "Description=" +
           UnitValue(StrToUtf8(displayName)) +
           "\n"
           "After=network-online.target\n"
           "Wants=network-online.target\n" +
           (disabled ? "# STARTTYPE=Disabled: the mask INSTALL set lasts until the next boot, this for good.\n"
                       "RefuseManualStart=yes\n"
                     : "") +
           "\n"
           "[Service]\n"
           "Type=notify\n"
           "User=" +
           UnitValue(userName) + "\nGroup=" + UnitValue(groupName) + "\nExecStart=" + command +
           "\n"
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
    return true;
}

// The name is taken as it is, so one with blanks around it fails CheckName; Install and RunAction
// trim it beforehand. Since an empty name fails as well, ssEmpty does not come out of here.
bool TServiceControl::Prepare(const TString& name, TServiceState& state, bool& disabled, TString& error) const {
    if (!IsAdministrator()) {
        error = u"Not administrator.";
        return false;
    }
    if (!CheckName(name, error)) return false;
    state = State(name, disabled);
    if (state == TServiceState::ssError) {
        error = StateText(state) + u" (" + name + u")";
        return false;
    }
    return true;
}

bool TServiceControl::Install(const TServiceInstall& install, TString& error) const {
    const TString name = StrTrim(install.Name);
    if (!IsAdministrator()) {
        error = u"Not administrator.";
        return false;
    }
    // Every value is judged before the manager is asked anything.
    std::string unit;
    if (!BuildUnit(install, unit, error)) return false;
    TServiceState state = TServiceState::ssEmpty;
    bool disabled = false;
    if (!Prepare(name, state, disabled, error)) return false;
    // A unit file of that name that the manager has not read yet is no less there.
    if (state != TServiceState::ssNotFound || fs::exists(fs::path(StrToUtf8(UnitFile(name))))) {
        error = u"Already exists.";
        return false;
    }
    // The file goes straight into the unit directory, where the manager does not notice it until
    // the reload below.
    const fs::path file = StrToUtf8(UnitFile(name));
    if (!WriteUnitFile(file, unit, error)) {
        error = u"Service not created. " + error;
        return false;
    }
    // Without the reload, "enable" and "mask" could work from what the manager knew before the
    // file was written. None of these calls starts the service: a new one is stopped until
    // SERVICESTART or, with Autostart, the next boot.
    std::string output;
    bool created = RunSystemctl({"daemon-reload"}, output);
    // "Manual" leaves it to be started by hand. "Disabled" masks it, so systemd refuses every start;
    // the mask lives in /run, since systemd keeps a lasting one in the unit directory, where the
    // unit file itself is, and its RefuseManualStart goes on refusing after a boot.
    const TString startType = StrTrim(install.StartType);
    if (created && (startType.empty() || StrSame(startType, u"Autostart")))
        created = RunSystemctl({"enable", UnitName(name)}, output);
    else if (created && StrSame(startType, u"Disabled"))
        created = RunSystemctl({"mask", "--runtime", UnitName(name)}, output);
    // The message is built first because the second reload overwrites output. Removing the file
    // and reloading lets a repeated INSTALL begin anew instead of meeting "Already exists."
    if (!created) {
        error = u"Service not created." + SystemctlText(output);
        std::error_code ignored;
        fs::remove(file, ignored);
        RunSystemctl({"daemon-reload"}, output);
    }
    return created;
}

// The order of the checks decides the message: a missing service is reported as missing before its
// state is looked at, and a disabled one as disabled, even though it is also stopped.
bool TServiceControl::PrepareFound(const TString& name, TServiceState needed, bool refuseDisabled, bool& disabled,
                                   TString& error) const {
    TServiceState state = TServiceState::ssEmpty;
    if (!Prepare(name, state, disabled, error)) return false;
    if (state == TServiceState::ssNotFound) {
        error = u"Service not found.";
        return false;
    }
    if (refuseDisabled && disabled) {
        error = u"Service disabled.";
        return false;
    }
    // Pending states match neither of the needed ones. Starting a service that is still in "Start
    // pending" therefore answers "Service not stopped."
    if (state != needed) {
        error = needed == TServiceState::ssRunning ? u"Service not running." : u"Service not stopped.";
        return false;
    }
    return true;
}

// failed is the caller's fixed sentence, and the manager's own words follow it, so the user sees
// both what failed and why.
bool TServiceControl::RunUnit(const TString& name, const char* action, const char16_t* failed, TString& error) const {
    std::string output;
    if (RunSystemctl({action, UnitName(name)}, output)) return true;
    error = failed + SystemctlText(output);
    return false;
}

// The service must be stopped first; nothing here stops it. A disabled one may be removed, hence
// the false for refuseDisabled.
bool TServiceControl::Uninstall(const TString& name, TString& error) const {
    bool disabled = false;
    if (!PrepareFound(name, TServiceState::ssStopped, false, disabled, error)) return false;
    // Only a unit of the unit directory is removed, never one that a package installed elsewhere.
    const fs::path file = StrToUtf8(UnitFile(name));
    // The steps below run in order and end at the first that fails. "disable" comes while the unit
    // file is still there, since it takes the links to remove from it. fs::remove answers false
    // when there was nothing to remove, which counts as failure too. The message carries what the
    // last systemctl call said, and nothing extra when none ran.
    std::string output;
    std::error_code failure;
    // The mask of a disabled one goes too, else a unit installed later under the name would be
    // masked until the next boot.
    if (!fs::is_regular_file(file, failure) || !RunSystemctl({"disable", UnitName(name)}, output) ||
        (disabled && !RunSystemctl({"unmask", "--runtime", UnitName(name)}, output)) || !fs::remove(file, failure) ||
        !RunSystemctl({"daemon-reload"}, output)) {
        error = u"Service not deleted." + SystemctlText(output);
        return false;
    }
    // Success means that the manager no longer knows the name, not merely that the file is gone.
    // Any other answer, an error included, is asked again until the polls run out.
    for (int poll = 0; poll < kServiceDeletePolls; ++poll) {
        if (State(name) == TServiceState::ssNotFound) return true;
        std::this_thread::sleep_for(kServicePoll);
    }
    error = u"Service not deleted.";
    return false;
}

// Unlike Stop and Uninstall, this refuses a disabled service up front with a clear message instead
// of passing on systemd's refusal.
bool TServiceControl::Start(const TString& name, TString& error) const {
    bool disabled = false;
    if (!PrepareFound(name, TServiceState::ssStopped, true, disabled, error)) return false;
    // The manager answers once the start is over: the server said READY=1, or it failed.
    return RunUnit(name, "start", u"Service not started.", error);
}

// Only a running service is stopped; one still starting is refused. A disabled service that runs
// may be stopped.
bool TServiceControl::Stop(const TString& name, TString& error) const {
    bool disabled = false;
    if (!PrepareFound(name, TServiceState::ssRunning, false, disabled, error)) return false;
    return RunUnit(name, "stop", u"Service not stopped.", error);
}

bool TServiceControl::RunAction(const TString& action, const TServiceInstall& install, TString& shown,
                                TString& error) const {
    const TString name = StrTrim(install.Name);
    bool done = false;
    // The status query returns from this block without passing through Prepare, so it needs no
    // right to the unit directory. "Not found" is a valid answer and succeeds; only ssError makes
    // the call fail, with the same line as the error.
    if (action == u"SERVICESTATUS") {
        if (!CheckName(name, error)) return false;
        bool disabled = false;
        const TServiceState state = State(name, disabled);
        shown = StateText(state) + u" (" + name + u")" + (disabled ? u", disabled" : u"");
        if (state != TServiceState::ssError) return true;
        error = shown;
        return false;
    }
    if (action == u"INSTALL")
        done = Install(install, error);
    else if (action == u"UNINSTALL")
        done = Uninstall(name, error);
    else if (action == u"SERVICESTART")
        done = Start(name, error);
    else if (action == u"SERVICESTOP")
        done = Stop(name, error);
    else
        error = u"Unknown service action '" + action + u"'.";
    // The state is asked anew after the action, so a successful UNINSTALL shows "Not found" with
    // the name in brackets.
    if (done) shown = StateLine(name);
    return done;
}

// The return value is 0 or 1 and matches the stream used: the state goes to standard output, an
// error to standard error.
int RunServiceAction(const TCommandLine& commandLine, const TString& controlFile, const TServerSettings& settings) {
    TServiceInstall install;
    // Each source is trimmed before the test, so a name of blanks only falls through to the next
    // one.
    install.Name = StrTrim(commandLine.ServiceActionName);
    if (install.Name.empty()) install.Name = StrTrim(settings.ServiceName());
    if (install.Name.empty()) install.Name = kServiceDefaultName;
    install.DisplayName = commandLine.DisplayName;
    install.Account = commandLine.Account;
    install.StartType = commandLine.StartType;
    install.ControlFile = controlFile;
    install.WaitSeconds = commandLine.WaitSeconds;
    TString shown, error;
    if (!TServiceControl(TServiceEnvironment::FromProcess())
             .RunAction(commandLine.ServiceAction, install, shown, error)) {
        ServicePrint(stderr, error);
        return 1;
    }
    ServicePrint(stdout, shown);
    return 0;
}

}  // namespace molvex
