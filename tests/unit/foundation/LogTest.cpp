/*
 * Checks the log from single helpers up to whole commands: what an entry contains, which file it
 * goes to, what is masked or cut, and when nothing is written. The fixture installs settings that
 * point at a temporary directory and fixes the clock, so file names and times are known in
 * advance. Tests write through TLog or a command's Execute, then read the file back with
 * FileEntries, which also checks the byte order mark, line ends and entry borders. The random id
 * is masked there, so whole entries can be compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "api/registry/DataUnknown.h"
#include "command/DataCommand.h"
#include "foundation/Log.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilLog.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using K = THttpCommandKind;
using E = THttpCommandEndpoint;
using Lines = std::vector<std::string>;

// A request with the address and reason the log shows.
class TLogContext : public test::TFakeContext {
public:
    // The log takes the server host and port of an entry from this URL, which is why the expected
    // entries show "localhost" and 8700.
    TLogContext() { Url = "http://localhost:8700/api/ShowTestThings"; }
};

// The tests change these fields after the settings are installed, and the next entry must follow
// the change.
class TTestLogSettings : public TLogSettings {
public:
    // A blank directory, even one of spaces only, switches the log files off; the console is not
    // affected.
    TString Directory;
    // An entry reaches a file only if its kind is in this set. ckNone is a kind like the others
    // and needs its own place here.
    THttpCommandKindSet Kinds;
    TString Csrf = u"X-CSRF-Token";

    TString LogDirectory() const override { return Directory; }
    THttpCommandKindSet LogKinds() const override { return Kinds; }
    TString CsrfHeaderName() const override { return Csrf; }
};

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the CR LF pairs as they are on disk, which FileLines depends on. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's lines after the byte order mark, which must be there exactly once.
Lines FileLines(const fs::path& path) {
    // A missing file comes back as an empty string and so fails the check for the mark here and
    // the size check at the end, instead of passing as a file without lines.
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF", 3), std::string::npos) << path;
    Lines lines;
    size_t start = 3;
    // Each step moves start behind the CR LF it found, so start reaches the file's size only if
    // the last line is ended too. With the mark, "abc" and CR LF the file has 8 bytes: the pair is
    // found at 6 and start becomes 8.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "the last line has no CR LF";
    return lines;
}

// A GUID text with braces and hyphens: {8-4-4-4-12 upper-case hex digits}.
bool IsGuidText(std::string_view text) {
    // 38 is 32 digits, 4 hyphens and 2 braces. With the opening brace at 0, the first eight digits
    // take 1 to 8 and the first hyphen stands at 9; groups of four digits then put the others at
    // 14, 19 and 24.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        const char c = text[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// The entries of a file, each from its "{" line to its "}" line, with the random id masked.
std::vector<Lines> FileEntries(const fs::path& path) {
    const std::string idStart = "    \"id\": \"";
    std::vector<Lines> entries;
    bool open = false;
    for (std::string& line : FileLines(path)) {
        if (!open) {
            EXPECT_EQ(line, "{") << "a line outside any entry";
            entries.emplace_back();
            open = true;
        }
        // The 40 characters behind idStart are the 38 of the GUID, the closing quote and the
        // comma. An id of another form is left as it is, so it shows up as a difference when the
        // entry is compared.
        if (line.size() == idStart.size() + 40 && line.rfind(idStart, 0) == 0 &&
            line.substr(line.size() - 2) == "\"," && IsGuidText(std::string_view(line).substr(idStart.size(), 38)))
            line = "    \"id\": <id>,";
        entries.back().push_back(line);
        // Only the brace in the first column ends an entry. The closing lines of the sections are
        // indented, as in "  },", and do not match.
        if (line == "}") open = false;
    }
    EXPECT_FALSE(open) << "the last entry is cut off";
    return entries;
}

THttpCommandStrings Strings(const TStringList& lines) {
    THttpCommandStrings strings;
    strings.Assign(lines);
    return strings;
}

// Uses the same function the log is expected to use, so a comparison shows that the right text was
// hashed, not what the hash looks like.
std::string Hash(TStringView text) { return StrToUtf8(StrHashText(text)); }

// Collects the lines below a heading while they are indented by four blanks; the section's closing
// line has only two and stops the loop. A missing heading and an empty section both give an empty
// list, so a test that must tell them apart has to look for the heading itself.
Lines Section(const Lines& entry, const std::string& heading) {
    auto at = std::find(entry.begin(), entry.end(), heading);
    Lines lines;
    if (at == entry.end()) return lines;
    for (++at; at != entry.end() && at->rfind("    ", 0) == 0; ++at) lines.push_back(*at);
    return lines;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = test::MakeTempDir("log");
        Settings->Directory = Utf8ToStr(Dir.string());
        // ckNone, ckConnect and ckError stay off; a test that needs one of them sets the kinds
        // itself.
        Settings->Kinds = {K::ckRead, K::ckWrite, K::ckSystem, K::ckWeb};
        SetLogSettings(Settings);
    }
    void TearDown() override {
        // The settings and the log are shared by the whole process, so both are reset before the
        // directory they write to is removed.
        SetLogSettings(nullptr);
        SetLog(nullptr);
        fs::remove_all(Dir);
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        // The walk is recursive and the names are relative to Dir, so a file or directory created
        // deeper down would appear with its path and break the comparison.
        for (const auto& entry : fs::recursive_directory_iterator(Dir))
            names.insert(fs::relative(entry.path(), Dir).string());
        return names;
    }

    // A request with credentials in its headers, its body and its input.
    void FillRequest() {
        Context.Address = u"10.1.2.3";
        Context.Status = 200;
        Context.AddHeader("Accept", "application/json");
        Context.AddHeader("Authorization", "Basic c3lzOnNlY3JldA==");
        Context.AddHeader("Cookie", "session=cookie-secret");
        Context.AddHeader("User-Agent", "curl/8");
        Context.AddHeader("x-csrf-token", "csrf-secret");
        // A line break inside a header value could pass for a new line of the log. It must be
        // dropped, so this value is logged as "ab".
        Context.AddHeader("X-Trace", "a\r\nb");
        // The blank before the colon is deliberate input: the name must be recognised all the
        // same, and the whole line is then replaced, not just the value.
        Text = Strings({u"{\"Command\": \"ShowTestThings\", \"Password\" : \"body-secret\"}"});
        // The caller forgot to mask: the log masks anyway.
        Input = Strings({u"ShowTestThings", u"PASSWORD = input-secret", u"Uid=uid-secret", u"DIMENSION=R\u00E9gion"});
        Output = Strings({u"OK"});
        Statistic = Strings({u"Server Milliseconds=3"});
    }

    fs::path Dir;
    // The fixture keeps its own pointer beside the one given to SetLogSettings, so that tests can
    // change the settings while they are installed.
    std::shared_ptr<TTestLogSettings> Settings = std::make_shared<TTestLogSettings>();
    // 2024-03-05 10:11:12 local, one hour ahead of UTC.
    TFixedClockScope ClockScope{EncodeDateTime(2024, 3, 5, 10, 11, 12, 0), 1.0 / 24};
    TLogContext Context;
    THttpCommandStrings Text, Input, Output, Statistic;
};

TEST_F(LogTest, DataEntryInBothForms) {
    FillRequest();
    TLog log;
    log.AddData(&Context, E::ceApi, K::ckRead, u"Demo", u"Admin", false, &Text, &Input, &Output, &Statistic);
    // The same call again must append to the file: FileLines fails if a second byte order mark
    // turns up, and both entries are compared in full below.
    log.AddData(&Context, E::ceApi, K::ckRead, u"Demo", u"Admin", false, &Text, &Input, &Output, &Statistic);

    EXPECT_EQ(Files(), (std::set<std::string>{"Data_Demo_2024_03_05.log"}));
    const Lines expected = {
        "{",
        "  \"info\": {",
        "    \"id\": <id>,",
        "    \"localdatetime\": \"2024-03-05 10:11:12\",",
        "    \"utcdatetime\": \"2024-03-05 09:11:12\",",
        "    \"database\": \"Demo\",",
        "    \"user\": \"Admin\",",
        "    \"endpoint\": \"Api\",",
        "    \"kind\": \"Read\"",
        "  },",
        "  \"connection\": {",
        "    \"clientuseragenthash\": \"" + Hash(u"curl/8") + "\",",
        "    \"clientiphash\": \"" + Hash(u"10.1.2.3") + "\",",
        "    \"serverhost\": \"localhost\",",
        "    \"serverport\": 8700",
        "  },",
        "  \"request\": {",
        "    \"url\": \"http://localhost:8700/api/ShowTestThings\",",
        "    \"method\": \"POST\"",
        "  },",
        "  \"requestheader\": [",
        "    \"Accept=application/json\",",
        "    \"Authorization=*** Replaced in log ***\",",
        "    \"Cookie=*** Replaced in log ***\",",
        "    \"User-Agent=*** Replaced in log ***\",",
        "    \"x-csrf-token=*** Replaced in log ***\",",
        "    \"X-Trace=ab\"",
        "  ],",
        "  \"requestcontent\": [",
        "    \"*** Password replaced in log ***\"",
        "  ],",
        "  \"responsestatus\": {",
        "    \"code\": 200,",
        "    \"reason\": \"OK\"",
        "  },",
        "  \"input\": [",
        "    \"ShowTestThings\",",
        "    \"// *** Password replaced in log ***\",",
        "    \"// *** Uid replaced in log ***\",",
        "    \"DIMENSION=R\\u00E9gion\"",
        "  ],",
        "  \"output\": [",
        "    \"OK\"",
        "  ],",
        "  \"statistic\": [",
        "    \"Server Milliseconds=3\"",
        "  ]",
        "}",
    };
    EXPECT_EQ(FileEntries(Dir / "Data_Demo_2024_03_05.log"), (std::vector<Lines>{expected, expected}));
    // The raw bytes are searched as well, so this check does not depend on how the helpers cut the
    // file into entries.
    const std::string bytes = ReadFile(Dir / "Data_Demo_2024_03_05.log");
    for (const char* hidden : {"secret", "c3lz", "curl", "10.1.2.3"})
        EXPECT_EQ(bytes.find(hidden), std::string::npos) << hidden;

    TStringList text;
    Lines json;
    // Builds the same entry without writing it, to get at the text form; the JSON form has been
    // checked through the file.
    LogBuildEntry(&Context, E::ceApi, K::ckRead, u"Demo", u"Admin", &Text, &Input, &Output, &Statistic, text, json);
    ASSERT_GT(text.size(), 2u);
    // The id differs from entry to entry, so its form is checked first and the line is then
    // replaced by a fixed one. The 5 skips "  Id=".
    EXPECT_TRUE(StrStarts(u"  Id=", text[1]) && IsGuidText(StrToUtf8(text[1]).substr(5))) << StrToUtf8(text[1]);
    text[1] = u"  Id=<id>";
    EXPECT_EQ(text, (TStringList{u"[Info]",
                                 u"  Id=<id>",
                                 u"  LocalDateTime=2024-03-05 10:11:12",
                                 u"  UtcDateTime=2024-03-05 09:11:12",
                                 u"  Database=Demo",
                                 u"  User=Admin",
                                 u"  Endpoint=Api",
                                 u"  Kind=Read",
                                 u"[Connection]",
                                 u"  ClientUserAgentHash=" + StrHashText(u"curl/8"),
                                 u"  ClientIpHash=" + StrHashText(u"10.1.2.3"),
                                 u"  ServerHost=localhost",
                                 u"  ServerPort=8700",
                                 u"[RequestHeader]",
                                 u"  Accept=application/json",
                                 u"  Authorization=*** Replaced in log ***",
                                 u"  Cookie=*** Replaced in log ***",
                                 u"  User-Agent=*** Replaced in log ***",
                                 u"  x-csrf-token=*** Replaced in log ***",
                                 u"  X-Trace=ab",
                                 u"[RequestContent]",
                                 u"  *** Password replaced in log ***",
                                 u"[ReponseStatus]",
                                 u"  Code=200",
                                 u"  Reason=OK",
                                 u"[Input]",
                                 u"  ShowTestThings",
                                 u"  // *** Password replaced in log ***",
                                 u"  // *** Uid replaced in log ***",
                                 u"  DIMENSION=R\u00E9gion",
                                 u"[Output]",
                                 u"  OK",
                                 u"[Statistic]",
                                 u"  Server Milliseconds=3"}));
}

// A request of ten megabytes writes an entry of a few kilobytes: the head of its content and
// input, each with the whole size noted, secrets masked in what is kept. Output lines and the URL
// are cut the same way.
TEST_F(LogTest, ALargeRequestWritesABoundedEntry) {
    FillRequest();
    THttpCommandStrings content, input;
    input.Add(u"ShowTestThings");
    uint64_t contentBytes = 0;
    for (int i = 0; contentBytes < 10 * 1024 * 1024; ++i) {
        const TString line = i == 3 ? u"Password=body-secret" : u"Comment=" + IntToStrPadded(i, 40);
        content.Add(line);
        input.Add(line);
        contentBytes += line.size() + 2;
    }
    Output = Strings({u"Error: No Uid."});
    TLog log;
    log.AddData(&Context, E::ceApi, K::ckRead, u"Demo", u"Admin", false, &content, &input, &Output, &Statistic);
    const std::string bytes = ReadFile(Dir / "Data_Demo_2024_03_05.log");
    // The lower limit keeps the test from passing on a log that throws nearly everything away; the
    // upper one is the point of the test.
    EXPECT_GT(bytes.size(), 8000u);
    EXPECT_LT(bytes.size(), 10u * 1024);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    auto entries = FileEntries(Dir / "Data_Demo_2024_03_05.log");
    ASSERT_EQ(entries.size(), 1u);
    const Lines requestContent = Section(entries[0], "  \"requestcontent\": [");
    ASSERT_GT(requestContent.size(), 4u);
    EXPECT_EQ(requestContent[3], "    \"// *** Password replaced in log ***\",");
    EXPECT_EQ(requestContent.back(), "    \"... (" + std::to_string(contentBytes) + " bytes)\"");
    // The input has one line more than the content: "ShowTestThings" with 14 characters and its
    // line end, which makes the 16.
    EXPECT_EQ(Section(entries[0], "  \"input\": [").back(),
              "    \"... (" + std::to_string(contentBytes + 16) + " bytes)\"");

    Context.Url = "http://localhost:8700/api/ShowTestThings?" + std::string(100000, 'q');
    Output = Strings({u"Error: Wrong parameter.", u"Parameter=" + TString(10 * 1024 * 1024, u'v')});
    log.AddData(&Context, E::ceApi, K::ckRead, u"Demo", u"Admin", false, nullptr, nullptr, &Output, &Statistic);
    entries = FileEntries(Dir / "Data_Demo_2024_03_05.log");
    ASSERT_EQ(entries.size(), 2u);
    const Lines output = Section(entries[1], "  \"output\": [");
    // The three lines are the error, the head of the long parameter and the note with the size.
    ASSERT_EQ(output.size(), 3u);
    // The 37 is what comes on top of the ten megabytes: 23 + 2 for the error line and 10 + 2 for
    // "Parameter=" and its line end.
    EXPECT_EQ(output[2], "    \"... (" + std::to_string(10 * 1024 * 1024 + 37) + " bytes)\"");
    const Lines request = Section(entries[1], "  \"request\": {");
    ASSERT_EQ(request.size(), 2u);
    EXPECT_LT(request[0].size(), 4200u);
    // For the URL the note stands on the same line as the head, since it is a single text and not
    // a list.
    EXPECT_TRUE(request[0].ends_with("qqq ... (" + std::to_string(Context.Url.size()) + " bytes)\",")) << request[0];
    // bytes was read before the second entry was added, so the difference is the size of that
    // entry alone.
    EXPECT_LT(ReadFile(Dir / "Data_Demo_2024_03_05.log").size() - bytes.size(), 10u * 1024);
}

// A list that fits is kept whole; a longer one keeps its head and notes the size of the whole,
// and what it keeps fits the limit, so a head is cut no further.
TEST(LogHeadLines, KeepsTheHeadOfALongListAndNotesItsSize) {
    EXPECT_EQ(LogHeadLines(Strings({u"A=1", u"Password=x"})).Lines(),
              (TStringList{u"A=1", u"// *** Password replaced in log ***"}));

    THttpCommandStrings many;
    uint64_t total = 0;
    for (int i = 0; i < 1000; ++i) {
        many.Add(u"Line=" + IntToStrPadded(i, 4));
        // "Line=" and four digits are 9 bytes, and the line end adds 2.
        total += 11;
    }
    const THttpCommandStrings head = LogHeadLines(many);
    ASSERT_GT(head.Count(), 100u);
    EXPECT_EQ(head[0], u"Line=0000");
    // The last line is the note, so the one before it is the last line kept. Its number must equal
    // its index, which shows that the head has no gaps: with 102 lines, index 100 must hold
    // "Line=0100".
    EXPECT_EQ(head[head.Count() - 2], u"Line=" + IntToStrPadded(static_cast<int64_t>(head.Count()) - 2, 4));
    EXPECT_EQ(head[head.Count() - 1], u"... (" + IntToStr(static_cast<int64_t>(total)) + u" bytes)");
    size_t written = 0;
    for (const TString& line : head.Lines()) written += StrToUtf8(line).size() + 8;
    EXPECT_LE(written, kLogPartBytes);
    EXPECT_EQ(LogHeadLines(head).Lines(), head.Lines());

    // A line longer than the room is cut on a whole character, never inside a surrogate pair.
    TString wide = u"Text=";
    // This character takes two UTF-16 units and four bytes in UTF-8, so the line comes to some
    // 12000 bytes and a cut can fall inside a pair.
    for (int i = 0; i < 3000; ++i) wide += u"\U0001F600";
    const THttpCommandStrings cut = LogHeadLines(Strings({wide}));
    ASSERT_EQ(cut.Count(), 2u);
    EXPECT_GT(cut[0].size(), 1000u);
    // "Text=" has 5 units and each whole pair adds 2, so the size stays odd, as in 5 + 2 * 500 =
    // 1005. Half a pair would make it even.
    EXPECT_EQ(cut[0].size() % 2, 1u) << "Text= and whole pairs";
    // These bytes are U+FFFD, the usual replacement for a lone surrogate half when text is
    // converted to UTF-8.
    EXPECT_EQ(StrToUtf8(cut[0]).find("\xEF\xBF\xBD"), std::string::npos);

    // The mask goes first: a secret behind the cut still masks its line.
    const TString hidden = u"{\"Note\": \"" + TString(6000, u'x') + u"\", \"Password\": \"s\"}";
    EXPECT_EQ(LogHeadLines(Strings({hidden})).Lines(), TStringList{u"*** Password replaced in log ***"});
}

TEST(LogHeadText, CutsALongTextOnAWholeCharacter) {
    EXPECT_EQ(LogHeadText("http://h/api/Test"), "http://h/api/Test");
    std::string url = "http://h/api/x";
    // Each "ä" is two bytes, so the URL grows from 14 to 6014 bytes. A cut between the two bytes
    // of one character would leave broken UTF-8.
    for (int i = 0; i < 3000; ++i) url += "\xC3\xA4";
    const std::string cut = LogHeadText(url);
    EXPECT_LE(cut.size(), kLogPartBytes);
    // The note is part of the limit, so the head has to be shorter by the note's length. For this
    // URL " ... (6014 bytes)" takes 17 bytes; a result 40 or more below the limit would have been
    // cut too early.
    EXPECT_GT(cut.size(), kLogPartBytes - 40);
    EXPECT_TRUE(cut.ends_with("\xC3\xA4 ... (" + std::to_string(url.size()) + " bytes)"))
        << cut.substr(cut.size() - 40);
    // The result, note included, fits the limit, so a second pass must neither cut it nor add
    // another note.
    EXPECT_EQ(LogHeadText(cut), cut);
}

TEST_F(LogTest, MaskedHeaders) {
    // Names are compared whole and without regard to case, so "COOKIE" is masked but "Cookies" is
    // not. The CSRF header is masked only under the configured name: with "x-xsrf" set,
    // "X-CSRF-Token" is an ordinary header. An empty configured name masks nothing more.
    struct TCase {
        const char16_t* Name;
        const char16_t* Csrf;
        bool Masked;
    } cases[] = {
        {u"cookie", u"X-CSRF-Token", true},
        {u"COOKIE", u"X-CSRF-Token", true},
        {u"User-Agent", u"X-CSRF-Token", true},
        {u"AUTHENTICATION", u"X-CSRF-Token", true},
        {u"authorization", u"X-CSRF-Token", true},
        {u"X-Csrf-Token", u"X-CSRF-Token", true},
        {u"X-Xsrf", u"x-xsrf", true},
        {u"X-CSRF-Token", u"x-xsrf", false},
        {u"Cookies", u"X-CSRF-Token", false},
        {u"Accept", u"X-CSRF-Token", false},
        {u"Accept", u"", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(LogIsMaskedHeader(c.Name, c.Csrf), c.Masked) << StrToUtf8(c.Name);

    // The configured name reaches the entry.
    Settings->Csrf = u"X-Xsrf";
    Context.AddHeader("X-XSRF", "token-secret");
    TLog log;
    // Without a database the file name has no database part, so the entry is in
    // "Data_2024_03_05.log".
    log.AddData(&Context, E::ceApi, K::ckRead, u"", u"", false, nullptr, nullptr, nullptr, nullptr);
    const std::string bytes = ReadFile(Dir / "Data_2024_03_05.log");
    EXPECT_NE(bytes.find("\"X-XSRF=*** Replaced in log ***\""), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("token-secret"), std::string::npos);
}

TEST_F(LogTest, FileNames) {
    // Part is what stands between "Data_" and the day. Characters such as dots, slashes, hyphens,
    // brackets and "ä" are dropped, while blanks stay. The user follows an "@" only if Individual
    // is set and both names are given. A database whose characters are all dropped still leaves
    // its underscore, so "-()." gives "Data__2024_03_05.log" and does not share the file used when
    // no database is named.
    struct TCase {
        const char16_t* Database;
        const char16_t* User;
        bool Individual;
        const char16_t* Part;
    } cases[] = {
        {u"Demo", u"Admin", false, u"Demo_"},
        {u"Demo", u"Admin", true, u"Demo@Admin_"},
        {u"Demo", u"", true, u"Demo_"},
        {u"", u"Admin", true, u""},
        {u"My-DB (1).x", u"Ad.min", true, u"MyDB 1x@Admin_"},
        {u"-().", u"", false, u"_"},
        {u"D\u00E4t\u00E4", u"", false, u"Dt_"},
        {u"../../etc/cron.d", u"..\\..\\x", true, u"etccrond@x_"},
        {u"/tmp", u"", false, u"tmp_"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LogDataFilePart(c.Database, c.User, c.Individual), c.Part) << StrToUtf8(c.Database);

    TLog log;
    // The nine cases make eight data files, because two of them give "Demo_" and append to the
    // same one.
    for (const TCase& c : cases)
        log.AddData(nullptr, E::ceInternal, K::ckWrite, c.Database, c.User, c.Individual, nullptr, nullptr, nullptr,
                    nullptr);
    log.AddSystem(nullptr, nullptr, nullptr);
    log.AddWeb(&Context, nullptr);
    // Every file lies directly in the log directory, whatever the names held.
    EXPECT_EQ(Files(),
              (std::set<std::string>{"Data_2024_03_05.log", "Data_Demo_2024_03_05.log",
                                     "Data_Demo@Admin_2024_03_05.log", "Data_MyDB 1x@Admin_2024_03_05.log",
                                     "Data__2024_03_05.log", "Data_Dt_2024_03_05.log", "Data_etccrond@x_2024_03_05.log",
                                     "Data_tmp_2024_03_05.log", "System_2024_03_05.log", "Web_2024_03_05.log"}));
}

TEST_F(LogTest, SystemAndWebEntries) {
    TLog log;
    const THttpCommandStrings input = Strings({u"Start Server", u"Password=start-secret"});
    const THttpCommandStrings output = Strings({u"OK"});
    // The null statistic leaves its section out altogether, and a system entry names no database
    // or user.
    log.AddSystem(&input, &output, nullptr);
    const auto system = FileEntries(Dir / "System_2024_03_05.log");
    ASSERT_EQ(system.size(), 1u);
    // No request: no connection, request, header or status sections.
    EXPECT_EQ(
        system[0],
        (Lines{"{", "  \"info\": {", "    \"id\": <id>,", "    \"localdatetime\": \"2024-03-05 10:11:12\",",
               "    \"utcdatetime\": \"2024-03-05 09:11:12\",", "    \"endpoint\": \"Internal\",",
               "    \"kind\": \"System\"", "  },", "  \"input\": [", "    \"Start Server\",",
               "    \"// *** Password replaced in log ***\"", "  ],", "  \"output\": [", "    \"OK\"", "  ]", "}"}));

    // A request without headers still has its (empty) header section.
    Context.Status = 404;
    Context.Reason = "Not Found";
    const THttpCommandStrings web = Strings({u"ContentType=text/html", u"ContentLength=0"});
    log.AddWeb(&Context, &web);
    const auto entries = FileEntries(Dir / "Web_2024_03_05.log");
    ASSERT_EQ(entries.size(), 1u);
    const Lines& entry = entries[0];
    // Section returns an empty list for a missing heading too, so the heading is looked up here
    // and must be followed directly by its closing line.
    auto at = std::find(entry.begin(), entry.end(), "  \"requestheader\": [");
    ASSERT_NE(at, entry.end());
    EXPECT_EQ(*(at + 1), "  ],");
    for (const char* line : {"    \"endpoint\": \"None\",", "    \"kind\": \"Read\"", "    \"code\": 404,",
                             "    \"reason\": \"Not Found\"", "    \"ContentLength=0\""})
        EXPECT_NE(std::find(entry.begin(), entry.end(), line), entry.end()) << line;
}

TEST_F(LogTest, SwitchesAndDirectory) {
    TLog log;
    auto add = [&](K kind) {
        log.AddData(nullptr, E::ceApi, kind, u"Demo", u"", false, nullptr, nullptr, nullptr, nullptr);
    };
    // With only ckRead on, a write, an entry of no kind, a system entry and a web entry must all
    // be dropped; not even an empty file may appear.
    Settings->Kinds = {K::ckRead};
    add(K::ckWrite);
    add(K::ckNone);
    log.AddSystem(nullptr, nullptr, nullptr);
    log.AddWeb(&Context, nullptr);
    EXPECT_TRUE(Files().empty());

    Settings->Kinds = {K::ckNone};
    add(K::ckNone);
    EXPECT_EQ(FileEntries(Dir / "Data_Demo_2024_03_05.log").size(), 1u);

    for (const char16_t* blank : {u"", u"   "}) {
        Settings->Directory = blank;
        // Every kind is on, so the blank directory alone is what keeps the files from being
        // written. Active is false as well because the console is not switched on either.
        Settings->Kinds = {K::ckConnect, K::ckError, K::ckNone, K::ckRead, K::ckSystem, K::ckWeb, K::ckWrite};
        EXPECT_FALSE(log.FileActive());
        EXPECT_FALSE(log.Active());
        add(K::ckRead);
        log.AddSystem(nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"Data_Demo_2024_03_05.log"}));
    EXPECT_EQ(FileEntries(Dir / "Data_Demo_2024_03_05.log").size(), 1u);

    // A directory that does not exist loses the entry, nothing more.
    Settings->Directory = Utf8ToStr((Dir / "missing").string());
    add(K::ckNone);
    EXPECT_FALSE(fs::exists(Dir / "missing"));
}

TEST_F(LogTest, ConsoleIgnoresTheSwitches) {
    Settings->Directory = u"";
    TLog log;
    // With a blank directory and ckNone outside the kinds set by SetUp, no file could take this
    // entry; the console has to show it regardless.
    log.SetConsoleActive(true);
    EXPECT_TRUE(log.Active());
    const THttpCommandStrings input = Strings({u"X", u"Pass=console-secret"});
    ::testing::internal::CaptureStdout();
    log.AddData(nullptr, E::ceInternal, K::ckNone, u"Demo", u"", false, nullptr, &input, nullptr, nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // 82 characters are the 80 asterisks, the line break and the bracket that opens the first
    // heading. The console gets the text form, masked like the file.
    EXPECT_EQ(out.substr(0, 82), std::string(80, '*') + "\n[");
    EXPECT_NE(out.find("\n  Kind=None\n[Input]\n  X\n  // *** Pass replaced in log ***\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("console-secret"), std::string::npos);
    EXPECT_TRUE(Files().empty());
}

TEST_F(LogTest, EntryAfterMidnightGoesToTheNewDay) {
    TStringList text;
    Lines json;
    // The entry is built one millisecond before midnight and written one millisecond after it. The
    // file is chosen by the clock at the time of writing, while the entry keeps the time at which
    // it was built.
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 3, 5, 23, 59, 59, 999)));
    LogBuildEntry(nullptr, E::ceApi, K::ckRead, u"Demo", u"", nullptr, nullptr, nullptr, nullptr, text, json);
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 3, 6, 0, 0, 0, 1)));
    TLog log;
    // This form of AddData takes an entry that is already built, so the moment of building and the
    // moment of writing can differ.
    log.AddData(K::ckRead, u"Demo", u"", false, text, json);
    EXPECT_EQ(Files(), (std::set<std::string>{"Data_Demo_2024_03_06.log"}));
    const auto entries = FileEntries(Dir / "Data_Demo_2024_03_06.log");
    ASSERT_EQ(entries.size(), 1u);
    // Index 3 is the local time, after the opening brace, the heading of the info section and the
    // id.
    EXPECT_EQ(entries[0][3], "    \"localdatetime\": \"2024-03-05 23:59:59\",");
}

TEST_F(LogTest, ConcurrentEntriesStayWhole) {
    constexpr int kThreads = 16;
    constexpr int kEntries = 200;
    FillRequest();
    // The thread and entry numbers make each input unique and let the check below build the same
    // one again. The filler makes entries longer, so that two writes running into each other would
    // be easier to notice.
    auto input = [](int thread, int entry) {
        return Strings({u"ShowTestThings", u"Thread=" + IntToStr(thread), u"Entry=" + IntToStr(entry),
                        u"Filler=" + TString(200, u'x')});
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEntries; ++i) {
                const THttpCommandStrings lines = input(t, i);
                // All threads write through the shared Log(), whereas the other direct tests use a
                // TLog of their own.
                Log().AddData(&Context, E::ceApi, K::ckRead, u"Demo", u"", false, &Text, &lines, &Output, &Statistic);
            }
        });
    for (std::thread& thread : threads) thread.join();

    // Every entry is exactly what was built for it, and each one is there once.
    const auto entries = FileEntries(Dir / "Data_Demo_2024_03_05.log");
    EXPECT_EQ(entries.size(), static_cast<size_t>(kThreads * kEntries));
    std::map<std::pair<int, int>, int> seen;
    // Leaves value alone unless the line starts with the name, so a -1 that remains means the line
    // is missing. stoi stops at the first character that is not a digit, so the quote and comma
    // behind the number do no harm: the line for "Thread=7" gives 7.
    auto number = [](const std::string& line, const std::string& name, int& value) {
        const std::string start = "    \"" + name + "=";
        if (line.rfind(start, 0) == 0) value = std::stoi(line.substr(start.size()));
    };
    for (const Lines& lines : entries) {
        int t = -1, i = -1;
        for (const std::string& line : lines) {
            number(line, "Thread", t);
            number(line, "Entry", i);
        }
        ASSERT_TRUE(t >= 0 && i >= 0) << lines.size();
        TStringList text;
        Lines json;
        const THttpCommandStrings built = input(t, i);
        // The clock is fixed, so an entry built now carries the same times as the one in the file,
        // and only the id can differ.
        LogBuildEntry(&Context, E::ceApi, K::ckRead, u"Demo", u"", &Text, &built, &Output, &Statistic, text, json);
        // The id is the third line of an entry; it gets the same mask that FileEntries puts in.
        json[2] = "    \"id\": <id>,";
        ASSERT_EQ(lines, json);
        ++seen[{t, i}];
    }
    // 16 threads with 200 entries each must give 3200 different pairs, each seen once: none lost
    // and none written twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEntries));
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1);
}

// ---- Through the command core ----------------------------------------------------------------

class TLogCommand : public TDataCommand {
public:
    // The command needs a Uid, so its run depends on the session that the test registers with the
    // host. The virtual LoadParameters called here is the one of this class, since a constructor
    // never reaches an override in a further derived class.
    explicit TLogCommand(THttpServerContext* context) : TDataCommand(context) {
        FId = u"5C2E8F61-3B4A-4D7E-9A10-2F6B8C4D1E73";
        FKind = THttpCommandKind::ckWrite;
        SetNeeded({THttpCommandNeeded::cnUid});
        LoadParameters();
        LoadFields(*this);
    }
    TString Name() const override { return u"Set Test Password"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {
        AddParameter(u"Dimension", THttpCommandParameterKind::pkString);
        AddParameter(u"Password", THttpCommandParameterKind::pkString);
    }
    void LoadFields(TDataCommand&) const override {}
    void Run() override {
        FOutput.Value(u"Uid", u"NEW-SESSION");  // as a connect answers; the log must not keep it
        // Ok goes in front of the value added before it, so the logged output has "OK" first and
        // the masked Uid line second.
        FOutput.Ok();
        FStatistic.Value(u"Changed", int32_t(1));
    }
};

TEST_F(LogTest, CommandExecuteWritesItsEntry) {
    auto host = std::make_shared<test::TFakeHost>();
    auto database = std::make_shared<test::TFakeDatabase>();
    auto user = std::make_shared<test::TFakeUser>();
    user->IndividualLog = true;
    host->Sessions[u"SESSION-UID"] = test::MakeSession(Context, "curl/8", database, user);
    test::THostScope scope(host);
    // Repeats the user agent that the session above was made with.
    Context.AddHeader("User-Agent", "curl/8");

    TLogCommand command(&Context);
    command.SetEndpoint(E::ceApi);
    // Covers the spellings a caller may send: a name in lower case and blanks around the "=". The
    // log must mask the password in this form too, and it shows the ordinary parameter with its
    // name in upper case.
    const TStringList input = {u"SetTestPassword", u"Uid=SESSION-UID", u"password = hunter2", u"dimension=Region"};
    command.Text().Assign({u"{\"Uid\": \"SESSION-UID\", \"Password\": \"hunter2\"}"});
    command.Input().Assign(input);
    command.Execute();
    ASSERT_TRUE(command.Success());

    EXPECT_EQ(Files(), (std::set<std::string>{"Data_Demo@Admin_2024_03_05.log"}));
    const auto entries = FileEntries(Dir / "Data_Demo@Admin_2024_03_05.log");
    ASSERT_EQ(entries.size(), 1u);
    const Lines& entry = entries[0];
    EXPECT_EQ(Section(entry, "  \"input\": ["),
              (Lines{"    \"SetTestPassword\",", "    \"// *** Uid replaced in log ***\",",
                     "    \"// *** Password replaced in log ***\",", "    \"DIMENSION=Region\""}));
    // The content line holds both a Uid and a password. It is replaced once as a whole, and the
    // notice names only the Uid.
    EXPECT_EQ(Section(entry, "  \"requestcontent\": ["), (Lines{"    \"*** Uid replaced in log ***\""}));
    EXPECT_EQ(Section(entry, "  \"output\": ["), (Lines{"    \"OK\",", "    \"// *** Uid replaced in log ***\""}));
    const Lines statistic = Section(entry, "  \"statistic\": [");
    ASSERT_EQ(statistic.size(), 2u);
    EXPECT_EQ(statistic[0], "    \"Changed=1\",");
    // The time taken is added behind the command's own statistic and varies from run to run, so
    // only its form is checked.
    EXPECT_TRUE(std::regex_match(statistic[1], std::regex(R"(    "Server Milliseconds=[0-9]+")")));
    EXPECT_EQ(Section(entry, "  \"responsestatus\": {"), (Lines{"    \"code\": 200,", "    \"reason\": \"OK\""}));
    for (const char* line : {"    \"database\": \"Demo\",", "    \"user\": \"Admin\",", "    \"kind\": \"Write\""})
        EXPECT_NE(std::find(entry.begin(), entry.end(), line), entry.end()) << line;
    const std::string bytes = ReadFile(Dir / "Data_Demo@Admin_2024_03_05.log");
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(bytes.find("SESSION-UID"), std::string::npos);
    EXPECT_EQ(bytes.find("NEW-SESSION"), std::string::npos);

    // Kind not switched on: the command runs, nothing is logged.
    Settings->Kinds = {K::ckRead};
    TLogCommand quiet(&Context);
    quiet.Input().Assign(input);
    quiet.Execute();
    EXPECT_TRUE(quiet.Success());
    EXPECT_EQ(FileEntries(Dir / "Data_Demo@Admin_2024_03_05.log").size(), 1u);
}

// The unknown-command answer has no checked session; its entry goes to the log of its Uid's session.
class TInfoHost : public TCommandHost {
public:
    bool FindConnectionInfo(const TString& uid, TString& databaseName, TString& userName,
                            bool& individualLog) override {
        // Knows just one Uid. For others it clears the outputs, and the entry then goes to the
        // file without a database or user.
        const bool found = uid == u"XYZ";
        databaseName = found ? u"Sales" : u"";
        userName = found ? u"Bob" : u"";
        individualLog = found;
        return found;
    }
};

TEST_F(LogTest, UnknownCommandLogsUnderItsSession) {
    test::THostScope scope(std::make_shared<TInfoHost>());
    Settings->Kinds = {K::ckError};  // the kind of the unknown-command answer
    Context.Reason = "Not Found";
    // Both commands fail in the same way and differ only in their Uid, so the two file names show
    // what the lookup in the host returned: "Sales" and "Bob" for "XYZ", nothing for "OTHER".
    for (const char16_t* uid : {u"XYZ", u"OTHER"}) {
        TDataUnknown command(&Context);
        command.SetEndpoint(E::ceApi);
        command.Input().Assign({u"Nothing Here", u"Uid=" + TString(uid)});
        command.Execute();
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"Data_Sales@Bob_2024_03_05.log", "Data_2024_03_05.log"}));
    const auto entries = FileEntries(Dir / "Data_Sales@Bob_2024_03_05.log");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Section(entries[0], "  \"responsestatus\": {"),
              (Lines{"    \"code\": 404,", "    \"reason\": \"Not Found\""}));
    // The answer's run drops the Uid line before the entry is written.
    EXPECT_EQ(Section(entries[0], "  \"input\": ["), (Lines{"    \"Nothing Here\""}));
}

}  // namespace
}  // namespace molvex
