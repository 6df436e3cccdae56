/*
 * Drives the editing of server settings from the command line on three levels: the parser that
 * turns arguments into an ordered list of edits, the editor that applies edits to settings loaded
 * from a control file, and the whole command, which reads the file, applies the edits and writes
 * the result. The fixture gives each of its tests a directory of its own, where the test writes a
 * control file as raw bytes, loads it or runs the command on it, and reads bytes or settings back.
 * An editor works on the settings object it was built from, so its changes are checked on that
 * object. Exit code 0 goes with a written result, 1 with a control file left as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/ConfigCommand.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

TStringList ClientIpTexts(const TServerSettings& settings) {
    TStringList texts;
    for (size_t i = 0; i < settings.ClientIps().Count(); ++i) texts.push_back(settings.ClientIps().Strings(i));
    return texts;
}

// Matches whole lines only: a line that merely starts with the text, or differs in case, does not
// count.
bool HasLine(const TStringList& lines, const TString& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// GoogleTest builds a new fixture object for each test, so no file or path carries over from one
// test to the next. The helpers resolve names against Root and therefore work only after SetUp.
class ConfigCommandTest : public ::testing::Test {
protected:
    void SetUp() override { Root = test::MakeTempDir("ConfigCommandTest"); }
    // Runs even when an ASSERT ended the test body early, and takes along the files that the
    // command itself wrote.
    void TearDown() override { fs::remove_all(Root); }

    // Binary mode keeps line ends, byte order marks and NUL bytes exactly as given. The temporary
    // stream closes at the end of its statement, so the file is complete before its path is
    // returned. An existing file of that name is truncated, which is how the loops below start
    // each round from a new Control.txt.
    TString Write(const std::string& bytes, const std::string& name = "Control.txt") const {
        std::ofstream(Root / name, std::ios::binary) << bytes;
        return Path(name);
    }
    // The file need not exist: tests also use this for output still to be written and for files
    // that are meant to be missing.
    TString Path(const std::string& name) const { return Utf8ToStr((Root / name).string()); }
    // A missing file reads as an empty string, so tests that need to prove a file absent ask
    // fs::exists instead.
    std::string Read(const std::string& name) const {
        std::ifstream in(Root / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // What CONFIG starts from: the control file as the server reads it.
    void Load(TServerSettings& settings, const TString& file) const {
        TString error;
        // A failing ASSERT returns from this helper only; the calling test goes on with the
        // settings as they then are.
        ASSERT_TRUE(settings.LoadControlFile(file, error)) << StrToUtf8(error);
    }
    // Takes the same two steps as a real call, parsing and then running, and returns the exit
    // code. The path goes through a local copy, and the command gets that copy as the parser
    // leaves it.
    int Run(const TStringList& arguments, const TString& controlFile) const {
        TString file = controlFile;
        TCommandLine commandLine;
        ParseCommandLine(arguments, file, commandLine);
        return RunConfig(commandLine, file);
    }

    fs::path Root;
};

// Each case holds control file lines with values the keys can hold; they must give the same
// settings whether CONFIG reads them in a file or is given them one by one with SET, since the two
// take different ways to the settings.
TEST_F(ConfigCommandTest, FileLinesAndSetFollowTheReadingRules) {
    // Check runs twice for each case, once on the settings read from a file and once on those
    // built with SET, so it may test only what both ways must produce.
    struct TCase {
        const char* Name;
        TStringList Lines;
        std::function<void(const TServerSettings&)> Check;
    };
    // The order of the lines within a case matters: of two ServerType lines the later one decides,
    // and an empty LogSystem after a True one has something it could wrongly clear.
    const TCase cases[] = {
        {"numbers at the ends of their ranges, older name",
         {u"DataServerPort=65535", u"BuiltInMaxRequestLines=1000", u"BuiltInThreadPool=0", u"AutoDisconnect=+5"},
         [](const TServerSettings& s) {
             // DataServerPort is the older name of DataServicePort, and 65535 is the highest value
             // the key takes.
             EXPECT_EQ(s.DataServicePort(), 65535);
             // 1000 is the lowest value allowed here, just as 0 is for the thread pool; one less
             // would be corrected to a default and fail the check.
             EXPECT_EQ(s.MaxRequestLines(), 1000);
             EXPECT_EQ(s.IndyThreadPool(), 0);
             // A leading plus sign belongs to a valid number.
             EXPECT_EQ(s.AutoDisconnect(), 5);
         }},
        {"records past 32 bits",
         {u"DataServiceMaxCreateRecords=5000000000"},
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxCreateRecords(), 5000000000); }},
        {"priority in lower case",
         {u"Priority=high"},
         [](const TServerSettings& s) { EXPECT_EQ(s.Priority(), u"High"); }},
        {"server type of the older name",
         {u"ServerType=HttpSys", u"ServerType=Indy"},
         [](const TServerSettings& s) { EXPECT_EQ(s.ServerType(), TServerType::stIndy); }},
        {"an empty value changes nothing",
         {u"LogSystem=True", u"LogSystem=", u"LogError=  ", u"Parallel="},
         [](const TServerSettings& s) {
             // LogSystem was True before its empty line and stays so. LogError, given only blanks,
             // counts as empty too and adds no kind to the set.
             EXPECT_EQ(s.Log(), THttpCommandKindSet{THttpCommandKind::ckSystem});
             // True is the value without any line for the key, so the empty line has not turned it
             // off.
             EXPECT_TRUE(s.Parallel());
         }},
        {"older keys fill the current ones",
         {u"DataServer=No", u"IndyTlsCertFile= /k/c.pem ", u"LogRequest=yes", u"WebServerPort=8080"},
         [](const TServerSettings& s) {
             EXPECT_FALSE(s.DataService());
             // The blanks around the value in the line are gone: " /k/c.pem " is kept as
             // "/k/c.pem".
             EXPECT_EQ(s.IndyTlsCertificateFile(), u"/k/c.pem");
             EXPECT_EQ(s.Log(), THttpCommandKindSet{THttpCommandKind::ckWeb});
             EXPECT_EQ(s.WebServicePort(), 8080);
         }},
    };
    // Each case goes through both ways in turn, with a separate settings object for each, so
    // neither can borrow a value from the other.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string file;
        for (const TString& line : c.Lines) file += StrToUtf8(line) + "\r\n";
        TServerSettings fromFile;
        Load(fromFile, Write(file));
        // An empty list shows that the values were taken as they stand; without this check, a
        // value corrected to a default that happens to match would pass.
        EXPECT_TRUE(fromFile.Corrections().empty());
        c.Check(fromFile);

        TServerSettings fromSet;
        // Starting from an empty file gives SET the same defaults that the file reading began
        // with.
        Load(fromSet, Write(""));
        TConfigEditor editor(fromSet);
        for (const TString& line : c.Lines) {
            // The first equal sign ends the key. For "DataServerPort=65535" it is at 14, giving
            // the key of 14 characters and the value from 15 on. For "LogSystem=" it is at 9, and
            // substr(10) on a text of length 10 is still valid and gives the empty value.
            const size_t equals = line.find(u'=');
            TString error;
            EXPECT_TRUE(editor.Set(line.substr(0, equals), line.substr(equals + 1), error)) << StrToUtf8(error);
        }
        c.Check(fromSet);
    }
}

// A value the key cannot hold: a file that has it gets the key's default, as the server reads it;
// SET refuses it with what the key takes and changes nothing, so a typing error never turns a
// working server into one that answers nobody.
TEST_F(ConfigCommandTest, AValueTheKeyCannotHoldIsCorrectedInAFileAndRefusedBySet) {
    // One line serves both halves of the test: written to a file it must end in the default that
    // Check expects, given to SET it must produce exactly Error.
    struct TCase {
        const char16_t* Line;
        std::function<void(const TServerSettings&)> Check;  // the file's settings
        const char16_t* Error;                              // of SET
    };
    // Both the upper limit and the default of DataServiceMaxThreadsPerQuery follow the machine, so
    // the expected values are computed here rather than written down.
    const int32_t processors = GetProcessorCount();
    // Must stay alive as long as the cases, since one of them keeps a pointer into this string.
    const TString threads = u"DataServiceMaxThreadsPerQuery=0 is out of range (1 to " + IntToStr(processors) + u").";
    // The messages name a key by its current name even if the line used an older one:
    // DataServerPort=70000 is reported as DataServicePort, IndyMaxConnections as
    // BuiltInMaxConnections. Values that are no number, no known word or outside the range each
    // have their own wording.
    const TCase cases[] = {
        {u"BuiltInMaxRequestLines=0", [](const TServerSettings& s) { EXPECT_EQ(s.MaxRequestLines(), 1000000); },
         u"BuiltInMaxRequestLines=0 is out of range (1000 to 100000000)."},
        {u"PasswordIterations=1", [](const TServerSettings& s) { EXPECT_EQ(s.PasswordIterations(), 210000); },
         u"PasswordIterations=1 is out of range (1000 to 10000000)."},
        {u"WebServicePort=0", [](const TServerSettings& s) { EXPECT_EQ(s.WebServicePort(), 80); },
         u"WebServicePort=0 is out of range (1 to 65535)."},
        {u"DataServerPort=70000", [](const TServerSettings& s) { EXPECT_EQ(s.DataServicePort(), 8700); },
         u"DataServicePort=70000 is out of range (1 to 65535)."},
        {u"WebServerPort=x", [](const TServerSettings& s) { EXPECT_EQ(s.WebServicePort(), 80); },
         u"WebServicePort=x is no number (1 to 65535)."},
        {u"DataServiceMaxThreadsPerQuery=0",
         [&](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxThreadsPerQuery(), processors); }, threads.c_str()},
        {u"BuiltInThreadPool=-5", [](const TServerSettings& s) { EXPECT_EQ(s.IndyThreadPool(), 100); },
         u"BuiltInThreadPool=-5 is out of range (0 to 10000)."},
        {u"IndyMaxConnections=2000000", [](const TServerSettings& s) { EXPECT_EQ(s.IndyMaxConnections(), 10000); },
         u"BuiltInMaxConnections=2000000 is out of range (0 to 1000000)."},
        {u"ScriptMaxSeconds=0", [](const TServerSettings& s) { EXPECT_EQ(s.ScriptMaxSeconds(), 3600); },
         u"ScriptMaxSeconds=0 is out of range (1 to 31536000)."},
        {u"DataServiceMaxAnswerBytes=100",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxAnswerBytes(), 268435456); },
         u"DataServiceMaxAnswerBytes=100 is out of range (65536 to 1099511627776)."},
        {u"Priority=Idle", [](const TServerSettings& s) { EXPECT_EQ(s.Priority(), u"Normal"); },
         u"Priority=Idle is no priority (High, Above Normal, Normal, Below Normal or Low)."},
        {u"ServerType=Apache", [](const TServerSettings& s) { EXPECT_EQ(s.ServerType(), TServerType::stIndy); },
         u"ServerType=Apache is no server type (BuiltIn or HttpSys)."},
        {u"LogError=maybe", [](const TServerSettings& s) { EXPECT_TRUE(s.Log().Empty()); },
         u"LogError=maybe is no Boolean word (True or False)."},
    };
    for (const TCase& c : cases) {
        const TString line = c.Line;
        SCOPED_TRACE(StrToUtf8(line));
        TServerSettings fromFile;
        Load(fromFile, Write(StrToUtf8(line) + "\r\n"));
        c.Check(fromFile);

        TServerSettings fromSet;
        // Starts from values that differ from the defaults, so that a refused SET which fell back
        // to a default would show. After BuiltInMaxRequestLines=0, for instance, the lines must
        // still say 2000 and not 1000000.
        Load(fromSet, Write("BuiltInMaxRequestLines=2000\r\nScriptMaxSeconds=60\r\nPriority=Low\r\n"));
        // The editor is a temporary, the edits live in the settings. A new editor on the same
        // object after the refusal therefore shows whatever the refused SET might have left there.
        const TStringList before = TConfigEditor(fromSet).Lines();
        TString error;
        const size_t equals = line.find(u'=');
        EXPECT_FALSE(TConfigEditor(fromSet).Set(line.substr(0, equals), line.substr(equals + 1), error));
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(TConfigEditor(fromSet).Lines(), before);
    }

    // The command refuses it with its exit code and leaves the file as it was.
    const TString control = Write("BuiltInMaxRequestLines=2000\r\n");
    EXPECT_EQ(Run({u"SET=BuiltInMaxRequestLines=0"}, control), 1);
    // Compares bytes, not settings: even a rewrite with equal values would fail, because a saved
    // file holds more than this one line.
    EXPECT_EQ(Read("Control.txt"), "BuiltInMaxRequestLines=2000\r\n");
}

// SET with an empty value empties a text key, whereas an empty value for a log kind or a Boolean
// changes nothing. To switch off a kind takes a word such as "off".
TEST_F(ConfigCommandTest, ALogKindOrTextCanBeSwitchedOffOrEmptied) {
    TServerSettings settings;
    Load(settings, Write("LogWeb=True\r\nLogDirectory=/var/log/molvex\r\nWebServiceDirectory=/srv/web\r\n"));
    TConfigEditor editor(settings);
    TString error;
    // LogRequest is the older name of LogWeb, so this clears the kind that the file switched on
    // under the other name.
    ASSERT_TRUE(editor.Set(u"LogRequest", u"off", error));
    ASSERT_TRUE(editor.Set(u"LogDirectory", u"", error));
    // The blanks around the path are trimmed before it is stored.
    ASSERT_TRUE(editor.Set(u"WebServiceDirectory", u" /srv/other ", error));
    EXPECT_TRUE(settings.Log().Empty());
    EXPECT_EQ(settings.LogDirectory(), u"");
    EXPECT_EQ(settings.WebServiceDirectory(), u"/srv/other");
}

TEST_F(ConfigCommandTest, AWrittenFileLoadsBackUnchangedAndIsShownWithoutItsSecrets) {
    // Kept in a variable because the test later looks for this exact text in the shown lines.
    const std::string scrambledKey = StrToUtf8(ScrambleString(u"key-secret"));
    // Mixes ordinary values with ones that change on loading: an older password key, a thread pool
    // above its limit of 10000 and a priority in lower case. The first save therefore cannot equal
    // this text.
    const TString file = Write(
        "Parallel=False\r\nDatabaseDirectory=/srv/b\r\nDatabaseDirectory=/srv/a\r\nPasswordIterations=1000\r\n"
        "SysPassword=" +
        StrToUtf8(ScrambleString(u"old-pw")) +
        "\r\nDataServicePort=9000\r\nWebService=True\r\nBuiltInIp=127.0.0.1\r\n"
        "BuiltInThreadPool=20000\r\nBuiltInTls=True\r\nBuiltInTlsKeyPassword=" +
        scrambledKey +
        "\r\nProxyIp=10.1.1.1\r\nCors=https://a.example\r\nAllowedClientIp=10.0.0.1-10.0.0.9\r\nLogDirectory=/l\r\n"
        "LogConnect=True\r\nPriority=below normal\r\nServiceName=Alpha\r\n");
    TServerSettings first;
    Load(first, file);
    // Load and save once to reach the written form, then once more: from there on, nothing may
    // change. The two saved files are compared with each other, not with the input.
    ASSERT_TRUE(first.SaveControlFile(Path("Once.txt")));
    TServerSettings second;
    Load(second, Path("Once.txt"));
    ASSERT_TRUE(second.SaveControlFile(Path("Twice.txt")));
    EXPECT_EQ(Read("Once.txt"), Read("Twice.txt"));

    // Every line of the file, in its order, with the hashes and the key password hidden.
    const std::string written = Read("Once.txt").substr(3);
    TStringList fileLines;
    StrSplitLines(Utf8ToStr(written), fileLines);
    TStringList expected;
    for (const TString& line : fileLines) {
        // Ends the key at the first equal sign, so a value that holds one itself does not disturb
        // it. A line without any is taken whole.
        const TString key = line.substr(0, line.find(u'='));
        // The file gave a password for one account only. Its hash is hidden as not shown, while
        // the other account still has its initial password and is shown with that remark, which
        // tells an administrator that it was left unchanged.
        if (key == u"SysPasswordHash" || key == u"BuiltInTlsKeyPassword")
            expected.push_back(key + u"=<not shown>");
        else if (key == u"SysTechPasswordHash")
            expected.push_back(key + u"=<initial password>");
        else
            expected.push_back(line);
    }
    const TStringList shown = TConfigEditor(second).Lines();
    EXPECT_EQ(shown, expected);
    // 20000 lies above the limit, so the default of 100 must appear both in the saved file and in
    // the shown lines.
    EXPECT_TRUE(HasLine(shown, u"BuiltInThreadPool=100"));
    const std::string all = StrToUtf8(StrJoin(shown, u"\n", false, false, false));
    // Also fails if the hash is empty, because an empty text is found at position 0. So this
    // proves too that the password in the file produced a hash.
    EXPECT_EQ(all.find(StrToUtf8(second.SysPasswordHash())), std::string::npos);
    // The key password must appear neither in plain text nor in its scrambled form.
    EXPECT_EQ(all.find("key-secret"), std::string::npos);
    EXPECT_EQ(all.find(scrambledKey), std::string::npos);
}

// The steps share one settings object and build on each other: an entry added early is what a
// later step finds, repeats or removes. A step that is moved or left out changes the outcome of
// those after it.
TEST_F(ConfigCommandTest, ListsTakeEntriesWithTheChecksOfTheirDialogs) {
    TServerSettings settings;
    Load(settings, Write("DatabaseDirectory=/srv/demo\r\nCors=https://a.example\r\n"));
    TConfigEditor editor(settings);
    struct TStep {
        TConfigEditKind Kind;
        const char16_t* Key;
        const char16_t* Value;
        const char16_t* Error;  // empty: succeeds
    };
    using K = TConfigEditKind;
    const TStep steps[] = {
        {K::ekAdd, u"AllowedClientIp", u"10.0.0.1-10.0.0.9", u""},
        {K::ekAdd, u"allowedclientip", u" 10.0.0.9 - 10.0.0.1 ", u""},
        {K::ekAdd, u"AllowedClientIp", u"fe80::1", u""},
        {K::ekAdd, u"AllowedClientIp", u"10.0.0.300", u"Client IP '10.0.0.300' is invalid."},
        {K::ekRemove, u"AllowedClientIp", u"fe80::1", u""},
        {K::ekRemove, u"AllowedClientIp", u"10.0.0.2", u"Client IP '10.0.0.2' not in list."},
        {K::ekAdd, u"DatabaseDirectory", u"/SRV/Demo", u"Database directory '/SRV/Demo' already in list."},
        {K::ekAdd, u"DatabaseDirectory", u"/srv/sales/", u""},
        {K::ekRemove, u"DatabaseDirectory", u"/SRV/DEMO", u""},
        {K::ekAdd, u"Cors", u"  ", u"CORS is empty."},
        {K::ekAdd, u"ProxyIp", u"", u"Proxy IP is empty."},
        {K::ekAdd, u"ProxyIp", u"10.2.2.2", u""},
        {K::ekRemove, u"Cors", u"https://A.example", u""},
        {K::ekRemove, u"Cors", u"https://b.example", u"CORS 'https://b.example' not in list."},
        {K::ekAdd, u"BuiltInIp", u"203.0.113.77", u"Server IP '203.0.113.77' is not an address of this computer."},
        {K::ekAdd, u"IndyIp", u"127.0.0.1", u""},
        {K::ekAdd, u"Parallel", u"True",
         u"'Parallel' is no list; ADD and REMOVE take DatabaseDirectory, ScriptProgram, BuiltInIp, ProxyIp, Cors "
         u"and AllowedClientIp."},
        {K::ekAdd, u"ScriptProgram", u"bin/report", u"Script program 'bin/report' is no absolute path."},
        {K::ekAdd, u"ScriptProgram", u"/usr/bin/report", u""},
        {K::ekAdd, u"ScriptProgram", u"/usr/bin/report", u"Script program '/usr/bin/report' already in list."},
        {K::ekRemove, u"ScriptProgram", u"/usr/bin/other", u"Script program '/usr/bin/other' not in list."},
        // SET of a list is no way to add to it, and a key is known by its whole name.
        {K::ekSet, u"Directory", u"relative/dir",
         u"'DatabaseDirectory' is a list: add an entry with ADD=DatabaseDirectory=<value>, remove one with "
         u"REMOVE=DatabaseDirectory=<value>."},
        {K::ekSet, u"IndyIp", u"127.0.0.1",
         u"'BuiltInIp' is a list: add an entry with ADD=BuiltInIp=<value>, remove one with REMOVE=BuiltInIp=<value>."},
        {K::ekSet, u"Cors", u"",
         u"'Cors' is a list: add an entry with ADD=Cors=<value>, remove one with REMOVE=Cors=<value>."},
        {K::ekSet, u"DatabaseDirectoryFoo", u"/x", u"Unknown setting 'DatabaseDirectoryFoo'."},
        {K::ekAdd, u"DatabaseDirectory2", u"/x", u"Unknown setting 'DatabaseDirectory2'."},
        {K::ekAdd, u"directory", u"relative/dir", u""},
        {K::ekSet, u"NoSuchKey", u"1", u"Unknown setting 'NoSuchKey'."},
        {K::ekSet, u"SysTechPasswordHash", u"abc",
         u"The password hashes are not set here; set the password with SETPASSWORD=SysTech."},
        {K::ekSet, u"SysPassword", u"abc",
         u"The password hashes are not set here; set the password with SETPASSWORD=Sys."},
        {K::ekSet, u"BuiltInTlsPassword", u"secret",
         u"The key password is read from standard input (SET=BuiltInTlsKeyPassword without a value), never taken "
         u"from the command line."},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(StrToUtf8(TString(step.Key) + u"=" + step.Value));
        TString error;
        // Compares success with whether the expected message is empty: its first character is the
        // terminating zero exactly then. The next check requires that a successful step leaves the
        // error text empty.
        EXPECT_EQ(editor.Apply({step.Kind, step.Key, step.Value}, error), *step.Error == 0);
        EXPECT_EQ(error, step.Error);
    }
    // The range remains as a single entry, and fe80::1 was added and removed again.
    EXPECT_EQ(ClientIpTexts(settings), TStringList{u"10.0.0.1 - 10.0.0.9"});
    // "/srv/sales/" has lost its trailing slash, "/srv/demo" went by way of "/SRV/DEMO", and the
    // relative directory is stored as an absolute one.
    EXPECT_EQ(settings.Directories(), (TStringList{u"/srv/sales", AbsoluteDirectory(u"relative/dir")}));
    // The check above uses the same function on both sides and would also hold if it returned its
    // input, so this one makes sure that the path really is absolute.
    EXPECT_TRUE(AbsoluteDirectory(u"relative/dir").starts_with(u"/"));
    EXPECT_TRUE(settings.Cors().empty());
    EXPECT_EQ(settings.ProxyIps(), TStringList{u"10.2.2.2"});
    EXPECT_EQ(settings.IndyIps(), TStringList{u"127.0.0.1"});
    EXPECT_EQ(settings.ScriptPrograms(), TStringList{u"/usr/bin/report"});
    // Together with the next check: the refused SETs of a password hash and of the key password
    // have stored nothing.
    EXPECT_TRUE(settings.HasInitialPassword(true));
    EXPECT_TRUE(settings.IndyTlsKeyPassword().empty());
}

// A client address file replaces the list rather than adding to it. When a line is invalid, the
// lines before it have already been taken, and those after it are not read.
TEST_F(ConfigCommandTest, AClientAddressFileStopsAtItsFirstInvalidLine) {
    TServerSettings settings;
    Load(settings, Write("AllowedClientIp=192.168.0.1\r\n"));
    TConfigEditor editor(settings);
    TString error;
    EXPECT_FALSE(editor.LoadClientIps(Write("10.0.0.1\n10.0.0.7-10.0.0.5\r\nbogus\n10.0.0.9\n", "ips.txt"), error));
    EXPECT_EQ(error, u"Error Line 3\nClient IP 'BOGUS' is invalid.");
    EXPECT_EQ(ClientIpTexts(settings), (TStringList{u"10.0.0.1", u"10.0.0.5 - 10.0.0.7"}));

    // A missing file leaves the list alone: the save below still writes the two entries.
    EXPECT_FALSE(editor.LoadClientIps(Path("missing.txt"), error));
    EXPECT_EQ(error, u"File '" + Path("missing.txt") + u"' not found.");

    // Saved and loaded back; a file in UTF-16 says so by its byte order mark.
    ASSERT_TRUE(editor.SaveClientIps(Path("saved.txt"), error)) << StrToUtf8(error);
    EXPECT_EQ(Read("saved.txt"), "10.0.0.1\n10.0.0.5 - 10.0.0.7\n");
    // The text holds NUL bytes, so its length is passed explicitly; without it the string would
    // end at the first one. The literal is split so that an escape does not swallow the character
    // after it: "\0" followed directly by "0" or "1" would be read as one octal escape, and "\xFE"
    // followed by "f" as one longer hexadecimal escape.
    const std::string utf16(
        "\xFF\xFE"
        "f\0e\0"
        "8\0"
        "0\0:\0:\0"
        "1\0\r\0\n\0",
        18);
    ASSERT_TRUE(editor.LoadClientIps(Write(utf16, "utf16.txt"), error)) << StrToUtf8(error);
    // The file replaced both earlier entries, and the address is held in upper case.
    EXPECT_EQ(ClientIpTexts(settings), TStringList{u"FE80::1"});
}

TEST_F(ConfigCommandTest, TheCommandWritesOnlyWhenEveryChangeSucceeded) {
    const TString control = Write("DataServicePort=9000\r\nCors=*\r\nBuiltInThreadPool=-5\r\n");
    const std::string before = Read("Control.txt");
    // The first edit is valid and the second is not. The bytes must stay the same, so the edits
    // are applied in memory and the file is written only after the last one succeeded.
    EXPECT_EQ(Run({u"ADD=ProxyIp=10.0.0.1", u"ADD=AllowedClientIp=nope"}, control), 1);
    EXPECT_EQ(Read("Control.txt"), before);

    // With SAVEAS the result goes to the other file and the control file is only read.
    EXPECT_EQ(Run({u"REMOVE=Cors=*", u"SAVEAS=" + Path("Other.txt")}, control), 0);
    EXPECT_EQ(Read("Control.txt"), before);
    // Corrected to its default as the file is read, not only where the engine clamps it.
    EXPECT_NE(Read("Other.txt").find("\r\nBuiltInThreadPool=100\r\n"), std::string::npos);
    // Loads the other file to show that it is a full control file: it keeps the port, which no
    // edit touched, and lacks the removed Cors entry.
    TServerSettings other;
    Load(other, Path("Other.txt"));
    EXPECT_EQ(other.DataServicePort(), 9000);
    EXPECT_TRUE(other.Cors().empty());

    // The key password comes from standard input, and reaches the file only scrambled.
    std::istringstream input("pem-pass\n");
    // Lets the command read its standard input from the text above. The old buffer must be put
    // back before input goes out of scope, or std::cin would keep a pointer to a destroyed buffer.
    std::streambuf* const saved = std::cin.rdbuf(input.rdbuf());
    // The exit code is stored and checked only after std::cin is restored. SET without a value
    // asks for the key password on standard input, and "DataServicePort = 9100" shows that blanks
    // around the equal sign are dropped.
    const int exitCode = Run({u"CONFIG", u"SET=BuiltInTlsKeyPassword", u"CLIENTIPS=" + Write("10.0.0.4\n", "c.txt"),
                              u"SET=DataServicePort = 9100"},
                             control);
    std::cin.rdbuf(saved);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Read("Control.txt").find("pem-pass"), std::string::npos);
    TServerSettings changed;
    Load(changed, control);
    // Loading unscrambles the password, and the line end typed after it is not part of it.
    EXPECT_EQ(changed.IndyTlsKeyPassword(), u"pem-pass");
    EXPECT_EQ(changed.DataServicePort(), 9100);
    EXPECT_EQ(ClientIpTexts(changed), TStringList{u"10.0.0.4"});

    // A change needs an existing control file: a missing one is not created, and an empty path is
    // refused as well.
    EXPECT_EQ(Run({u"SET=Cors=x"}, Path("missing.txt")), 1);
    EXPECT_FALSE(fs::exists(Root / "missing.txt"));
    EXPECT_EQ(Run({u"ADD=Cors=x"}, u""), 1);
}

// An editor may save the file in UTF-16: CONFIG reads it as the server does, and a change keeps
// every line of it. Bytes that are no text are refused, and the file is left as it was.
TEST_F(ConfigCommandTest, AChangeKeepsWhatAFileInUtf16HoldsAndAFileThatIsNoTextIsNotWritten) {
    // The directory with a letter outside ASCII is what makes the encoding matter, and the hash is
    // a value that must be carried over as it stands.
    const std::string text =
        "DatabaseDirectory=/srv/Grün\r\nDatabaseDirectory=/srv/b\r\nSysPasswordHash=kept-hash\r\n"
        "PasswordIterations=1000\r\n";
    const TString utf16 = Utf8ToStr(text);
    std::string littleEndian = "\xFF\xFE", bigEndianWithoutMark;
    // Splits each UTF-16 unit into its two bytes. The letter ü is 0x00FC, so it becomes FC 00 in
    // the little-endian text and 00 FC in the big-endian one. The second text gets no byte order
    // mark, so a reader has to recognise it by its content.
    for (char16_t c : utf16) {
        littleEndian += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        bigEndianWithoutMark += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    for (const std::string& bytes : {littleEndian, bigEndianWithoutMark}) {
        const TString control = Write(bytes);
        ASSERT_EQ(Run({u"SET=DataServicePort=9100"}, control), 0);
        TServerSettings written;
        Load(written, control);
        // Both directories are there, in the order of the file, next to the newly set port.
        EXPECT_EQ(written.Directories(), (TStringList{u"/srv/Grün", u"/srv/b"}));
        EXPECT_EQ(written.SysPasswordHash(), u"kept-hash");
        EXPECT_EQ(written.PasswordIterations(), 1000);
        EXPECT_EQ(written.DataServicePort(), 9100);
    }

    // Two ways to be no text: a byte FC followed by "n" is not valid UTF-8, and one extra byte
    // after UTF-16 leaves half a unit at the end.
    for (const std::string& bytes : {std::string("DatabaseDirectory=/srv/Gr\xFCn\r\n"), littleEndian + "x"}) {
        const TString control = Write(bytes);
        EXPECT_EQ(Run({u"SET=DataServicePort=9100"}, control), 1);
        // SAVEAS is refused too, so a misread file does not get into a copy either.
        EXPECT_EQ(Run({u"SAVEAS=" + Path("Copy.txt")}, control), 1);
        EXPECT_EQ(Read("Control.txt"), bytes);
        EXPECT_FALSE(fs::exists(Root / "Copy.txt"));
    }
}

TEST_F(ConfigCommandTest, QuotesInsideAValueAreKept) {
    const TString control = Write("");
    // In the first argument the quotes stand inside the value and stay. In the second, one pair
    // wraps the whole argument and another the value; both pairs go, leaving X Client.
    ASSERT_EQ(Run({u"SET=CsrfServerHeader=X-\"Quoted\"", u"\"SET=CsrfClientHeader=\"X Client\"\""}, control), 0);
    TServerSettings written;
    Load(written, control);
    EXPECT_EQ(written.CsrfServerHeader(), u"X-\"Quoted\"");
    EXPECT_EQ(written.CsrfClientHeader(), u"X Client");
}

// Tests the parser alone, so it needs no directory and no control file.
TEST(ConfigCommandLine, EditsKeepTheirOrderAndTheValuesTheirEqualSigns) {
    TString controlFile;
    TCommandLine commandLine;
    // After the option name, the next equal sign ends the key; the one in "?x=1" stays in the
    // value. A leading dash is accepted, REMOVE without a value gives an edit with an empty one,
    // and a single quote character wraps nothing and is kept. Other options stand between the
    // edits to show that they do not disturb their order.
    ParseCommandLine({u"SET= Cors = https://a.example/?x=1 ", u"-ADD=ProxyIp=10.0.0.1", u"REMOVE=Cors", u"SAVE=maybe",
                      u"UNLOADDATABASE=Demo", u"UPDATE", u"SET=CsrfServerHeader=X-\"Quoted\"",
                      u"\"SET=CsrfClientHeader= \"a b\" \"", u"SET=\"LogDirectory=/l\"", u"SET=Priority=\""},
                     controlFile, commandLine);
    // The word CONFIG is not among the arguments; the edits alone select the command.
    EXPECT_TRUE(commandLine.Config);
    // Only quotes that wrap a whole value go: the argument's, the option's, the key's.
    EXPECT_EQ(commandLine.ConfigEdits,
              (std::vector<TConfigEdit>{{TConfigEditKind::ekSet, u"Cors", u"https://a.example/?x=1"},
                                        {TConfigEditKind::ekAdd, u"ProxyIp", u"10.0.0.1"},
                                        {TConfigEditKind::ekRemove, u"Cors", u""},
                                        {TConfigEditKind::ekSet, u"CsrfServerHeader", u"X-\"Quoted\""},
                                        {TConfigEditKind::ekSet, u"CsrfClientHeader", u"a b"},
                                        {TConfigEditKind::ekSet, u"LogDirectory", u"/l"},
                                        {TConfigEditKind::ekSet, u"Priority", u"\""}}));
    EXPECT_EQ(commandLine.DatabaseTask, TDatabaseTask::dtUnload);
    EXPECT_EQ(commandLine.DatabaseTaskValue, u"Demo");
    // "maybe" is no Boolean word, so SAVE counts as not given.
    EXPECT_FALSE(commandLine.UnloadSaveGiven);
    EXPECT_TRUE(commandLine.UpdateDirectories);
    EXPECT_TRUE(commandLine.RunsTask());
}

}  // namespace
}  // namespace molvex
