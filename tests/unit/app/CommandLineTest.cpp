/*
 * Checks how ParseCommandLine turns the program's arguments into start values, a task to run or an
 * error text. The parser resets the TCommandLine it is given, while the control file name is
 * passed in and changes only when the line names one. Most tests walk a table of argument lists
 * with the expected fields and parse each list into a fresh object. A refused line still has its
 * values filled in, so some tables check only the values and another checks only the error for
 * similar lines. RunsTask tells whether the program does a job and exits instead of starting the
 * server.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

// One line of the start value table: the arguments and the start values expected after parsing
// them.
struct TCase {
    const char* Title;
    std::vector<const char16_t*> Arguments;
    TStartMode Mode;
    const char16_t* ServiceName;
    bool AutoStart;
    int32_t WaitSeconds;
    const char16_t* ControlFile;  // the file before parsing is "Before.txt"
};

// Option names ignore case and may carry one slash, then up to three hyphens. "/--SERVICE" is thus
// read as SERVICE, while "----process" keeps one hyphen, matches no option and leaves the
// foreground mode.
TEST(CommandLine, OptionsSetTheStartValues) {
    using M = TStartMode;
    // WAIT is held between 0 and 600, also when the number does not fit an integer: 900 and
    // 99999999999 both give 600, and -3 gives 0. SERVICE without a value takes the name
    // MolvexServer. Quotes are removed around a whole argument or a whole value, but kept inside a
    // value.
    const TCase cases[] = {
        {"no arguments", {}, M::smForeground, u"", false, 0, u"Before.txt"},
        {"/SERVICE", {u"/SERVICE"}, M::smService, u"MolvexServer", false, 0, u"Before.txt"},
        {"-service=Alpha", {u"-service=Alpha"}, M::smService, u"Alpha", false, 0, u"Before.txt"},
        {"--Service = Beta ", {u"--Service = Beta "}, M::smService, u"Beta", false, 0, u"Before.txt"},
        {"PROCESS then SERVICE", {u"PROCESS", u"SERVICE=X"}, M::smService, u"X", false, 0, u"Before.txt"},
        {"SERVICE then PROCESS keeps the name",
         {u"SERVICE=X", u"PROCESS"},
         M::smProcess,
         u"X",
         false,
         0,
         u"Before.txt"},
        {"PROCESS ignores a value", {u"process=whatever"}, M::smProcess, u"", false, 0, u"Before.txt"},
        {"START", {u"start"}, M::smForeground, u"", true, 0, u"Before.txt"},
        {"START with PROCESS", {u"START", u"/PROCESS"}, M::smProcess, u"", true, 0, u"Before.txt"},
        {"WAIT=5", {u"WAIT=5"}, M::smForeground, u"", false, 5, u"Before.txt"},
        {"WAIT=900 is clamped", {u"WAIT=900"}, M::smForeground, u"", false, 600, u"Before.txt"},
        {"WAIT=-3 is clamped", {u"WAIT=-3"}, M::smForeground, u"", false, 0, u"Before.txt"},
        {"WAIT too large for an integer", {u"WAIT=99999999999"}, M::smForeground, u"", false, 600, u"Before.txt"},
        {"WAIT too small for an integer", {u"WAIT=-99999999999"}, M::smForeground, u"", false, 0, u"Before.txt"},
        {"the last WAIT wins", {u"WAIT=5", u"wait=7"}, M::smForeground, u"", false, 7, u"Before.txt"},
        {"CONTROLFILE", {u"CONTROLFILE=/tmp/My Control.txt"}, M::smForeground, u"", false, 0, u"/tmp/My Control.txt"},
        {"quoted CONTROLFILE",
         {u"\"CONTROLFILE=/srv/a b/Control.txt\""},
         M::smForeground,
         u"",
         false,
         0,
         u"/srv/a b/Control.txt"},
        {"quotes around the value",
         {u"-controlfile=\"/srv/a b/C.txt\""},
         M::smForeground,
         u"",
         false,
         0,
         u"/srv/a b/C.txt"},
        {"quotes inside the value are kept",
         {u"CONTROLFILE=/srv/\"a b\"/C.txt"},
         M::smForeground,
         u"",
         false,
         0,
         u"/srv/\"a b\"/C.txt"},
        {"empty CONTROLFILE", {u"CONTROLFILE="}, M::smForeground, u"", false, 0, u""},
        {"value keeps its case", {u"controlfile=/Etc/X.TXT"}, M::smForeground, u"", false, 0, u"/Etc/X.TXT"},
        {"/-- prefix", {u"/--SERVICE"}, M::smService, u"MolvexServer", false, 0, u"Before.txt"},
        {"three hyphens", {u"---process"}, M::smProcess, u"", false, 0, u"Before.txt"},
        {"four hyphens leave one", {u"----process"}, M::smForeground, u"", false, 0, u"Before.txt"},
        {"only one slash goes", {u"//process"}, M::smForeground, u"", false, 0, u"Before.txt"},
        {"blank and prefix-only arguments", {u"   ", u"-", u"\"\""}, M::smForeground, u"", false, 0, u"Before.txt"},
        {"words without effect",
         {u"?", u"/h", u"HELP", u"DAEMON", u"StartDaemon", u"STARTUNATTENDED", u"nocolor"},
         M::smForeground,
         u"",
         false,
         0,
         u"Before.txt"},
        {"unknown options", {u"FOO=1", u"PROCESSX", u"SERVICES"}, M::smForeground, u"", false, 0, u"Before.txt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TStringList arguments;
        for (const char16_t* argument : c.Arguments) arguments.emplace_back(argument);
        // A name that no case passes in itself, so an unchanged "Before.txt" shows that the parser
        // left the control file alone.
        TString controlFile = u"Before.txt";
        TCommandLine commandLine;
        // The error is not looked at here. PROCESS followed by SERVICE=X ends in service mode with
        // the name X, although the table further down expects an error for that same line.
        ParseCommandLine(arguments, controlFile, commandLine);
        EXPECT_EQ(commandLine.StartMode, c.Mode);
        // Both sides are converted to UTF-8 so that a failure prints readable text.
        EXPECT_EQ(StrToUtf8(commandLine.ServiceName), StrToUtf8(c.ServiceName));
        EXPECT_EQ(commandLine.AutoStart, c.AutoStart);
        EXPECT_EQ(commandLine.WaitSeconds, c.WaitSeconds);
        EXPECT_EQ(StrToUtf8(controlFile), StrToUtf8(c.ControlFile));
    }
}

// A WAIT that is no decimal number would start the server at once where a wait was meant.
TEST(CommandLine, AWaitThatIsNoNumberIsAnError) {
    // Only plain decimal digits with an optional sign count. A hexadecimal form, a unit behind the
    // number, an empty value and a lone minus are each refused.
    for (const char16_t* wait : {u"WAIT=abc", u"WAIT=$10", u"WAIT=", u"WAIT=5s", u"WAIT=-"}) {
        SCOPED_TRACE(StrToUtf8(wait));
        TString controlFile;
        TCommandLine commandLine;
        // The second bad WAIT shows that the first error stays: the message has to name the first
        // argument and not abc2.
        ParseCommandLine({u"PROCESS", wait, u"WAIT=abc2"}, controlFile, commandLine);
        EXPECT_EQ(commandLine.Error, TString(wait) + u" is no number of seconds (0 to 600).");
        // A refused WAIT leaves the default of 0, so a caller has to look at Error before it uses
        // the number.
        EXPECT_EQ(commandLine.WaitSeconds, 0);
    }
    TString controlFile;
    TCommandLine commandLine;
    // An error from an earlier parse must not survive into a line that is correct. The same line
    // shows that a leading plus is accepted.
    commandLine.Error = u"stale";
    ParseCommandLine({u"WAIT=+7"}, controlFile, commandLine);
    EXPECT_EQ(commandLine.Error, u"");
    EXPECT_EQ(commandLine.WaitSeconds, 7);
}

// An option that the mode it goes with does not read would be dropped without a word: the line is
// refused, naming it, and so is a second mode. Unknown words and those without effect stay accepted.
TEST(CommandLine, AnOptionTheModeDoesNotReadRefusesTheLine) {
    // An empty error means that the line is accepted. SET or SAVEAS alone stands for CONFIG, so
    // SAVEAS with UPDATE is refused in the name of CONFIG, while SET beside LOADDATABASE is judged
    // as an option of LOADDATABASE. Messages give the option in capitals without its prefix:
    // "/wait=5" is reported as WAIT. Two modes are named in the order they were given.
    const struct {
        std::vector<const char16_t*> Arguments;
        const char16_t* Error;
    } cases[] = {
        {{u"INIT=run", u"SET=DataServicePort=19999", u"ADD=Cors=x", u"REMOVE=Cors=y", u"CLIENTIPS=ips.txt"}, u""},
        {{u"INIT=run", u"SAVEAS=other.txt"}, u"SAVEAS is not used with INIT."},
        {{u"CONTROLFILE=c.txt", u"INIT=run"}, u"CONTROLFILE is not used with INIT."},
        {{u"INIT=run", u"/wait=5"}, u"WAIT is not used with INIT."},
        {{u"INIT=run", u"CREATEDATABASE=db"}, u"INIT and CREATEDATABASE cannot be given together."},
        {{u"CONFIG", u"SET=A=1", u"SAVEAS=x", u"CLIENTIPS=a", u"SAVECLIENTIPS=b", u"CONTROLFILE=c"}, u""},
        {{u"SET=A=1", u"LOADDATABASE=db"}, u"SET is not used with LOADDATABASE."},
        {{u"SAVEAS=x", u"UPDATE"}, u"UPDATE is not used with CONFIG."},
        {{u"LOADDATABASE=db", u"UNLOADDATABASE=Demo"}, u"LOADDATABASE and UNLOADDATABASE cannot be given together."},
        {{u"UNLOADDATABASE=Demo", u"SAVE=FALSE", u"UPDATE", u"CONTROLFILE=c"}, u""},
        {{u"LOADDATABASE=db", u"UPDATE", u"DATABASE=Demo"}, u""},
        {{u"SAVEDATABASE=Demo", u"UPDATE"}, u"UPDATE is not used with SAVEDATABASE."},
        {{u"RELOADDATABASE=Demo", u"DATABASE=Other"}, u"DATABASE is not used with RELOADDATABASE."},
        {{u"DATABASES", u"SAVE=TRUE"}, u"SAVE is not used with DATABASES."},
        {{u"CREATEDATABASE=db", u"UPDATE", u"DATABASE=Demo", u"CONTROLFILE=c"}, u""},
        {{u"SETPASSWORD=Sys", u"CONTROLFILE=c", u"PASSWORD=secret"}, u""},
        {{u"INSTALL", u"DISPLAYNAME=X", u"ACCOUNT=a", u"STARTTYPE=Manual", u"WAIT=5", u"CONTROLFILE=c"}, u""},
        {{u"UNINSTALL", u"DISPLAYNAME=X"}, u"DISPLAYNAME is not used with UNINSTALL."},
        {{u"UNINSTALL=A", u"--ServiceStop = B "}, u"UNINSTALL and SERVICESTOP cannot be given together."},
        {{u"SERVICESTART=Beta", u"SERVICE=Gamma"}, u"SERVICE is not used with SERVICESTART."},
        {{u"CHECKTLS", u"START"}, u"START is not used with CHECKTLS."},
        {{u"VERSION", u"HELP"}, u"VERSION and HELP cannot be given together."},
        {{u"?", u"/h", u"HELP", u"DAEMON", u"nocolor"}, u""},
        {{u"SERVICE=X", u"WAIT=5", u"START", u"CONTROLFILE=c", u"FOO=1", u"wait=6"}, u""},
        {{u"PROCESS", u"SERVICE=X"}, u"PROCESS and SERVICE cannot be given together."},
        {{u"PROCESS", u"SAVE=TRUE"}, u"SAVE is not used when the server starts."},
        {{u"DISPLAYNAME=X"}, u"DISPLAYNAME is not used when the server starts."},
        // The first error stands.
        {{u"WAIT=x", u"INIT=run"}, u"WAIT=x is no number of seconds (0 to 600)."},
    };
    // In the last case WAIT=x is both malformed and out of place beside INIT. Only the malformed
    // number is reported, because the first error found is kept.
    for (const auto& c : cases) {
        TStringList arguments(c.Arguments.begin(), c.Arguments.end());
        // The whole line is joined for the trace, as many cases begin with the same argument.
        SCOPED_TRACE(StrToUtf8(StrJoin(arguments, u" ", false, false, false)));
        TString controlFile;
        TCommandLine commandLine;
        ParseCommandLine(arguments, controlFile, commandLine);
        EXPECT_EQ(StrToUtf8(commandLine.Error), StrToUtf8(c.Error));
    }
}

// Fills the object with values that INIT does not set and expects the defaults back, so one object
// can be parsed into twice. The control file name is not reset, because it comes from the caller
// and this line does not name another.
TEST(CommandLine, ParsingStartsFromTheDefaults) {
    TCommandLine commandLine;
    commandLine.StartMode = TStartMode::smService;
    commandLine.AutoStart = true;
    commandLine.WaitSeconds = 9;
    TString controlFile = u"Kept.txt";
    ParseCommandLine({u"INIT=run"}, controlFile, commandLine);
    EXPECT_EQ(commandLine.StartMode, TStartMode::smForeground);
    EXPECT_FALSE(commandLine.AutoStart);
    EXPECT_EQ(commandLine.WaitSeconds, 0);
    EXPECT_EQ(controlFile, u"Kept.txt");
    EXPECT_EQ(commandLine.InitDirectory, u"run");
}

// Separates lines that start the server from those that do one job and exit. PROCESS and WAIT only
// shape a start, so RunsTask stays false for them.
TEST(CommandLine, TasksThatExitInsteadOfRunningTheServer) {
    const struct {
        std::vector<const char16_t*> Arguments;
        bool SetPassword;
        const char16_t* User;
        bool RunsTask;
    } cases[] = {
        {{}, false, u"", false},
        {{u"PROCESS", u"WAIT=3"}, false, u"", false},
        {{u"INIT=run"}, false, u"", true},
        {{u"CREATEDATABASE=run/Data/Demo"}, false, u"", true},
        {{u"-setpassword=SysTech"}, true, u"SysTech", true},
        // Without a user it is still the task, which then refuses to go on, never a server start.
        {{u"SETPASSWORD"}, true, u"", true},
        // The password itself is never read from the command line.
        {{u"SETPASSWORD=Sys", u"PASSWORD=secret"}, true, u"Sys", true},
    };
    for (const auto& c : cases) {
        TStringList arguments(c.Arguments.begin(), c.Arguments.end());
        // The first case has no arguments, so its first element must not be read.
        SCOPED_TRACE(arguments.empty() ? std::string() : StrToUtf8(arguments[0]));
        TString controlFile;
        TCommandLine commandLine;
        ParseCommandLine(arguments, controlFile, commandLine);
        EXPECT_EQ(commandLine.SetPassword, c.SetPassword);
        // The user name keeps its case and is empty when SETPASSWORD comes without a value.
        // SetPassword is therefore the flag to ask, and not whether a name is there.
        EXPECT_EQ(commandLine.SetPasswordUser, c.User);
        EXPECT_EQ(commandLine.RunsTask(), c.RunsTask);
    }
}

TEST(CommandLine, ServiceActionsAndInformationAreTasks) {
    // The last service action wins, with its name: UNINSTALL=A followed by ServiceStop = B leaves
    // SERVICESTOP and B, with the blanks trimmed. SERVICE=Gamma is no such action, so it leaves
    // the name Beta of SERVICESTART in place. As above, lines that are refused with an error still
    // fill these fields.
    const struct {
        std::vector<const char16_t*> Arguments;
        const char16_t* Action;
        const char16_t* Name;
        bool Help, Version, CheckTls;
    } cases[] = {
        {{u"/install=Alpha"}, u"INSTALL", u"Alpha", false, false, false},
        {{u"SERVICESTATUS"}, u"SERVICESTATUS", u"", false, false, false},
        {{u"UNINSTALL=A", u"--ServiceStop = B "}, u"SERVICESTOP", u"B", false, false, false},
        {{u"SERVICESTART=Beta", u"SERVICE=Gamma"}, u"SERVICESTART", u"Beta", false, false, false},
        {{u"/?"}, u"", u"", true, false, false},
        {{u"-h"}, u"", u"", true, false, false},
        {{u"help"}, u"", u"", true, false, false},
        {{u"--version"}, u"", u"", false, true, false},
        {{u"CHECKTLS"}, u"", u"", false, false, true},
    };
    for (const auto& c : cases) {
        TStringList arguments(c.Arguments.begin(), c.Arguments.end());
        // Every case here has at least one argument, so the first can be read without a check.
        SCOPED_TRACE(StrToUtf8(arguments[0]));
        TString controlFile;
        TCommandLine commandLine;
        ParseCommandLine(arguments, controlFile, commandLine);
        EXPECT_EQ(commandLine.ServiceAction, c.Action);
        EXPECT_EQ(commandLine.ServiceActionName, c.Name);
        EXPECT_EQ(commandLine.Help, c.Help);
        EXPECT_EQ(commandLine.Version, c.Version);
        EXPECT_EQ(commandLine.CheckTls, c.CheckTls);
        // Asking for help, the version or a TLS check counts as a task just as a service action
        // does, so none of these lines starts the server.
        EXPECT_TRUE(commandLine.RunsTask());
    }

    // The install's values keep their case and everything after the option's first "=".
    TString controlFile;
    TCommandLine commandLine;
    // Splitting at the first "=" only is what lets a display name contain one: the value of
    // DISPLAYNAME is all of "Molvex = Alpha".
    ParseCommandLine({u"INSTALL", u"DISPLAYNAME=Molvex = Alpha", u"account=Svc", u"StartType=Manual"}, controlFile,
                     commandLine);
    EXPECT_EQ(commandLine.DisplayName, u"Molvex = Alpha");
    EXPECT_EQ(commandLine.Account, u"Svc");
    EXPECT_EQ(commandLine.StartType, u"Manual");
}

}  // namespace
}  // namespace molvex
