#include "app/CommandLine.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/ServerVersion.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr int32_t kMaxWaitSeconds = 600;
constexpr char16_t kDefaultServiceName[] = u"MolvexServer";

// A text wrapped whole in double quotes, as a command line of Windows protects its blanks, without
// them; a quote anywhere else is a character of the text (a header value, a name).
TString Unquoted(TString text) {
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') return text.substr(1, text.size() - 2);
    return text;
}

TString WithoutPrefix(TString text) {
    // Each step looks at what the one before left, so "/--" and "---" lose the whole prefix.
    if (text.starts_with(u"/")) text.erase(0, 1);
    if (text.starts_with(u"--")) text.erase(0, 2);
    if (text.starts_with(u"-")) text.erase(0, 1);
    return text;
}

// The options a mode reads beside the one that picks it. A mode option given with another mode, or
// one of these with a mode that does not read it, would be dropped without a word: the command
// line is refused instead. HELP stands for "?" and "H" too.
struct TModeOptions {
    TStringView Mode;
    std::vector<TStringView> Options;
};

const std::vector<TModeOptions>& ModeOptions() {
    static const std::vector<TModeOptions> modes = {
        {u"INIT", {u"SET", u"ADD", u"REMOVE", u"CLIENTIPS"}},
        {u"CREATEDATABASE", {u"CONTROLFILE", u"UPDATE", u"DATABASE"}},
        {u"SETPASSWORD", {u"CONTROLFILE"}},
        {u"CONFIG", {u"CONTROLFILE", u"SET", u"ADD", u"REMOVE", u"SAVEAS", u"CLIENTIPS", u"SAVECLIENTIPS"}},
        {u"DATABASES", {u"CONTROLFILE", u"DATABASE"}},
        {u"LOADDATABASE", {u"CONTROLFILE", u"UPDATE", u"DATABASE"}},
        {u"SAVEDATABASE", {u"CONTROLFILE"}},
        {u"RELOADDATABASE", {u"CONTROLFILE"}},
        {u"UNLOADDATABASE", {u"CONTROLFILE", u"SAVE", u"UPDATE"}},
        {u"INSTALL", {u"CONTROLFILE", u"DISPLAYNAME", u"ACCOUNT", u"STARTTYPE", u"WAIT"}},
        {u"UNINSTALL", {u"CONTROLFILE"}},
        {u"SERVICESTATUS", {u"CONTROLFILE"}},
        {u"SERVICESTART", {u"CONTROLFILE"}},
        {u"SERVICESTOP", {u"CONTROLFILE"}},
        {u"CHECKTLS", {u"CONTROLFILE"}},
        {u"HELP", {}},
        {u"VERSION", {}},
    };
    return modes;
}

// The options of the server itself, when no mode is given; PROCESS and SERVICE exclude each other.
constexpr TStringView kServerOptions[] = {u"CONTROLFILE", u"PROCESS", u"SERVICE", u"START", u"WAIT"};
// The options that make CONFIG when no other mode is given.
constexpr TStringView kConfigOptions[] = {u"SET", u"ADD", u"REMOVE", u"SAVEAS", u"CLIENTIPS", u"SAVECLIENTIPS"};

template <class TList>
bool Holds(const TList& list, TStringView name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Why the options given, in their order, do not make one command line: empty when they do.
TString ModeConflict(const std::vector<TString>& given) {
    const TModeOptions* mode = nullptr;
    for (const TString& name : given) {
        for (const TModeOptions& candidate : ModeOptions()) {
            if (candidate.Mode != name) continue;
            if (mode && mode != &candidate)
                return TString(mode->Mode) + u" and " + name + u" cannot be given together.";
            mode = &candidate;
        }
    }
    if (!mode) {
        const auto config =
            std::find_if(given.begin(), given.end(), [](const TString& name) { return Holds(kConfigOptions, name); });
        if (config != given.end())
            mode = &*std::find_if(ModeOptions().begin(), ModeOptions().end(),
                                  [](const TModeOptions& m) { return m.Mode == u"CONFIG"; });
    }
    if (!mode) {
        if (Holds(given, u"PROCESS") && Holds(given, u"SERVICE"))
            return u"PROCESS and SERVICE cannot be given together.";
        for (const TString& name : given)
            if (!Holds(kServerOptions, name)) return name + u" is not used when the server starts.";
        return TString();
    }
    for (const TString& name : given)
        if (name != mode->Mode && !Holds(mode->Options, name))
            return name + u" is not used with " + TString(mode->Mode) + u".";
    return TString();
}

}  // namespace

void ParseCommandLine(const TStringList& arguments, TString& controlFile, TCommandLine& commandLine) {
    commandLine.StartMode = TStartMode::smForeground;
    commandLine.AutoStart = false;
    commandLine.WaitSeconds = 0;
    commandLine.Error.clear();
    // The options given, by the names the modes know them by; a name given twice counts once.
    std::vector<TString> given;
    for (const TString& argument : arguments) {
        const TString text = WithoutPrefix(StrTrim(Unquoted(StrTrim(argument))));
        if (text.empty()) continue;

        const size_t equals = text.find(u'=');
        const TString name = StrTrim(StrUpper(TStringView(text).substr(0, equals)));
        const TString value =
            equals == TString::npos ? TString() : Unquoted(StrTrim(TStringView(text).substr(equals + 1)));

        if (name == u"CONTROLFILE") controlFile = value;
        if (name == u"PROCESS") commandLine.StartMode = TStartMode::smProcess;
        if (name == u"SERVICE") {
            commandLine.StartMode = TStartMode::smService;
            commandLine.ServiceName = value.empty() ? TString(kDefaultServiceName) : value;
        }
        if (name == u"START") commandLine.AutoStart = true;
        if (name == u"WAIT") {
            // Only a decimal integer counts; the general integer reader would take hexadecimal too.
            const bool negative = value.starts_with(u'-');
            const TStringView digits = TStringView(value).substr(negative || value.starts_with(u'+') ? 1 : 0);
            const bool decimal = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                                [](char16_t c) { return c >= u'0' && c <= u'9'; });
            int32_t seconds = 0;
            // A number too large for the integer reader lies beyond the range at its sign's end.
            if (decimal)
                commandLine.WaitSeconds = StrTryInteger(value, seconds) ? seconds : negative ? 0 : kMaxWaitSeconds;
            else if (commandLine.Error.empty())
                commandLine.Error = u"WAIT=" + value + u" is no number of seconds (0 to 600).";
        }
        if (name == u"INIT") commandLine.InitDirectory = value;
        if (name == u"CREATEDATABASE") commandLine.CreateDatabaseDirectory = value;
        if (name == u"SETPASSWORD") {
            commandLine.SetPassword = true;
            commandLine.SetPasswordUser = value;
        }
        if (name == u"CONFIG") commandLine.Config = true;
        if (name == u"SET" || name == u"ADD" || name == u"REMOVE") {
            // The value is itself "<Key>=<value>"; a value of its own may hold further "=".
            const size_t split = value.find(u'=');
            TConfigEdit edit;
            edit.Kind = name == u"SET"   ? TConfigEditKind::ekSet
                        : name == u"ADD" ? TConfigEditKind::ekAdd
                                         : TConfigEditKind::ekRemove;
            edit.Key = StrTrim(TStringView(value).substr(0, split));
            if (split != TString::npos) edit.Value = Unquoted(StrTrim(TStringView(value).substr(split + 1)));
            commandLine.ConfigEdits.push_back(std::move(edit));
            commandLine.Config = true;
        }
        if (name == u"SAVEAS") commandLine.ConfigSaveAs = value, commandLine.Config = true;
        if (name == u"CLIENTIPS") commandLine.ClientIpsFile = value, commandLine.Config = true;
        if (name == u"SAVECLIENTIPS") commandLine.SaveClientIpsFile = value, commandLine.Config = true;
        const auto databaseTask = [&](TDatabaseTask task) {
            commandLine.DatabaseTask = task;
            commandLine.DatabaseTaskValue = value;
        };
        if (name == u"DATABASES") databaseTask(TDatabaseTask::dtList);
        if (name == u"LOADDATABASE") databaseTask(TDatabaseTask::dtLoad);
        if (name == u"SAVEDATABASE") databaseTask(TDatabaseTask::dtSave);
        if (name == u"RELOADDATABASE") databaseTask(TDatabaseTask::dtReload);
        if (name == u"UNLOADDATABASE") databaseTask(TDatabaseTask::dtUnload);
        if (name == u"SAVE") {
            // Only a Boolean word counts: a misspelt answer must not decide whether changes are lost.
            commandLine.UnloadSaveGiven = StrTryBoolean(value, commandLine.UnloadSave);
        }
        if (name == u"UPDATE") commandLine.UpdateDirectories = value.empty() || StrToBoolean(value);
        if (name == u"DATABASE") commandLine.SessionDatabase = value;
        if (name == u"?" || name == u"H" || name == u"HELP") commandLine.Help = true;
        if (name == u"VERSION") commandLine.Version = true;
        if (name == u"INSTALL" || name == u"UNINSTALL" || name == u"SERVICESTATUS" || name == u"SERVICESTART" ||
            name == u"SERVICESTOP") {
            commandLine.ServiceAction = name;
            commandLine.ServiceActionName = value;
        }
        if (name == u"DISPLAYNAME") commandLine.DisplayName = value;
        if (name == u"ACCOUNT") commandLine.Account = value;
        if (name == u"STARTTYPE") commandLine.StartType = value;
        if (name == u"CHECKTLS") commandLine.CheckTls = true;
        // "DAEMON", "STARTDAEMON", "STARTUNATTENDED" and "NOCOLOR" are accepted as well and change
        // nothing, like every other name.
        const TString known = name == u"?" || name == u"H" ? TString(u"HELP") : name;
        const bool option = Holds(kServerOptions, known) || Holds(kConfigOptions, known) ||
                            std::any_of(ModeOptions().begin(), ModeOptions().end(), [&](const TModeOptions& mode) {
                                return mode.Mode == known || Holds(mode.Options, known);
                            });
        if (option && !Holds(given, known)) given.push_back(known);
    }
    if (commandLine.Error.empty()) commandLine.Error = ModeConflict(given);
    commandLine.WaitSeconds = std::clamp(commandLine.WaitSeconds, 0, kMaxWaitSeconds);
}

TString CommandLineUsage() {
    return u"Usage:\n"
           u"  MolvexServer [CONTROLFILE=<file>] [PROCESS | SERVICE[=<name>]] [WAIT=<seconds>] [START]\n"
           u"  MolvexServer INIT=<directory> [SET=<Key>=<value>] [ADD=<Key>=<value>] [REMOVE=<Key>=<value>]\n"
           u"               [CLIENTIPS=<file>]\n"
           u"  MolvexServer [CONTROLFILE=<file>] CREATEDATABASE=<directory> [UPDATE] [DATABASE=<name>]\n"
           u"  MolvexServer CONTROLFILE=<file> SETPASSWORD=Sys | SETPASSWORD=SysTech\n"
           u"  MolvexServer [CONTROLFILE=<file>] CONFIG | SET=<Key>=<value> | ADD=<Key>=<value> | "
           u"REMOVE=<Key>=<value>\n"
           u"               [CLIENTIPS=<file>] [SAVECLIENTIPS=<file>] [SAVEAS=<file>]\n"
           u"  MolvexServer [CONTROLFILE=<file>] DATABASES [DATABASE=<name>]\n"
           u"               | LOADDATABASE=<directory> [UPDATE] [DATABASE=<name>]\n"
           u"               | SAVEDATABASE=<name> | RELOADDATABASE=<name> | UNLOADDATABASE=<name> "
           u"SAVE=TRUE|FALSE [UPDATE]\n"
           u"  MolvexServer [CONTROLFILE=<file>] INSTALL[=<name>] [DISPLAYNAME=<text>] [ACCOUNT=<user>]\n"
           u"               [STARTTYPE=Autostart|Manual|Disabled] [WAIT=<seconds>]\n"
           u"  MolvexServer [CONTROLFILE=<file>] UNINSTALL[=<name>] | SERVICESTATUS[=<name>]\n"
           u"               | SERVICESTART[=<name>] | SERVICESTOP[=<name>]\n"
           u"  MolvexServer [CONTROLFILE=<file>] CHECKTLS\n"
           u"  MolvexServer VERSION | HELP\n"
           u"Options are not case-sensitive and may start with \"/\", \"--\" or \"-\".";
}

TString CommandLineVersion() { return TString(u"MolvexServer Version ") + kServerVersion; }

}  // namespace molvex
