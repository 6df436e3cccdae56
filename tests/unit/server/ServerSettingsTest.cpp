/*
 * Checks the server's settings: their values at creation, how a control file changes them, what
 * the setters accept, and what is written back. Most tests write a small file into a directory of
 * their own, load it into a settings object and compare the getters. Loading first resets the
 * object to defaults that differ in places from those at creation, then applies the lines,
 * replaces numbers out of range and notes them as corrections. Files that cannot be decoded or
 * hold no known key are refused, which protects them from being overwritten with defaults. The
 * round trip tests fill the settings, save, read back and compare.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/UtilProcess.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "security/UtilPassword.h"
#include "server/ServerSettings.h"
#include "server/UtilServer.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// Gives the client ranges as texts in list order, since the expected values in the tests are
// written as lists of texts.
TStringList RangeTexts(const TIpRangeList& ranges) {
    TStringList texts;
    for (size_t i = 0; i < ranges.Count(); ++i) texts.push_back(ranges.Strings(i));
    return texts;
}

class ServerSettingsTest : public ::testing::Test {
protected:
    // Each test gets a directory of its own, so a Control.txt left by one cannot be read by
    // another.
    void SetUp() override { FRoot = test::MakeTempDir("ServerSettingsTest"); }
    void TearDown() override { fs::remove_all(FRoot); }

    TString PathOf(const std::string& name) const { return Utf8ToStr((FRoot / name).string()); }

    // Writes the bytes as they are (no byte order mark unless given).
    TString WriteFile(const std::string& bytes, const std::string& name = "Control.txt") const {
        // Binary mode keeps line ends, marks and NUL bytes exactly as given. Opening truncates, so
        // a second call with the same name replaces the file; the loops over many cases rely on
        // that.
        std::ofstream out(FRoot / name, std::ios::binary);
        out << bytes;
        return PathOf(name);
    }

    std::string ReadFile(const TString& path) const {
        // Read in binary too, so that tests can check carriage returns and the byte order mark.
        std::ifstream in(StrToUtf8(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path FRoot;
};

TEST_F(ServerSettingsTest, NoControlFileKeepsTheValuesAtCreation) {
    TServerSettings settings(PathOf("Missing.txt"));
    // Filled beforehand to show that the load clears it.
    TString error = u"stale";
    // A missing file makes the load answer false but with an empty error, which tells this case
    // apart from a file that exists and cannot be read.
    EXPECT_FALSE(settings.LoadControlFile(PathOf("Missing.txt"), error));
    EXPECT_EQ(error, u"");
    EXPECT_EQ(settings.ControlFile(), u"");

    // The values from here on are those of a new object. They hold although a load was tried,
    // because a missing file does not reset anything to the defaults of a loaded file: Cors still
    // has its "*" and the connection limit is still 10000.
    EXPECT_TRUE(settings.Parallel());
    EXPECT_TRUE(settings.Directories().empty());
    EXPECT_EQ(settings.SysPasswordHash(), Sha512BuiltInPasswordHash(false, kInitialBuiltInPassword));
    EXPECT_EQ(settings.SysTechPasswordHash(), Sha512BuiltInPasswordHash(true, kInitialBuiltInPassword));
    EXPECT_TRUE(settings.HasInitialPassword(false));
    EXPECT_TRUE(settings.HasInitialPassword(true));
    EXPECT_TRUE(settings.DataService());
    EXPECT_EQ(settings.DataServicePort(), 8700);
    // This default depends on the machine, so it is compared with the processor count and not with
    // a fixed number.
    EXPECT_EQ(settings.DataServiceMaxThreadsPerQuery(), GetProcessorCount());
    EXPECT_EQ(settings.DataServiceMaxCreateRecords(), 10000000);
    EXPECT_EQ(settings.DataServiceMaxAnswerBytes(), 268435456);
    EXPECT_EQ(settings.DataServiceMaxAnonymousBody(), 1048576);
    EXPECT_EQ(settings.DataServiceMaxNameLength(), 1000);
    EXPECT_EQ(settings.DataServiceMaxInternalCommands(), 100000);
    EXPECT_EQ(settings.DataServiceMaxLineLength(), 1048576);
    EXPECT_EQ(settings.PasswordThreads(), 2);
    EXPECT_FALSE(settings.WebService());
    EXPECT_EQ(settings.WebServicePort(), 80);
    EXPECT_EQ(settings.WebServiceDirectory(), u"");
    EXPECT_EQ(settings.ServerType(), TServerType::stIndy);
    EXPECT_EQ(settings.AutoDisconnect(), 240);
    EXPECT_TRUE(settings.IndyIps().empty());
    EXPECT_EQ(settings.IndyMaxConnections(), 10000);
    EXPECT_EQ(settings.IndyThreadPool(), 100);
    EXPECT_EQ(settings.MaxRequestMegabytes(), 256);
    EXPECT_FALSE(settings.IndyTls());
    EXPECT_EQ(settings.IndyTlsKeyPassword(), u"");
    EXPECT_FALSE(settings.HttpSysTls());
    EXPECT_FALSE(settings.Tls());
    EXPECT_TRUE(settings.Proxy());
    EXPECT_TRUE(settings.ProxyIps().empty());
    EXPECT_EQ(settings.Cors(), TStringList{u"*"});
    EXPECT_EQ(settings.CsrfServerHeader(), u"CSRF-Token");
    EXPECT_EQ(settings.CsrfClientHeader(), u"X-CSRF-Token");
    EXPECT_FALSE(settings.DynamicUserAgent());
    EXPECT_FALSE(settings.DynamicClientIp());
    EXPECT_EQ(settings.ClientIps().Count(), 0u);
    EXPECT_EQ(settings.LogDirectory(), u"");
    EXPECT_TRUE(settings.Log().Empty());
    EXPECT_EQ(settings.Priority(), u"Normal");
    EXPECT_EQ(settings.ServiceName(), u"MolvexServer");
    EXPECT_EQ(settings.Started(), 0);

    // The entries have the form name=address. Both loopback addresses are expected, so the test
    // needs a machine with IPv6 loopback.
    const TStringList& systemIps = settings.SystemIps();
    EXPECT_NE(std::find(systemIps.begin(), systemIps.end(), u"Ip4=127.0.0.1"), systemIps.end());
    EXPECT_NE(std::find(systemIps.begin(), systemIps.end(), u"Ip6=::1"), systemIps.end());
    EXPECT_TRUE(std::is_sorted(systemIps.begin(), systemIps.end(),
                               [](const TString& a, const TString& b) { return StrCompareKey(a, b) < 0; }));
}

TEST_F(ServerSettingsTest, AFileWithoutLinesGivesTheLoadedDefaults) {
    TServerSettings settings;
    // Two settings are moved away from their defaults first; that they are gone afterwards proves
    // that the load resets the object before it applies lines.
    settings.SetWebService(true);
    settings.AddDirectory(u"/data/old");
    const TString file = WriteFile("\r\n  \r\n");
    TString error;
    ASSERT_TRUE(settings.LoadControlFile(file, error)) << StrToUtf8(error);
    EXPECT_EQ(settings.ControlFile(), file);
    // A file without these lines turns CORS off and has a tenth of the connection limit.
    EXPECT_TRUE(settings.Cors().empty());
    EXPECT_EQ(settings.IndyMaxConnections(), 1000);
    EXPECT_FALSE(settings.WebService());
    EXPECT_TRUE(settings.Directories().empty());
    EXPECT_EQ(settings.DataServicePort(), 8700);
    EXPECT_FALSE(settings.SystemIps().empty());
}

// One row of the table below: a title for the failure message, the file's text, and the
// expectations on the loaded settings.
struct TLoadCase {
    const char* Name;
    std::string Lines;
    std::function<void(const TServerSettings&)> Check;
};

TEST_F(ServerSettingsTest, ReadingAppliesTheRulesOfEachKey) {
    // Captured by reference in the rows about threads, whose limit is the processor count of the
    // machine.
    const int32_t processors = GetProcessorCount();
    // Each row's text is a whole control file. A refused connection limit gives 10000 here, while
    // a file without that line gives 1000, so a bad value and a missing one are two different
    // cases. Older spellings of a key lead to the same setting as the present one.
    const TLoadCase cases[] = {
        {"connection limit not a number", "BuiltInMaxConnections=many",
         [](const TServerSettings& s) { EXPECT_EQ(s.IndyMaxConnections(), 10000); }},
        {"negative connection limit gets the default", "BuiltInMaxConnections=-5",
         [](const TServerSettings& s) { EXPECT_EQ(s.IndyMaxConnections(), 10000); }},
        {"no connection limit", "BuiltInMaxConnections=0",
         [](const TServerSettings& s) { EXPECT_EQ(s.IndyMaxConnections(), 0); }},
        {"thread pool above its range, older name", "IndyThreadPool=20000",
         [](const TServerSettings& s) { EXPECT_EQ(s.IndyThreadPool(), 100); }},
        {"request size limit", "BuiltInMaxRequestMegabytes=8",
         [](const TServerSettings& s) { EXPECT_EQ(s.MaxRequestMegabytes(), 8); }},
        {"no request size limit gets the default", "BuiltInMaxRequestMegabytes=0",
         [](const TServerSettings& s) { EXPECT_EQ(s.MaxRequestMegabytes(), 256); }},
        {"bounds of unread answers", "BuiltInMaxUnreadMegabytes=300\nBuiltInMaxUnreadMegabytesPerIp=1048576",
         [](const TServerSettings& s) {
             // 1048576 is still accepted; the next row goes one higher, to 1048577, and gets the
             // default.
             EXPECT_EQ(s.MaxUnreadMegabytes(), 300);
             EXPECT_EQ(s.MaxUnreadMegabytesPerIp(), 1048576);
         }},
        {"no bound of unread answers gets the default",
         "BuiltInMaxUnreadMegabytes=0\nBuiltInMaxUnreadMegabytesPerIp=1048577",
         [](const TServerSettings& s) {
             // Zero does not mean "no bound" here. It is refused like a value that is too large,
             // and each key falls back to its own default.
             EXPECT_EQ(s.MaxUnreadMegabytes(), 1024);
             EXPECT_EQ(s.MaxUnreadMegabytesPerIp(), 64);
         }},
        {"data port out of range", "DataServicePort=70000",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServicePort(), 8700); }},
        {"data port, older name", "DataServerPort=9100",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServicePort(), 9100); }},
        {"web port negative", "WebServerPort=-1", [](const TServerSettings& s) { EXPECT_EQ(s.WebServicePort(), 80); }},
        {"idle time too short", "AutoDisconnect=4",
         [](const TServerSettings& s) { EXPECT_EQ(s.AutoDisconnect(), 240); }},
        {"idle time at its upper end", "AutoDisconnect=10080",
         [](const TServerSettings& s) { EXPECT_EQ(s.AutoDisconnect(), 10080); }},
        {"no threads per query", "DataServiceMaxThreadsPerQuery=0",
         [&](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxThreadsPerQuery(), processors); }},
        {"more threads than processors, oldest name", "DataServerMaxThreads=" + std::to_string(processors + 1),
         [&](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxThreadsPerQuery(), processors); }},
        {"one thread per query", "DataServiceMaxThreads=1",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxThreadsPerQuery(), 1); }},
        {"records a creation may visit, past 32 bits", "DataServiceMaxCreateRecords= 5000000000",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxCreateRecords(), 5000000000); }},
        {"no records a creation may visit", "DataServiceMaxCreateRecords=0",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxCreateRecords(), 10000000); }},
        {"records a creation may visit, not a number", "DataServiceMaxCreateRecords=many",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxCreateRecords(), 10000000); }},
        {"answer bound past 32 bits", "DataServiceMaxAnswerBytes=5000000000",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxAnswerBytes(), 5000000000); }},
        {"no answer bound", "DataServiceMaxAnswerBytes=0",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxAnswerBytes(), 268435456); }},
        {"anonymous body negative", "DataServiceMaxAnonymousBody=-5",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxAnonymousBody(), 1048576); }},
        {"name length below its range", "DataServiceMaxNameLength=0",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxNameLength(), 1000); }},
        {"password threads above their range", "PasswordThreads=1000",
         [](const TServerSettings& s) { EXPECT_EQ(s.PasswordThreads(), 2); }},
        {"ports with a sign and at their ends", "DataServicePort=+1\nWebServicePort=65535",
         [](const TServerSettings& s) {
             // A leading plus sign is part of a valid number, and both ends of the port range, 1
             // and 65535, are accepted.
             EXPECT_EQ(s.DataServicePort(), 1);
             EXPECT_EQ(s.WebServicePort(), 65535);
         }},
        {"a hexadecimal number is no decimal one", "AutoDisconnect=$10",
         [](const TServerSettings& s) { EXPECT_EQ(s.AutoDisconnect(), 240); }},
        {"internal commands past 32 bits", "DataServiceMaxInternalCommands=5000000000",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxInternalCommands(), 5000000000); }},
        {"no internal commands", "DataServiceMaxInternalCommands=0",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxInternalCommands(), 100000); }},
        {"line length negative", "DataServiceMaxLineLength=-1",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxLineLength(), 1048576); }},
        {"line length past a gigabyte", "DataServiceMaxLineLength=2000000000",
         [](const TServerSettings& s) { EXPECT_EQ(s.DataServiceMaxLineLength(), 1048576); }},
        {"http.sys spelled loosely", "ServerType =  http.SYS ",
         [](const TServerSettings& s) { EXPECT_EQ(s.ServerType(), TServerType::stHttpSys); }},
        {"unknown server type", "ServerType=Apache",
         [](const TServerSettings& s) { EXPECT_EQ(s.ServerType(), TServerType::stIndy); }},
        {"priority in lower case", "Priority=high", [](const TServerSettings& s) { EXPECT_EQ(s.Priority(), u"High"); }},
        {"priority realtime", "Priority=Realtime",
         [](const TServerSettings& s) { EXPECT_EQ(s.Priority(), u"Normal"); }},
        {"empty value keeps the reset value", "CsrfServerHeader=\nLogDirectory=   ",
         [](const TServerSettings& s) {
             // Nothing but blanks after the equals sign counts as no value, so the default stays
             // instead of being replaced by an empty text.
             EXPECT_EQ(s.CsrfServerHeader(), u"CSRF-Token");
             EXPECT_EQ(s.LogDirectory(), u"");
         }},
        {"comments", "   # LogWeb=True\n\t// Cors=https://a.example\n-- Proxy=False\nno equals sign\nParallel=True",
         [](const TServerSettings& s) {
             // The marks #, // and -- make a comment, also behind blanks or a tab, and a line
             // without an equals sign is passed over. The last line, Parallel=True, is needed: a
             // file of comments alone holds no key and would be refused.
             EXPECT_TRUE(s.Log().Empty());
             EXPECT_TRUE(s.Cors().empty());
             EXPECT_TRUE(s.Proxy());
         }},
        {"a false log line after a true one", "LogWeb=True\nLogWeb=False\nLogError=no",
         [](const TServerSettings& s) { EXPECT_EQ(s.Log(), THttpCommandKindSet{THttpCommandKind::ckWeb}); }},
        {"every log kind, older web name",
         "LogSystem=1\nLogConnect=Y\nLogRead=on\nLogWrite=T\nLogError=yes\nLogRequest=TRUE",
         [](const TServerSettings& s) {
             // Many spellings of true are accepted. A line with a false value takes nothing away:
             // in the row above, LogWeb=False after LogWeb=True leaves the kind switched on.
             // LogRequest is the older name for the web kind.
             EXPECT_EQ(s.Log(), (THttpCommandKindSet{THttpCommandKind::ckSystem, THttpCommandKind::ckConnect,
                                                     THttpCommandKind::ckRead, THttpCommandKind::ckWrite,
                                                     THttpCommandKind::ckError, THttpCommandKind::ckWeb}));
         }},
        {"server header alone", "CsrfServerHeader=X-Server-Token",
         [](const TServerSettings& s) {
             // The name answered by CsrfHeaderName follows the client header. Setting the server
             // header alone therefore leaves it at X-CSRF-Token.
             EXPECT_EQ(s.CsrfServerHeader(), u"X-Server-Token");
             EXPECT_EQ(s.CsrfClientHeader(), u"X-CSRF-Token");
             EXPECT_EQ(s.CsrfHeaderName(), u"X-CSRF-Token");
         }},
        {"client header alone", "csrfclientheader=X-Client-Token",
         [](const TServerSettings& s) {
             // Key names are matched without regard to case, here with the whole name in lower
             // case.
             EXPECT_EQ(s.CsrfServerHeader(), u"CSRF-Token");
             EXPECT_EQ(s.CsrfClientHeader(), u"X-Client-Token");
             EXPECT_EQ(s.CsrfHeaderName(), u"X-Client-Token");
         }},
        {"directories in reading order, each once",
         "Directory=/srv/b\nDatabaseDirectory7=/srv/a\nDATABASEDIRECTORY=/SRV/B\nDirectoryX=/srv/c",
         [](const TServerSettings& s) {
             // Characters behind the key name are allowed, as in DatabaseDirectory7 and
             // DirectoryX. /SRV/B is dropped because it equals /srv/b apart from case, and the
             // rest keeps the order of the file.
             EXPECT_EQ(s.Directories(), (TStringList{u"/srv/b", u"/srv/a", u"/srv/c"}));
         }},
        {"built-in addresses must be the machine's",
         "BuiltInIp=::1\nIndyIp=203.0.113.77\nBuiltInIp=127.0.0.1\nIndyIp= 127.0.0.1",
         [](const TServerSettings& s) {
             EXPECT_EQ(s.IndyIps(), (TStringList{u"::1", u"127.0.0.1"}));
         }},
        {"client ranges normalised and sorted, invalid ones dropped",
         "AllowedClientIp=10.0.0.9 - 10.0.0.1\nAllowedClientIp=bogus\nAllowedClientIp=fe80::1\n"
         "AllowedClientIp=10.0.0.1-10.0.0.9\nAllowedClientIp=10.0.0.1-::1",
         [](const TServerSettings& s) {
             EXPECT_EQ(RangeTexts(s.ClientIps()), (TStringList{u"10.0.0.1 - 10.0.0.9", u"FE80::1"}));
         }},
        {"origins sorted ignoring case, each once",
         "Cors=https://b.example\nCors=https://A.example\nCors=https://a.example",
         [](const TServerSettings& s) {
             // Of two spellings that differ in case only, the one read first stays, so the capital
             // A is kept.
             EXPECT_EQ(s.Cors(), (TStringList{u"https://A.example", u"https://b.example"}));
         }},
        {"proxies", "Proxy=off\nProxyIp=10.1.1.2\nProxyIp=10.1.1.1",
         [](const TServerSettings& s) {
             // The proxy addresses are sorted, unlike the built-in server's own addresses, which
             // stay in reading order.
             EXPECT_FALSE(s.Proxy());
             EXPECT_EQ(s.ProxyIps(), (TStringList{u"10.1.1.1", u"10.1.1.2"}));
         }},
        {"names ignore case, values are trimmed", "  pArAlLeL  =  no  \nWEBSERVICEDIRECTORY= /srv/web/a=b ",
         [](const TServerSettings& s) {
             // The line is split at its first equals sign, so the value may contain more of them.
             EXPECT_FALSE(s.Parallel());
             EXPECT_EQ(s.WebServiceDirectory(), u"/srv/web/a=b");
         }},
        {"older TLS names",
         "IndyTls=True\nBuiltInTlsCertFile=/k/c.pem\nBuiltInTlsPrivateKey=/k/k.pem\n"
         "IndyTlsRootCertFile=/k/r.pem\nBuiltInTlsDhParameters=/k/dh.pem",
         [](const TServerSettings& s) {
             // The reader still knows these names, so that a file written with them keeps its TLS
             // setup.
             EXPECT_TRUE(s.IndyTls());
             EXPECT_TRUE(s.Tls());
             EXPECT_EQ(s.IndyTlsCertificateFile(), u"/k/c.pem");
             EXPECT_EQ(s.IndyTlsKeyFile(), u"/k/k.pem");
             EXPECT_EQ(s.IndyTlsRootCertificateFile(), u"/k/r.pem");
             EXPECT_EQ(s.IndyTlsDhParametersFile(), u"/k/dh.pem");
         }},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new object for each row, so that values from the row before cannot satisfy the checks.
        TServerSettings settings;
        TString error;
        ASSERT_TRUE(settings.LoadControlFile(WriteFile(c.Lines), error)) << StrToUtf8(error);
        c.Check(settings);
    }
}

// A bound at its least value, or a port the system picks, would give a server that starts and
// serves nobody: every number outside its key's range gets the default, and the load says which.
TEST_F(ServerSettingsTest, ANumberOutsideItsRangeGetsTheDefaultAndIsReported) {
    TServerSettings settings;
    TString error;
    // The last line is within its range and must not appear among the corrections. The answer
    // bound has twenty digits, more than 64 bits can hold, and is still reported as out of range
    // rather than as no number.
    ASSERT_TRUE(settings.LoadControlFile(WriteFile("BuiltInMaxRequestLines=0\nPasswordIterations=1\n"
                                                   "WebServicePort=0\nDataServerPort=70000\n"
                                                   "DataServiceMaxAnswerBytes=99999999999999999999\n"
                                                   "AutoDisconnect=soon\nBuiltInRequestSeconds=3600\n"),
                                         error))
        << StrToUtf8(error);
    EXPECT_EQ(settings.MaxRequestLines(), 1000000);
    EXPECT_EQ(settings.PasswordIterations(), 210000);
    EXPECT_EQ(settings.WebServicePort(), 80);
    EXPECT_EQ(settings.DataServicePort(), 8700);
    EXPECT_EQ(settings.DataServiceMaxAnswerBytes(), 268435456);
    EXPECT_EQ(settings.AutoDisconnect(), 240);
    EXPECT_EQ(settings.RequestSeconds(), 3600);
    // Corrected numbers do not make the load fail: it answers true, leaves LoadError empty and
    // lists what it replaced.
    EXPECT_EQ(settings.LoadError(), u"");
    // The entries follow the order of the lines. A key read under its older name, DataServerPort,
    // is reported under its present one, DataServicePort.
    EXPECT_EQ(settings.Corrections(),
              (TStringList{
                  u"BuiltInMaxRequestLines=0 is out of range (1000 to 100000000). The default 1000000 is used.",
                  u"PasswordIterations=1 is out of range (1000 to 10000000). The default 210000 is used.",
                  u"WebServicePort=0 is out of range (1 to 65535). The default 80 is used.",
                  u"DataServicePort=70000 is out of range (1 to 65535). The default 8700 is used.",
                  u"DataServiceMaxAnswerBytes=99999999999999999999 is out of range (65536 to 1099511627776). The "
                  u"default 268435456 is used.",
                  u"AutoDisconnect=soon is no number (5 to 10080). The default 240 is used.",
              }));
    // Each load reports its own.
    ASSERT_TRUE(settings.LoadControlFile(WriteFile("BuiltInMaxRequestLines=1000\n")));
    // 1000 is the lower end of the range and is accepted as it is.
    EXPECT_EQ(settings.MaxRequestLines(), 1000);
    EXPECT_TRUE(settings.Corrections().empty());
}

// A control file saved by an editor in UTF-16 keeps its databases and its password hashes: read as
// UTF-8 it would be empty, and the next write would replace it by the defaults.
TEST_F(ServerSettingsTest, AControlFileInUtf16IsReadWithOrWithoutItsByteOrderMark) {
    // The letter ü lies outside ASCII, so a wrong coding or byte order shows in the directory and
    // not only in a failed load.
    const TString text =
        u"# Databases\r\nDatabaseDirectory=/srv/Grün\r\nSysPasswordHash=abc\r\nDataServicePort=9100\r\n";
    // Builds the UTF-16 bytes by hand, independent of the machine's byte order. The letter ü,
    // U+00FC, becomes FC 00 in little endian and 00 FC in big endian.
    const auto utf16 = [&](bool bigEndian, bool bom) {
        std::string bytes = bom ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char16_t c : text) {
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::pair<const char*, std::string> files[] = {
        {"UTF-16 LE with its mark", utf16(false, true)},           {"UTF-16 BE with its mark", utf16(true, true)},
        {"UTF-16 LE without a mark", utf16(false, false)},         {"UTF-16 BE without a mark", utf16(true, false)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + StrToUtf8(text)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        TServerSettings settings;
        TString error;
        ASSERT_TRUE(settings.LoadControlFile(WriteFile(bytes), error)) << StrToUtf8(error);
        // The directory and the hash are what a misread file would lose, so they are compared
        // beside the port.
        EXPECT_EQ(settings.Directories(), TStringList{u"/srv/Grün"});
        EXPECT_EQ(settings.SysPasswordHash(), u"abc");
        EXPECT_EQ(settings.DataServicePort(), 9100);
    }
}

TEST_F(ServerSettingsTest, BytesThatAreNoTextMakeTheFileUnreadable) {
    // Texts with NUL bytes are given with their length, since a plain literal would end at the
    // first NUL. With 7 bytes, two for the mark, 5 remain, which is no whole number of UTF-16
    // units. The marks stand in a literal of their own because the D behind them would otherwise
    // be read as a further hexadecimal digit.
    const std::pair<const char*, std::string> files[] = {
        {"invalid UTF-8", "DatabaseDirectory=/srv/\xC3\x28\r\n"},
        {"an overlong form", "DatabaseDirectory=/srv/\xC0\xAF\r\n"},
        {"a sequence cut short", "DatabaseDirectory=/srv/\xE2\x82"},
        {"a windows-1252 letter", "DatabaseDirectory=/srv/Gr\xFCn\r\n"},
        {"UTF-16 of an odd length", std::string("\xFF\xFE"
                                                "D\0=\0x",
                                                7)},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFE"
                                                     "D\0=\0\x00\xD8x\0",
                                                     10)},
        {"a NUL inside UTF-8", std::string("Parallel=True\r\nCors=a\0b\r\n", 25)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const TString file = WriteFile(bytes);
        TServerSettings settings;
        // A directory from before the load, to show below that even a refused file leaves the
        // object reset.
        settings.AddDirectory(u"/srv/kept");
        TString error;
        EXPECT_FALSE(settings.LoadControlFile(file, error));
        EXPECT_EQ(error, u"Cannot read file \"" + file + u"\". It is no text in UTF-8 or UTF-16.");
        // The reason is kept in the object as well, since the constructor that loads a file has no
        // parameter to return it; the last check of the loop reads it that way.
        EXPECT_EQ(settings.LoadError(), error);
        EXPECT_EQ(settings.ControlFile(), u"");
        // What was read is not the file's: nothing of it reaches the settings.
        EXPECT_TRUE(settings.Directories().empty());
        EXPECT_EQ(TServerSettings(file).LoadError(), error);
    }
}

// Text that decodes without fault but holds no key is a file read in the wrong coding, or no control
// file at all: taken for one without lines, its next write would replace it by the defaults.
TEST_F(ServerSettingsTest, TextWithoutAKeyMakesTheFileUnreadable) {
    const std::string utf8 = "DatabaseDirectory=/srv/kept\r\nSysPasswordHash=abc\r\n";
    // The text is 50 bytes long. Read as UTF-16 it gives 25 whole units, so no rule about odd
    // length stops it, and it is the search for a known key that does. The third entry has a NUL
    // in place of its second byte and is taken for UTF-16 without a mark.
    const std::pair<const char*, std::string> refused[] = {
        {"a UTF-16 mark before UTF-8 text", "\xFF\xFE" + utf8},
        {"a big-endian mark before UTF-8 text", "\xFE\xFF" + utf8},
        {"a NUL as the second byte", std::string("D\0", 2) + utf8.substr(2)},
        {"unknown keys", "Database=/srv/kept\r\nPassword=abc\r\n"},
        {"comments alone", "# Databases\r\n// Passwords\r\n"},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        const TString file = WriteFile(bytes);
        TServerSettings settings;
        TString error;
        EXPECT_FALSE(settings.LoadControlFile(file, error));
        EXPECT_EQ(error, u"Cannot read file \"" + file + u"\". It holds no setting of a control file.");
        EXPECT_EQ(settings.LoadError(), error);
        // The path stays empty although the file exists: the settings do not count it as the one
        // they were read from.
        EXPECT_EQ(settings.ControlFile(), u"");
        // A refused load must leave the file itself untouched, byte for byte.
        EXPECT_EQ(ReadFile(file), bytes);
    }
    // A key counts with an empty value too; a file with nothing but blanks has no lines.
    const std::pair<const char*, std::string> read[] = {
        {"an empty file", ""},
        {"a mark alone", "\xEF\xBB\xBF"},
        {"blank lines", "\r\n  \r\n\t\n"},
        {"a key without a value", "# Web\r\nWebServiceDirectory=\r\nOther=1\r\n"},
        {"an older key among unknown ones", "Other=1\r\nDataServerPort=9100\r\n"},
    };
    for (const auto& [name, bytes] : read) {
        SCOPED_TRACE(name);
        TServerSettings settings;
        TString error;
        EXPECT_TRUE(settings.LoadControlFile(WriteFile(bytes), error)) << StrToUtf8(error);
        // Unknown keys such as Other are passed over, as long as one known key stands among them.
        EXPECT_EQ(settings.LoadError(), u"");
    }
}

TEST_F(ServerSettingsTest, OlderPasswordKeysHoldScrambledPasswordsThatAreHashedOnLoad) {
    // The iterations come first, so the clear passwords are hashed with few.
    const std::string lines = "PasswordIterations=1000\nSysPassword=" + StrToUtf8(ScrambleString(u"Grün€")) +
                              "\nSysTechPassword=" + StrToUtf8(ScrambleString(u"tech")) + "\n";
    TServerSettings settings;
    // Loaded with a UTF-8 mark in front, which must not become part of the first key. If it did,
    // the iterations would be lost and the check of the prefix below would fail.
    ASSERT_TRUE(settings.LoadControlFile(WriteFile("\xEF\xBB\xBF" + lines)));
    // The number after the scheme name is the iteration count read from the first line.
    EXPECT_TRUE(settings.SysPasswordHash().starts_with(u"pbkdf2-sha512$1000$"))
        << StrToUtf8(settings.SysPasswordHash());
    EXPECT_TRUE(VerifyBuiltInPassword(false, u"Grün€", settings.SysPasswordHash()));
    EXPECT_TRUE(VerifyBuiltInPassword(true, u"tech", settings.SysTechPasswordHash()));
    // The two built-in users are kept apart: the password of the one must not open the other.
    EXPECT_FALSE(VerifyBuiltInPassword(true, u"Grün€", settings.SysTechPasswordHash()));
    EXPECT_FALSE(settings.HasInitialPassword(false));

    // A value that is no scrambled text must not become the empty password.
    ASSERT_TRUE(settings.LoadControlFile(WriteFile("SysPassword=plain\nSysTechPassword=plain\n")));
    // The load resets the hashes and then finds no usable password, so both users are back at the
    // initial one.
    EXPECT_EQ(settings.SysPasswordHash(), Sha512BuiltInPasswordHash(false, kInitialBuiltInPassword));
    EXPECT_EQ(settings.SysTechPasswordHash(), Sha512BuiltInPasswordHash(true, kInitialBuiltInPassword));

    // A hash is taken over as it stands, without a check of its form. "abc" is no usable hash, yet
    // it is stored.
    ASSERT_TRUE(settings.LoadControlFile(WriteFile("SysPasswordHash=abc\nSysTechPasswordHash=def\n")));
    EXPECT_EQ(settings.SysPasswordHash(), u"abc");
    EXPECT_EQ(settings.SysTechPasswordHash(), u"def");
}

TEST_F(ServerSettingsTest, ABuiltInPasswordIsStoredAsAHashOfTheSettingsIterations) {
    TServerSettings settings;
    // A low count keeps the hashing quick, and it can be recognised in the stored text below.
    settings.SetPasswordIterations(1000);
    // Remembered to show that setting the password of one user leaves the hash of the other alone.
    const TString sys = settings.SysPasswordHash();
    TString error;
    // A single blank is reported as containing blanks, not as empty: the password is checked as
    // typed and not trimmed first.
    for (const auto& [password, message] : {std::pair<const char16_t*, const char16_t*>{u"", u"Empty password."},
                                            {u" ", u"Password contains blanks."},
                                            {u"two words", u"Password contains blanks."},
                                            {u"end ", u"Password contains blanks."}}) {
        EXPECT_FALSE(settings.SetBuiltInPassword(true, password, error));
        EXPECT_EQ(error, message);
    }
    // The refused passwords have changed nothing.
    EXPECT_TRUE(settings.HasInitialPassword(true));

    ASSERT_TRUE(settings.SetBuiltInPassword(true, u"Tech-Wört", error)) << StrToUtf8(error);
    EXPECT_EQ(error, u"");
    EXPECT_EQ(settings.SysPasswordHash(), sys);
    EXPECT_TRUE(settings.SysTechPasswordHash().starts_with(u"pbkdf2-sha512$1000$"));
    EXPECT_TRUE(VerifyBuiltInPassword(true, u"Tech-Wört", settings.SysTechPasswordHash()));
    EXPECT_FALSE(settings.HasInitialPassword(true));
    EXPECT_TRUE(settings.HasInitialPassword(false));

    // Only the hash reaches the file, and it reads back as it was written.
    const TString file = PathOf("Control.txt");
    ASSERT_TRUE(settings.SaveControlFile(file, error)) << StrToUtf8(error);
    // The search stops before the ö, so it would find the clear password in the file whatever
    // coding the letter was written in.
    EXPECT_EQ(ReadFile(file).find("Tech-W"), std::string::npos);
    EXPECT_EQ(TServerSettings(file).SysTechPasswordHash(), settings.SysTechPasswordHash());

    // Set anew by the administrator, even the initial password is their choice, which no new
    // database replaces.
    ASSERT_TRUE(settings.SetBuiltInPassword(false, kInitialBuiltInPassword, error));
    EXPECT_FALSE(settings.HasInitialPassword(false));
}

TEST_F(ServerSettingsTest, AnUnreadableFileFailsWithItsReasonAndKeepsWhatWasReset) {
    // A directory under the file's name makes reading fail for any user. Taken-away permissions
    // would not stop a test that runs as root.
    fs::create_directory(FRoot / "Control.txt");
    TServerSettings settings;
    TString error;
    EXPECT_FALSE(settings.LoadControlFile(PathOf("Control.txt"), error));
    EXPECT_NE(error.find(u"Control.txt"), TString::npos) << StrToUtf8(error);
    // At creation the list holds "*". It is empty now, so the reset of a load took place before
    // the read failed.
    EXPECT_TRUE(settings.Cors().empty());
    EXPECT_EQ(settings.ControlFile(), u"");
}

TEST_F(ServerSettingsTest, SettersReplaceOrClampValuesOutOfRange) {
    TServerSettings s;
    // A port that is too large gets the default and is not cut down to 65535.
    s.SetDataServicePort(65536);
    EXPECT_EQ(s.DataServicePort(), 8700);
    // The setter accepts 0, by which the system chooses the port, while a control file with port 0
    // is corrected to the default.
    s.SetDataServicePort(0);
    EXPECT_EQ(s.DataServicePort(), 0);
    s.SetWebServicePort(65535);
    EXPECT_EQ(s.WebServicePort(), 65535);
    s.SetWebServicePort(-1);
    EXPECT_EQ(s.WebServicePort(), 80);
    // 5 is the lower end of the range and is kept; 10081, one past the upper end, gets the default
    // of 240.
    s.SetAutoDisconnect(5);
    EXPECT_EQ(s.AutoDisconnect(), 5);
    s.SetAutoDisconnect(10081);
    EXPECT_EQ(s.AutoDisconnect(), 240);
    s.SetDataServiceMaxThreadsPerQuery(-3);
    EXPECT_EQ(s.DataServiceMaxThreadsPerQuery(), GetProcessorCount());
    // Here the value is moved to the nearest end of the range instead of the default: 2000000
    // becomes 1000000 and -1 becomes 0. The thread pool below follows the same rule, and a control
    // file with a negative limit does not.
    s.SetIndyMaxConnections(2000000);
    EXPECT_EQ(s.IndyMaxConnections(), 1000000);
    s.SetIndyMaxConnections(-1);
    EXPECT_EQ(s.IndyMaxConnections(), 0);
    s.SetIndyThreadPool(10001);
    EXPECT_EQ(s.IndyThreadPool(), 10000);
    s.SetIndyThreadPool(-7);
    EXPECT_EQ(s.IndyThreadPool(), 0);
}

TEST_F(ServerSettingsTest, PortChecksFollowTheSelectedServices) {
    TServerSettings s;
    // Both services have the same number, so the answers below differ only by which service is
    // switched on.
    s.SetDataServicePort(8800);
    s.SetWebServicePort(8800);
    EXPECT_TRUE(s.CheckDataServicePort(8800));
    EXPECT_FALSE(s.CheckWebServicePort(8800));
    s.SetWebService(true);
    s.SetDataService(false);
    EXPECT_FALSE(s.CheckDataServicePort(8800));
    EXPECT_TRUE(s.CheckWebServicePort(8800));
    // 80 is the default web port but not the one set, so the check goes by the present setting.
    EXPECT_FALSE(s.CheckWebServicePort(80));
}

// Only the built-in engine exists here, so its TLS setting is the one that holds, also while
// ServerType names http.sys.
TEST_F(ServerSettingsTest, TlsIsTheBuiltInEnginesWhateverTheServerType) {
    for (const TServerType type : {TServerType::stIndy, TServerType::stHttpSys}) {
        SCOPED_TRACE(static_cast<int>(type));
        TServerSettings s;
        s.SetServerType(type);
        // First only the setting of http.sys is on, then only the built-in one. Tls has to follow
        // the second in both cases, for either server type.
        s.SetHttpSysTls(true);
        EXPECT_FALSE(s.Tls());
        s.SetIndyTls(true);
        s.SetHttpSysTls(false);
        EXPECT_TRUE(s.Tls());
    }
}

// Every setting away from its default, so that a key the reader or the writer forgets shows.
void FillEverySetting(TServerSettings& s) {
    s.SetParallel(false);
    // Added in descending order, so that a writer or reader that sorts the directories would be
    // noticed.
    s.AddDirectory(u"/srv/molvex/Zeta");
    s.AddDirectory(u"/srv/molvex/Alpha");
    // The two hashes have different forms, one with iterations and one without, and both must come
    // back unchanged.
    s.SetSysPasswordHash(HashPassword(u"sys-new", 1000));
    s.SetSysTechPasswordHash(Sha512BuiltInPasswordHash(true, u"tech-new"));
    s.SetDataService(false);
    s.SetDataServicePort(9700);
    // One thread is within the limit on any machine, so reading the file back cannot correct it.
    s.SetDataServiceMaxThreadsPerQuery(1);
    s.SetDataServiceMaxCreateRecords(1234);
    // 65536 is the smallest answer bound a control file may hold; a lower one would come back as
    // the default.
    s.SetDataServiceMaxAnswerBytes(65536);
    s.SetDataServiceMaxAnonymousBody(2048);
    s.SetDataServiceMaxNameLength(50);
    s.SetDataServiceMaxInternalCommands(77);
    s.SetDataServiceMaxLineLength(4096);
    s.SetPasswordThreads(3);
    s.SetWebService(true);
    s.SetWebServicePort(8080);
    s.SetWebServiceDirectory(u"/srv/wëb");
    s.SetServerType(TServerType::stHttpSys);
    s.SetAutoDisconnect(60);
    // The loopback address, because reading the file drops addresses that the machine does not
    // have.
    s.AddIndyIp(u"127.0.0.1");
    s.SetIndyMaxConnections(500);
    s.SetIndyThreadPool(8);
    s.SetMaxUnreadMegabytes(100);
    s.SetMaxUnreadMegabytesPerIp(5);
    s.SetIndyTls(true);
    s.SetIndyTlsCertificateFile(u"/etc/molvex/cert.pem");
    s.SetIndyTlsKeyFile(u"/etc/molvex/key.pem");
    // Values are trimmed when read, so a password with a blank at its end would not survive as
    // plain text. It is stored scrambled and must come back with its blank, its equals sign and
    // its umlaut.
    s.SetIndyTlsKeyPassword(u"Pässwort=#1 ");
    s.SetIndyTlsRootCertificateFile(u"/etc/molvex/root.pem");
    s.SetIndyTlsDhParametersFile(u"/etc/molvex/dh.pem");
    s.SetHttpSysTls(true);
    s.SetProxy(false);
    s.AddProxyIp(u"10.9.9.9");
    // Takes out the "*" of a new object, so that the list holds just the two origins added next.
    s.ClearCors();
    s.AddCors(u"https://b.example");
    s.AddCors(u"https://a.example");
    s.SetCsrfServerHeader(u"X-Server");
    s.SetCsrfClientHeader(u"X-Client");
    s.SetDynamicUserAgent(true);
    s.SetDynamicClientIp(true);
    // Given backwards; the list turns it round, and the file has to hold the normalised text.
    s.ClientIps().AddRange(u"10.0.0.9-10.0.0.1");
    s.ClientIps().AddRange(u"::1");
    s.SetLogDirectory(u"/var/log/molvex");
    s.SetLog({THttpCommandKind::ckSystem, THttpCommandKind::ckRead, THttpCommandKind::ckWeb});
    s.SetPriority(u"Below Normal");
    s.SetServiceName(u"MolvexTest");
}

// Compares by getters and one setting at a time, so a failure names the setting that was lost. A
// new setting needs a line in FillEverySetting and one here; without the first it is compared only
// at its default, where a forgotten key could go unnoticed.
void ExpectSameSettings(const TServerSettings& a, const TServerSettings& b) {
    EXPECT_EQ(a.Parallel(), b.Parallel());
    EXPECT_EQ(a.Directories(), b.Directories());
    EXPECT_EQ(a.SysPasswordHash(), b.SysPasswordHash());
    EXPECT_EQ(a.SysTechPasswordHash(), b.SysTechPasswordHash());
    EXPECT_EQ(a.DataService(), b.DataService());
    EXPECT_EQ(a.DataServiceMaxCreateRecords(), b.DataServiceMaxCreateRecords());
    EXPECT_EQ(a.DataServiceMaxAnswerBytes(), b.DataServiceMaxAnswerBytes());
    EXPECT_EQ(a.DataServiceMaxAnonymousBody(), b.DataServiceMaxAnonymousBody());
    EXPECT_EQ(a.DataServiceMaxNameLength(), b.DataServiceMaxNameLength());
    EXPECT_EQ(a.DataServiceMaxInternalCommands(), b.DataServiceMaxInternalCommands());
    EXPECT_EQ(a.DataServiceMaxLineLength(), b.DataServiceMaxLineLength());
    EXPECT_EQ(a.PasswordThreads(), b.PasswordThreads());
    EXPECT_EQ(a.DataServicePort(), b.DataServicePort());
    EXPECT_EQ(a.DataServiceMaxThreadsPerQuery(), b.DataServiceMaxThreadsPerQuery());
    EXPECT_EQ(a.WebService(), b.WebService());
    EXPECT_EQ(a.WebServicePort(), b.WebServicePort());
    EXPECT_EQ(a.WebServiceDirectory(), b.WebServiceDirectory());
    EXPECT_EQ(a.ServerType(), b.ServerType());
    EXPECT_EQ(a.AutoDisconnect(), b.AutoDisconnect());
    EXPECT_EQ(a.IndyIps(), b.IndyIps());
    EXPECT_EQ(a.IndyMaxConnections(), b.IndyMaxConnections());
    EXPECT_EQ(a.IndyThreadPool(), b.IndyThreadPool());
    EXPECT_EQ(a.MaxUnreadMegabytes(), b.MaxUnreadMegabytes());
    EXPECT_EQ(a.MaxUnreadMegabytesPerIp(), b.MaxUnreadMegabytesPerIp());
    EXPECT_EQ(a.IndyTls(), b.IndyTls());
    EXPECT_EQ(a.IndyTlsCertificateFile(), b.IndyTlsCertificateFile());
    EXPECT_EQ(a.IndyTlsKeyFile(), b.IndyTlsKeyFile());
    EXPECT_EQ(a.IndyTlsKeyPassword(), b.IndyTlsKeyPassword());
    EXPECT_EQ(a.IndyTlsRootCertificateFile(), b.IndyTlsRootCertificateFile());
    EXPECT_EQ(a.IndyTlsDhParametersFile(), b.IndyTlsDhParametersFile());
    EXPECT_EQ(a.HttpSysTls(), b.HttpSysTls());
    EXPECT_EQ(a.Proxy(), b.Proxy());
    EXPECT_EQ(a.ProxyIps(), b.ProxyIps());
    EXPECT_EQ(a.Cors(), b.Cors());
    EXPECT_EQ(a.CsrfServerHeader(), b.CsrfServerHeader());
    EXPECT_EQ(a.CsrfClientHeader(), b.CsrfClientHeader());
    EXPECT_EQ(a.DynamicUserAgent(), b.DynamicUserAgent());
    EXPECT_EQ(a.DynamicClientIp(), b.DynamicClientIp());
    // The ranges are compared by their texts, in list order.
    EXPECT_EQ(RangeTexts(a.ClientIps()), RangeTexts(b.ClientIps()));
    EXPECT_EQ(a.LogDirectory(), b.LogDirectory());
    EXPECT_EQ(a.Log(), b.Log());
    EXPECT_EQ(a.Priority(), b.Priority());
    EXPECT_EQ(a.ServiceName(), b.ServiceName());
}

TEST_F(ServerSettingsTest, SavingAndReadingBackGivesTheSameSettings) {
    TServerSettings saved;
    FillEverySetting(saved);
    const TString file = PathOf("Control.txt");
    TString error;
    ASSERT_TRUE(saved.SaveControlFile(file, error)) << StrToUtf8(error);

    // The constructor loads the file itself; a failure would show as an empty ControlFile on the
    // next line.
    TServerSettings loaded(file);
    EXPECT_EQ(loaded.ControlFile(), file);
    ExpectSameSettings(saved, loaded);
    // Compared once more with fixed values, since the comparison of two objects would also pass if
    // both had sorted the directories.
    EXPECT_EQ(loaded.Directories(), (TStringList{u"/srv/molvex/Zeta", u"/srv/molvex/Alpha"}));
    EXPECT_EQ(RangeTexts(loaded.ClientIps()), (TStringList{u"::1", u"10.0.0.1 - 10.0.0.9"}));

    // The defaults survive the round trip too, the single origin "*" included.
    TServerSettings defaults;
    // Written over the file of the first part, so its lines must be gone when it is read again.
    ASSERT_TRUE(defaults.SaveControlFile(file));
    TServerSettings reloaded(file);
    // This only holds because the writer puts the defaults into the file. A missing Cors line
    // would read back as no origin, and a missing connection limit as 1000 instead of 10000.
    ExpectSameSettings(defaults, reloaded);
}

TEST_F(ServerSettingsTest, TheKeyPasswordIsScrambledInTheFile) {
    TServerSettings saved;
    saved.SetIndyTlsKeyPassword(u"Geheim-Schlüssel");
    const TString file = PathOf("Control.txt");
    ASSERT_TRUE(saved.SaveControlFile(file));

    const std::string bytes = ReadFile(file);
    // Only the ASCII part of the password is searched, so the coding of the ü plays no role.
    EXPECT_EQ(bytes.find("Geheim"), std::string::npos);
    // The line end belongs to the search, so the line must hold the scrambled text and nothing
    // behind it.
    EXPECT_NE(bytes.find("BuiltInTlsKeyPassword=" + StrToUtf8(ScrambleString(u"Geheim-Schlüssel")) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(TServerSettings(file).IndyTlsKeyPassword(), u"Geheim-Schlüssel");

    // Older names of the key hold the same scrambled form.
    const std::string scrambled = StrToUtf8(ScrambleString(u"old"));
    // Loaded through the constructor from files with a single line; that one older key is enough
    // for the file to be accepted.
    EXPECT_EQ(TServerSettings(WriteFile("IndyTlsPassword=" + scrambled)).IndyTlsKeyPassword(), u"old");
    EXPECT_EQ(TServerSettings(WriteFile("BuiltInTlsPassword=" + scrambled)).IndyTlsKeyPassword(), u"old");
}

TEST_F(ServerSettingsTest, TheFileHasAByteOrderMarkAndItsSectionsInOrder) {
    TServerSettings settings;
    settings.AddDirectory(u"/srv/a");
    const TString file = PathOf("Control.txt");
    ASSERT_TRUE(settings.SaveControlFile(file));
    const std::string bytes = ReadFile(file);
    // The first bytes are the UTF-8 mark, which lets an editor recognise the coding of umlauts in
    // paths.
    ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF# Databases\r\nParallel=True\r\nDatabaseDirectory=/srv/a\r\n"));
    EXPECT_TRUE(bytes.ends_with("\r\nServiceName=MolvexServer\r\n"));

    std::vector<std::string> headings;
    // Starts behind the three bytes of the mark, so that the first heading begins with "#".
    size_t start = 3;
    // Walks the file from one line end to the next. end is the position of the carriage return, so
    // the next line begins two bytes further on.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        EXPECT_FALSE(line.empty()) << "blank line";
        // The lines are split at the pair of carriage return and line feed, so a line feed found
        // within one would have been written alone.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (line.starts_with("#")) headings.push_back(line);
    }
    // The walk ends exactly at the end of the file only if the last line is closed by a line end
    // too.
    EXPECT_EQ(start, bytes.size());
    const std::vector<std::string> expected = {"# Databases",
                                               "# Passwords",
                                               "# Services",
                                               "# Server",
                                               "# Server, BuiltIn Server IPs",
                                               "# Server, BuiltIn Connection",
                                               "# Server, BuiltIn TLS",
                                               "# Server, HTTP.sys (Windows)",
                                               "# Security, Proxy",
                                               "# Security, CORS",
                                               "# Security, CSRF",
                                               "# Security, Client",
                                               "# Log",
                                               "# Startup (Windows)"};
    EXPECT_EQ(headings, expected);
}

TEST_F(ServerSettingsTest, TheFileIsReplacedWholeAndForTheOwnerAlone) {
    // An older file with a line of its own and, by the next call, rights for others to read.
    // Neither may survive the save.
    const TString file = WriteFile("DataServicePort=1234\n");
    ::chmod(StrToUtf8(file).c_str(), 0644);
    TServerSettings settings;
    // A line break in a value must not smuggle a line into the file.
    settings.SetCsrfServerHeader(u"X-A\r\nSysPasswordHash=0");
    ASSERT_TRUE(settings.SaveControlFile(file));

    struct stat status;
    ASSERT_EQ(::stat(StrToUtf8(file).c_str(), &status), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets the owner alone read
    // and write, which matters because the file holds password hashes.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // Lists the whole directory: a file written under another name and not moved into place would
    // appear as a second entry.
    const std::vector<fs::path> entries{fs::directory_iterator(FRoot), fs::directory_iterator()};
    EXPECT_EQ(entries, std::vector<fs::path>{FRoot / "Control.txt"}) << "temporary file left behind";

    const TServerSettings loaded(file);
    // The old line said 1234. The default shows that the file was replaced and not added to.
    EXPECT_EQ(loaded.DataServicePort(), 8700);
    // The line break is taken out and the two parts are joined. Had it stayed, the second part
    // would have been read as a password hash of its own.
    EXPECT_EQ(loaded.CsrfServerHeader(), u"X-ASysPasswordHash=0");
    EXPECT_EQ(loaded.SysPasswordHash(), settings.SysPasswordHash());
}

TEST_F(ServerSettingsTest, ASaveThatCannotWriteFailsWithTheReason) {
    const TServerSettings settings;
    TString error;
    // The directory of the target does not exist. The save must fail with the path in its message,
    // and the last check shows that it does not create the directory.
    EXPECT_FALSE(settings.SaveControlFile(PathOf("Missing/Control.txt"), error));
    EXPECT_NE(error.find(u"Missing/Control.txt"), TString::npos) << StrToUtf8(error);
    EXPECT_FALSE(fs::exists(FRoot / "Missing"));
}

TEST_F(ServerSettingsTest, ServesTheLogAndSecuritySettingsOnceInstalled) {
    auto settings = std::make_shared<TServerSettings>();
    // An empty name gives the test's own directory, which exists, so the directory check below can
    // succeed.
    settings->SetLogDirectory(PathOf(""));
    settings->SetCsrfClientHeader(u"X-Mine");
    settings->SetSysTechPasswordHash(u"hash");
    // From here on the free functions answer from this object. Changes made to it later count at
    // once, as the switch to another log directory below shows.
    SetLogSettings(settings);
    SetSecuritySettings(settings);
    EXPECT_EQ(LogSettings().CsrfHeaderName(), u"X-Mine");
    EXPECT_TRUE(CheckServerLogDirectory());
    EXPECT_EQ(SecuritySettings().SysTechPasswordHash(), u"hash");
    settings->SetLogDirectory(PathOf("Absent"));
    EXPECT_FALSE(CheckServerLogDirectory());
    // A directory name of blanks is no directory, just like one that does not exist.
    settings->SetLogDirectory(u"  ");
    EXPECT_FALSE(CheckServerLogDirectory());
    // The installed settings are global to the process; without these two calls the tests that
    // follow would still see this object.
    SetLogSettings(nullptr);
    SetSecuritySettings(nullptr);
}

}  // namespace
}  // namespace molvex
