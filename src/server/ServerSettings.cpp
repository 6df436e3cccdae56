#include "server/ServerSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/TypeEncoding.h"
#include "foundation/UtilEncoding.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "security/UtilPassword.h"
#include "server/UtilIp.h"
#include "server/UtilServer.h"

namespace molvex {

namespace {

constexpr int32_t kDefaultDataServicePort = 8700;
// What one request may create is held in memory at once and under the write lock: ten million
// records stay within a few hundred megabytes and seconds.
constexpr int64_t kDefaultDataServiceMaxCreateRecords = 10000000;
// An answer is built whole before it is sent: the bound keeps one request from taking the memory.
constexpr int64_t kDefaultDataServiceMaxAnswerBytes = 256LL * 1024 * 1024;
// Enough for any logon, yet a request nobody has logged on for cannot make the server read much.
constexpr int64_t kDefaultDataServiceMaxAnonymousBody = 1024 * 1024;
constexpr int32_t kDefaultDataServiceMaxNameLength = 1000;
// A stored command may run itself: its calls could otherwise double at every level of nesting and
// hold the write lock for days. The whole run holds the write lock, and with reads and writes
// logged each call writes its own entry: a hundred thousand calls end within seconds.
constexpr int64_t kDefaultDataServiceMaxInternalCommands = 100000;
// Far longer than any line of records, yet one line cannot make an import hold gigabytes.
constexpr int32_t kDefaultDataServiceMaxLineLength = 1024 * 1024;
constexpr int32_t kMaxDataServiceMaxLineLength = 1024 * 1024 * 1024;
constexpr int32_t kDefaultPasswordThreads = 2;
constexpr int32_t kDefaultWebServicePort = 80;
constexpr int32_t kDefaultAutoDisconnect = 240;
constexpr int32_t kDefaultIndyMaxConnections = 10000;
// A control file without the line gets a tenth of the default limit.
constexpr int32_t kLoadedIndyMaxConnections = 1000;
constexpr int32_t kDefaultIndyThreadPool = 100;
// Generous for imports sent in the body, yet a bound on what one request can make the server hold.
constexpr int32_t kDefaultMaxRequestMegabytes = 256;
constexpr int32_t kDefaultScriptMaxSeconds = 3600;
constexpr int32_t kDefaultScriptMaxMegabytes = 1024;
constexpr int32_t kDefaultScriptMaxRunsPerUser = 8;
constexpr int32_t kDefaultScriptMaxRunsPerDatabase = 32;
// A line costs the server far more than its bytes, so their number is bounded on its own.
constexpr int32_t kDefaultMaxRequestLines = 1000000;
// As long as the idle time: a client that trickles its request is cut off like an idle one.
constexpr int32_t kDefaultRequestSeconds = 60;
// Enough for a busy proxy, yet one client cannot take every connection.
constexpr int32_t kDefaultMaxConnectionsPerIp = 2000;
// Answers their clients have not read yet: four of the largest an answer may be by default in all,
// and a quarter of one per client address (a larger one goes out while its client reads).
constexpr int32_t kDefaultMaxUnreadMegabytes = 1024;
constexpr int32_t kDefaultMaxUnreadMegabytesPerIp = 64;
constexpr int32_t kMaxUnreadMegabytes = 1048576;
// The iterations OWASP recommends for PBKDF2-HMAC-SHA512.
constexpr int32_t kDefaultPasswordIterations = 210000;
// NIST's least count for PBKDF2: below it a stolen control file gives its passwords away at once.
constexpr int32_t kMinPasswordIterations = 1000;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The numeric keys of the control file with the values they may hold and the default a value
// outside them gets. Each lower end still lets the server serve: a request holds the lines and
// bytes of a logon, an answer a page of a table, a name the ones any database needs. 0 stands for
// "no limit" in the connection limits and for "a thread per connection" in the thread pool.
struct TNumberKey {
    std::u16string_view Key;
    int64_t Min;
    int64_t Max;
    int64_t Default;
};
constexpr TNumberKey kNumberKeys[] = {
    {u"PasswordIterations", kMinPasswordIterations, kMaxPasswordIterations, kDefaultPasswordIterations},
    {u"PasswordThreads", 1, 64, kDefaultPasswordThreads},
    {u"DataServicePort", 1, 65535, kDefaultDataServicePort},
    // Its upper end and default are the number of processors, filled in when asked.
    {u"DataServiceMaxThreadsPerQuery", 1, 0, 0},
    {u"DataServiceMaxCreateRecords", 1, 1000000000000, kDefaultDataServiceMaxCreateRecords},
    {u"DataServiceMaxAnswerBytes", 65536, 1099511627776, kDefaultDataServiceMaxAnswerBytes},
    {u"DataServiceMaxAnonymousBody", 1024, 1073741824, kDefaultDataServiceMaxAnonymousBody},
    {u"DataServiceMaxNameLength", 32, 1000000, kDefaultDataServiceMaxNameLength},
    {u"DataServiceMaxInternalCommands", 1, 1000000000000, kDefaultDataServiceMaxInternalCommands},
    {u"DataServiceMaxLineLength", 1024, kMaxDataServiceMaxLineLength, kDefaultDataServiceMaxLineLength},
    {u"ScriptMaxSeconds", 1, 31536000, kDefaultScriptMaxSeconds},
    {u"ScriptMaxMegabytes", 1, 1048576, kDefaultScriptMaxMegabytes},
    // 0: no limit.
    {u"ScriptMaxRunsPerUser", 0, 100000, kDefaultScriptMaxRunsPerUser},
    {u"ScriptMaxRunsPerDatabase", 0, 100000, kDefaultScriptMaxRunsPerDatabase},
    {u"WebServicePort", 1, 65535, kDefaultWebServicePort},
    {u"AutoDisconnect", 5, 10080, kDefaultAutoDisconnect},
    {u"BuiltInMaxConnections", 0, 1000000, kDefaultIndyMaxConnections},
    {u"BuiltInThreadPool", 0, 10000, kDefaultIndyThreadPool},
    {u"BuiltInMaxRequestMegabytes", 1, 4096, kDefaultMaxRequestMegabytes},
    {u"BuiltInMaxRequestLines", 1000, 100000000, kDefaultMaxRequestLines},
    {u"BuiltInRequestSeconds", 1, 3600, kDefaultRequestSeconds},
    {u"BuiltInMaxConnectionsPerIp", 0, 1000000, kDefaultMaxConnectionsPerIp},
    {u"BuiltInMaxUnreadMegabytes", 1, kMaxUnreadMegabytes, kDefaultMaxUnreadMegabytes},
    {u"BuiltInMaxUnreadMegabytesPerIp", 1, kMaxUnreadMegabytes, kDefaultMaxUnreadMegabytesPerIp},
};

bool IsPort(int32_t port) { return port >= 0 && port <= 65535; }

// Inserts at its sorted place; false when an entry of the same text, case ignored, is there.
bool AddSorted(TStringList& list, TStringView text) {
    auto at = std::lower_bound(list.begin(), list.end(), text,
                               [](const TString& entry, TStringView value) { return StrCompareKey(entry, value) < 0; });
    if (at != list.end() && StrCompareKey(*at, text) == 0) return false;
    list.insert(at, TString(text));
    return true;
}

// Decimal digits with an optional sign. A number too large for 64 bits is one all the same, set to
// the end its sign points to, which no range reaches.
bool TryDecimal(TStringView text, int64_t& value) {
    value = 0;
    const bool negative = text.starts_with(u'-');
    if (negative || text.starts_with(u'+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        const int64_t digit = c - u'0';
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    if (negative) value = value == INT64_MAX ? INT64_MIN : -value;
    return true;
}

// Strict: a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF or a
// sequence cut short is no UTF-8.
bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07u;
        else
            return false;
        if (bytes.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// False for an odd number of bytes or a surrogate without its partner.
bool DecodeUtf16(std::string_view bytes, bool bigEndian, TString& text) {
    if (bytes.size() % 2 != 0) return false;
    text.resize(bytes.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = [&](size_t at) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[at])); };
        const char16_t first = byte(2 * i), second = byte(2 * i + 1);
        text[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (low || (high && (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF))) return false;
        if (high) ++i;
    }
    return true;
}

// The control file's text in the coding its byte order mark names. Without a mark a NUL byte beside
// the first character tells UTF-16: every line starts with an ASCII key or comment. A NUL character
// is no text in any coding, so a file of another coding that slipped through is refused as well.
bool DecodeControlText(std::string_view bytes, TString& text) {
    size_t bomLength = 0;
    std::optional<TTextEncoding> encoding = EncodingFromBom(bytes, bomLength);
    bytes.remove_prefix(bomLength);
    if (!encoding && bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0))
        encoding = bytes[1] == 0 ? TTextEncoding::teUtf16LE : TTextEncoding::teUtf16BE;
    bool decoded = false;
    if (encoding == TTextEncoding::teUtf16LE || encoding == TTextEncoding::teUtf16BE) {
        decoded = DecodeUtf16(bytes, encoding == TTextEncoding::teUtf16BE, text);
    } else if (IsUtf8(bytes)) {
        text = Utf8ToStr(bytes);
        decoded = true;
    }
    return decoded && text.find(u'\0') == TString::npos;
}

bool IsComment(TStringView line) {
    return line.starts_with(u"#") || line.starts_with(u"//") || line.starts_with(u"--");
}

// A scrambled password from an older file, hashed as a new password is, with the iterations read
// so far. A value that does not unscramble is no password: taking it as the empty one would open
// the account.
bool HashScrambledPassword(const TString& scrambled, int32_t iterations, TString& hash) {
    const TString password = UnscrambleString(scrambled);
    if (password.empty()) return false;
    hash = HashPassword(password, iterations);
    return true;
}

TString SystemErrorText(int error) { return Utf8ToStr(std::generic_category().message(error)); }

TString FileFailure(std::u16string_view what, const TString& path, int error) {
    return TString(what) + u" \"" + path + u"\". " + SystemErrorText(error);
}

bool ReadWholeFile(const TString& path, std::string& bytes, TString& error) {
    std::unique_ptr<TReadableFile> file = FileSystem().NewReadableFile(path, error);
    if (!file) return false;
    bytes.clear();
    char buffer[16384];
    for (;;) {
        size_t got = 0;
        if (!file->Read(buffer, sizeof(buffer), got, error)) {
            error = u"Cannot read file \"" + FileToSlash(path) + u"\". " + error;
            return false;
        }
        if (got == 0) return true;
        bytes.append(buffer, got);
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            if (count == 0) errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

bool SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return synced;
}

// The file holds the built-in users' password hashes, so it is created for the owner alone, and
// under a new name beside the target, so the target is either the old file or the whole new one.
bool ReplaceFileOwnerOnly(const TString& path, std::string_view bytes, TString& error) {
    const std::string target = StrToUtf8(path);
    std::vector<char> temporary(target.begin(), target.end());
    for (char c : std::string_view(".XXXXXX")) temporary.push_back(c);
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = FileFailure(u"Cannot create file", path, errno);
        return false;
    }
    const auto fail = [&](std::u16string_view what) {
        error = FileFailure(what, path, errno);
        ::unlink(temporary.data());
        return false;
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return fail(u"Cannot write file");
    }
    if (::close(fd) != 0) return fail(u"Cannot write file");
    if (::rename(temporary.data(), target.c_str()) != 0) return fail(u"Cannot replace file");
    if (!SyncDirectoryOf(target)) {
        error = FileFailure(u"Cannot write file", path, errno);
        return false;
    }
    return true;
}

}  // namespace

TServerSettings::TServerSettings() {
    ListLocalIps(FSystemIps);
    std::sort(FSystemIps.begin(), FSystemIps.end(),
              [](const TString& a, const TString& b) { return StrCompareKey(a, b) < 0; });
    Reset();
    FIndyMaxConnections = kDefaultIndyMaxConnections;
    FCors = {u"*"};
}

TServerSettings::TServerSettings(const TString& controlFile) : TServerSettings() { LoadControlFile(controlFile); }

bool TServerSettings::AddDirectory(TStringView directory) {
    for (const TString& entry : FDirectories)
        if (StrSameNoTrim(entry, directory)) return false;
    FDirectories.emplace_back(directory);
    return true;
}

void TServerSettings::SetDataServicePort(int32_t port) {
    FDataServicePort = IsPort(port) ? port : kDefaultDataServicePort;
}

void TServerSettings::SetDataServiceMaxThreadsPerQuery(int32_t threads) {
    const int32_t processors = GetProcessorCount();
    FDataServiceMaxThreadsPerQuery = threads <= 0 || threads > processors ? processors : threads;
}

void TServerSettings::SetDataServiceMaxCreateRecords(int64_t records) {
    FDataServiceMaxCreateRecords = records <= 0 ? kDefaultDataServiceMaxCreateRecords : records;
}

void TServerSettings::SetDataServiceMaxAnswerBytes(int64_t bytes) {
    FDataServiceMaxAnswerBytes = bytes <= 0 ? kDefaultDataServiceMaxAnswerBytes : bytes;
}

void TServerSettings::SetDataServiceMaxAnonymousBody(int64_t bytes) {
    FDataServiceMaxAnonymousBody = bytes <= 0 ? kDefaultDataServiceMaxAnonymousBody : bytes;
}

void TServerSettings::SetDataServiceMaxNameLength(int32_t length) {
    FDataServiceMaxNameLength = std::clamp(length, 1, 1000000);
}

void TServerSettings::SetDataServiceMaxInternalCommands(int64_t commands) {
    FDataServiceMaxInternalCommands = commands <= 0 ? kDefaultDataServiceMaxInternalCommands : commands;
}

void TServerSettings::SetDataServiceMaxLineLength(int32_t length) {
    FDataServiceMaxLineLength =
        length <= 0 ? kDefaultDataServiceMaxLineLength : std::min(length, kMaxDataServiceMaxLineLength);
}

void TServerSettings::SetWebServicePort(int32_t port) {
    FWebServicePort = IsPort(port) ? port : kDefaultWebServicePort;
}

void TServerSettings::SetAutoDisconnect(int32_t minutes) {
    FAutoDisconnect = minutes < 5 || minutes > 10080 ? kDefaultAutoDisconnect : minutes;
}

bool TServerSettings::AddIndyIp(TStringView ip) { return AddSorted(FIndyIps, ip); }

void TServerSettings::SetIndyMaxConnections(int32_t connections) {
    FIndyMaxConnections = std::clamp(connections, 0, 1000000);
}

void TServerSettings::SetIndyThreadPool(int32_t threads) { FIndyThreadPool = std::clamp(threads, 0, 10000); }

void TServerSettings::SetMaxRequestMegabytes(int32_t megabytes) {
    FMaxRequestMegabytes = std::clamp(megabytes, 1, 4096);
}

void TServerSettings::SetMaxRequestLines(int32_t lines) { FMaxRequestLines = std::clamp(lines, 1, 100000000); }

void TServerSettings::SetRequestSeconds(int32_t seconds) { FRequestSeconds = std::clamp(seconds, 1, 3600); }

void TServerSettings::SetMaxConnectionsPerIp(int32_t connections) {
    FMaxConnectionsPerIp = std::clamp(connections, 0, 1000000);
}

void TServerSettings::SetMaxUnreadMegabytes(int32_t megabytes) {
    FMaxUnreadMegabytes = std::clamp(megabytes, 1, kMaxUnreadMegabytes);
}

void TServerSettings::SetMaxUnreadMegabytesPerIp(int32_t megabytes) {
    FMaxUnreadMegabytesPerIp = std::clamp(megabytes, 1, kMaxUnreadMegabytes);
}

void TServerSettings::SetPasswordIterations(int32_t iterations) {
    FPasswordIterations = std::clamp(iterations, 1, kMaxPasswordIterations);
}

void TServerSettings::SetPasswordThreads(int32_t threads) { FPasswordThreads = std::clamp(threads, 1, 64); }

bool TServerSettings::SetBuiltInPassword(bool sysTech, TStringView password, TString& error) {
    error.clear();
    if (password.empty())
        error = u"Empty password.";
    else if (password.find(u' ') != TStringView::npos)
        error = u"Password contains blanks.";
    if (!error.empty()) return false;
    (sysTech ? FSysTechPasswordHash : FSysPasswordHash) = HashPassword(password, FPasswordIterations);
    return true;
}

bool TServerSettings::HasInitialPassword(bool sysTech) const {
    // The very hash a control file without hash lines stands for: a password an administrator set
    // is their choice, whatever it is, and this check costs no PBKDF2 run.
    return SameHash(sysTech ? FSysTechPasswordHash : FSysPasswordHash,
                    Sha512BuiltInPasswordHash(sysTech, kInitialBuiltInPassword));
}

void TServerSettings::SetScriptMaxSeconds(int32_t seconds) { FScriptMaxSeconds = std::clamp(seconds, 1, 31536000); }

void TServerSettings::SetScriptMaxMegabytes(int32_t megabytes) {
    FScriptMaxMegabytes = std::clamp(megabytes, 1, 1048576);
}

void TServerSettings::SetScriptMaxRunsPerUser(int32_t runs) { FScriptMaxRunsPerUser = std::clamp(runs, 0, 100000); }

void TServerSettings::SetScriptMaxRunsPerDatabase(int32_t runs) {
    FScriptMaxRunsPerDatabase = std::clamp(runs, 0, 100000);
}

bool TServerSettings::AddScriptProgram(TStringView program) {
    if (!program.starts_with(u'/') ||
        std::find(FScriptPrograms.begin(), FScriptPrograms.end(), program) != FScriptPrograms.end())
        return false;
    FScriptPrograms.emplace_back(program);
    return true;
}

bool TServerSettings::AddProxyIp(TStringView ip) { return AddSorted(FProxyIps, ip); }

bool TServerSettings::AddCors(TStringView origin) { return AddSorted(FCors, origin); }

void TServerSettings::Reset() {
    FParallel = true;
    FDirectories.clear();
    FSysPasswordHash = Sha512BuiltInPasswordHash(false, kInitialBuiltInPassword);
    FSysTechPasswordHash = Sha512BuiltInPasswordHash(true, kInitialBuiltInPassword);
    FPasswordIterations = kDefaultPasswordIterations;
    FPasswordThreads = kDefaultPasswordThreads;
    FDataService = true;
    FDataServicePort = kDefaultDataServicePort;
    FDataServiceMaxThreadsPerQuery = GetProcessorCount();
    FDataServiceMaxCreateRecords = kDefaultDataServiceMaxCreateRecords;
    FDataServiceMaxAnswerBytes = kDefaultDataServiceMaxAnswerBytes;
    FDataServiceMaxAnonymousBody = kDefaultDataServiceMaxAnonymousBody;
    FDataServiceMaxNameLength = kDefaultDataServiceMaxNameLength;
    FDataServiceMaxInternalCommands = kDefaultDataServiceMaxInternalCommands;
    FDataServiceMaxLineLength = kDefaultDataServiceMaxLineLength;
    FWebService = false;
    FWebServicePort = kDefaultWebServicePort;
    FWebServiceDirectory.clear();
    FServerType = TServerType::stIndy;
    FAutoDisconnect = kDefaultAutoDisconnect;
    FIndyIps.clear();
    FIndyMaxConnections = kLoadedIndyMaxConnections;
    FIndyThreadPool = kDefaultIndyThreadPool;
    FMaxRequestMegabytes = kDefaultMaxRequestMegabytes;
    FMaxRequestLines = kDefaultMaxRequestLines;
    FRequestSeconds = kDefaultRequestSeconds;
    FMaxConnectionsPerIp = kDefaultMaxConnectionsPerIp;
    FMaxUnreadMegabytes = kDefaultMaxUnreadMegabytes;
    FMaxUnreadMegabytesPerIp = kDefaultMaxUnreadMegabytesPerIp;
    FIndyTls = false;
    FIndyTlsCertificateFile.clear();
    FIndyTlsKeyFile.clear();
    FIndyTlsKeyPassword.clear();
    FIndyTlsRootCertificateFile.clear();
    FIndyTlsDhParametersFile.clear();
    FHttpSysTls = false;
    FProxy = true;
    FProxyIps.clear();
    FCors.clear();
    FCsrfServerHeader = u"CSRF-Token";
    FCsrfClientHeader = u"X-CSRF-Token";
    FDynamicUserAgent = false;
    FDynamicClientIp = false;
    FClientIps.Clear();
    FLogDirectory.clear();
    FLog = {};
    FScriptMaxSeconds = kDefaultScriptMaxSeconds;
    FScriptMaxMegabytes = kDefaultScriptMaxMegabytes;
    FScriptMaxRunsPerUser = kDefaultScriptMaxRunsPerUser;
    FScriptMaxRunsPerDatabase = kDefaultScriptMaxRunsPerDatabase;
    FScriptPrograms.clear();
    FPriority = u"Normal";
    FServiceName = u"MolvexServer";
    FStarted = 0;
}

// Every key the name matches is applied, in the order of the control file's sections; older key
// names are read too.
bool TServerSettings::ApplyLine(TStringView name, const TString& value) {
    bool known = false;
    const bool apply = !value.empty();
    const auto is = [name, apply, &known](std::initializer_list<TStringView> keys) {
        for (TStringView key : keys)
            if (StrSameNoTrim(name, key)) {
                known = true;
                return apply;
            }
        return false;
    };
    const auto logKind = [this, &value](THttpCommandKind kind) {
        if (StrToBoolean(value)) FLog.Include(kind);
    };
    // Every key of 32 bits has a range within them.
    const auto number = [this, &value](TStringView key) { return static_cast<int32_t>(LineNumber(key, value)); };

    if (is({u"Parallel"})) FParallel = StrToBoolean(value);
    if (StrStarts(u"DatabaseDirectory", name) || StrStarts(u"Directory", name)) {
        known = true;
        if (apply) AddDirectory(value);
    }
    if (is({u"SysPasswordHash"})) FSysPasswordHash = value;
    if (is({u"SysTechPasswordHash"})) FSysTechPasswordHash = value;
    if (is({u"SysPassword"})) HashScrambledPassword(value, FPasswordIterations, FSysPasswordHash);
    if (is({u"SysTechPassword"})) HashScrambledPassword(value, FPasswordIterations, FSysTechPasswordHash);
    if (is({u"PasswordIterations"})) SetPasswordIterations(number(u"PasswordIterations"));
    if (is({u"PasswordThreads"})) SetPasswordThreads(number(u"PasswordThreads"));
    if (is({u"DataService", u"DataServer"})) FDataService = StrToBoolean(value);
    if (is({u"DataServicePort", u"DataServerPort"})) SetDataServicePort(number(u"DataServicePort"));
    if (is({u"DataServiceMaxThreadsPerQuery", u"DataServiceMaxThreads", u"DataServerMaxThreads"}))
        SetDataServiceMaxThreadsPerQuery(number(u"DataServiceMaxThreadsPerQuery"));
    if (is({u"DataServiceMaxCreateRecords"}))
        SetDataServiceMaxCreateRecords(LineNumber(u"DataServiceMaxCreateRecords", value));
    if (is({u"DataServiceMaxAnswerBytes"}))
        SetDataServiceMaxAnswerBytes(LineNumber(u"DataServiceMaxAnswerBytes", value));
    if (is({u"DataServiceMaxAnonymousBody"}))
        SetDataServiceMaxAnonymousBody(LineNumber(u"DataServiceMaxAnonymousBody", value));
    if (is({u"DataServiceMaxNameLength"})) SetDataServiceMaxNameLength(number(u"DataServiceMaxNameLength"));
    if (is({u"DataServiceMaxInternalCommands"}))
        SetDataServiceMaxInternalCommands(LineNumber(u"DataServiceMaxInternalCommands", value));
    if (is({u"DataServiceMaxLineLength"})) SetDataServiceMaxLineLength(number(u"DataServiceMaxLineLength"));
    if (is({u"WebService", u"WebServer"})) FWebService = StrToBoolean(value);
    if (is({u"WebServicePort", u"WebServerPort"})) SetWebServicePort(number(u"WebServicePort"));
    if (is({u"WebServiceDirectory", u"WebServerDirectory"})) FWebServiceDirectory = value;
    if (is({u"ServerType"})) FServerType = TextToServerType(value);
    if (is({u"AutoDisconnect"})) SetAutoDisconnect(number(u"AutoDisconnect"));
    if (is({u"BuiltInIp", u"IndyIp"}) && IsLocalIp(FSystemIps, value)) AddIndyIp(value);
    if (is({u"BuiltInMaxConnections", u"IndyMaxConnections"})) SetIndyMaxConnections(number(u"BuiltInMaxConnections"));
    if (is({u"BuiltInThreadPool", u"IndyThreadPool"})) SetIndyThreadPool(number(u"BuiltInThreadPool"));
    if (is({u"BuiltInMaxRequestMegabytes"})) SetMaxRequestMegabytes(number(u"BuiltInMaxRequestMegabytes"));
    if (is({u"BuiltInMaxRequestLines"})) SetMaxRequestLines(number(u"BuiltInMaxRequestLines"));
    if (is({u"BuiltInRequestSeconds"})) SetRequestSeconds(number(u"BuiltInRequestSeconds"));
    if (is({u"BuiltInMaxConnectionsPerIp"})) SetMaxConnectionsPerIp(number(u"BuiltInMaxConnectionsPerIp"));
    if (is({u"BuiltInMaxUnreadMegabytes"})) SetMaxUnreadMegabytes(number(u"BuiltInMaxUnreadMegabytes"));
    if (is({u"BuiltInMaxUnreadMegabytesPerIp"})) SetMaxUnreadMegabytesPerIp(number(u"BuiltInMaxUnreadMegabytesPerIp"));
    if (is({u"BuiltInTls", u"IndyTls"})) FIndyTls = StrToBoolean(value);
    if (is({u"BuiltInTlsCertificateFile", u"BuiltInTlsCertFile", u"BuiltInTlsPublicCertificate", u"IndyTlsCertFile"}))
        FIndyTlsCertificateFile = value;
    if (is({u"BuiltInTlsKeyFile", u"BuiltInTlsPrivateKey", u"IndyTlsKeyFile"})) FIndyTlsKeyFile = value;
    if (is({u"BuiltInTlsKeyPassword", u"BuiltInTlsPassword", u"IndyTlsPassword"}))
        FIndyTlsKeyPassword = UnscrambleString(value);
    if (is({u"BuiltInTlsRootCertificateFile", u"BuiltInTlsRootCertFile", u"BuiltInTlsRootCertificate",
            u"IndyTlsRootCertFile"}))
        FIndyTlsRootCertificateFile = value;
    if (is({u"BuiltInTlsDhParametersFile", u"BuiltInTlsDhParameters"})) FIndyTlsDhParametersFile = value;
    if (is({u"HttpSysTls"})) FHttpSysTls = StrToBoolean(value);
    if (is({u"Proxy"})) FProxy = StrToBoolean(value);
    if (is({u"ProxyIp"})) AddProxyIp(value);
    if (is({u"Cors"})) AddCors(value);
    if (is({u"CsrfServerHeader"})) FCsrfServerHeader = value;
    if (is({u"CsrfClientHeader"})) FCsrfClientHeader = value;
    if (is({u"DynamicUserAgent"})) FDynamicUserAgent = StrToBoolean(value);
    if (is({u"DynamicClientIp"})) FDynamicClientIp = StrToBoolean(value);
    // A line that is no address or range, or one read before, is dropped.
    if (is({u"AllowedClientIp"})) FClientIps.AddRange(value);
    if (is({u"LogDirectory"})) FLogDirectory = value;
    if (is({u"LogSystem"})) logKind(THttpCommandKind::ckSystem);
    if (is({u"LogConnect"})) logKind(THttpCommandKind::ckConnect);
    if (is({u"LogRead"})) logKind(THttpCommandKind::ckRead);
    if (is({u"LogWrite"})) logKind(THttpCommandKind::ckWrite);
    if (is({u"LogError"})) logKind(THttpCommandKind::ckError);
    if (is({u"LogWeb", u"LogRequest"})) logKind(THttpCommandKind::ckWeb);
    if (is({u"ScriptMaxSeconds"})) SetScriptMaxSeconds(number(u"ScriptMaxSeconds"));
    if (is({u"ScriptMaxMegabytes"})) SetScriptMaxMegabytes(number(u"ScriptMaxMegabytes"));
    if (is({u"ScriptMaxRunsPerUser"})) SetScriptMaxRunsPerUser(number(u"ScriptMaxRunsPerUser"));
    if (is({u"ScriptMaxRunsPerDatabase"})) SetScriptMaxRunsPerDatabase(number(u"ScriptMaxRunsPerDatabase"));
    if (is({u"ScriptProgram"})) AddScriptProgram(value);
    if (is({u"Priority"})) FPriority = NormalizePriorityName(value);
    if (is({u"ServiceName"})) FServiceName = value;
    return known;
}

bool TServerSettings::NumberRange(TStringView key, TNumberRange& range) {
    for (const TNumberKey& entry : kNumberKeys) {
        if (entry.Key != key) continue;
        range = {entry.Min, entry.Max, entry.Default};
        if (range.Max == 0) range.Max = range.Default = GetProcessorCount();
        return true;
    }
    return false;
}

bool TServerSettings::ReadNumber(TStringView key, TStringView value, int64_t& number, TString& error) {
    error.clear();
    TNumberRange range;
    if (!NumberRange(key, range)) {
        error = u"Unknown setting '" + TString(key) + u"'.";
        return false;
    }
    const TString text = StrTrim(value);
    const TString bounds = u" (" + IntToStr(range.Min) + u" to " + IntToStr(range.Max) + u").";
    if (!TryDecimal(text, number))
        error = TString(key) + u"=" + text + u" is no number" + bounds;
    else if (number < range.Min || number > range.Max)
        error = TString(key) + u"=" + text + u" is out of range" + bounds;
    return error.empty();
}

int64_t TServerSettings::LineNumber(TStringView key, const TString& value) {
    int64_t number = 0;
    TString reason;
    if (ReadNumber(key, value, number, reason)) return number;
    TNumberRange range;
    NumberRange(key, range);
    FCorrections.push_back(reason + u" The default " + IntToStr(range.Default) + u" is used.");
    return range.Default;
}

bool TServerSettings::LoadControlFile(const TString& file) {
    TString error;
    return LoadControlFile(file, error);
}

bool TServerSettings::LoadControlFile(const TString& file, TString& error) {
    error.clear();
    FLoadError.clear();
    FCorrections.clear();
    if (StrTrim(file).empty() || !FileSystem().FileExists(file)) return false;
    Reset();
    std::string bytes;
    TString text;
    if (!ReadWholeFile(file, bytes, error)) {
        FLoadError = error;
        return false;
    }
    if (!DecodeControlText(bytes, text)) {
        error = FLoadError = u"Cannot read file \"" + FileToSlash(file) + u"\". It is no text in UTF-8 or UTF-16.";
        return false;
    }
    TStringList lines;
    StrSplitLines(text, lines);
    bool blank = true, keyed = false;
    for (const TString& rawLine : lines) {
        const TString line = StrTrim(rawLine);
        if (!line.empty()) blank = false;
        if (IsComment(line)) continue;
        const size_t equals = line.find(u'=');
        if (equals == TString::npos) continue;
        const TString value = StrTrim(TStringView(line).substr(equals + 1));
        if (ApplyLine(StrTrim(TStringView(line).substr(0, equals)), value)) keyed = true;
    }
    // Text without a single key is no control file, or one read in the wrong coding (a UTF-16
    // mark or a NUL byte before UTF-8 text): written back, its databases and password hashes
    // would give way to the defaults.
    if (!blank && !keyed) {
        error = FLoadError = u"Cannot read file \"" + FileToSlash(file) + u"\". It holds no setting of a control file.";
        return false;
    }
    FControlFile = file;
    return true;
}

TStringList TServerSettings::ControlLines() const {
    TStringList lines;
    // A line break inside a value would start a line of its own when the file is read.
    const auto add = [&lines](std::u16string_view name, TStringView value) {
        lines.push_back(TString(name) + u"=" + StrRemoveLineBreaks(value));
    };
    const auto addLog = [&](std::u16string_view name, THttpCommandKind kind) {
        add(name, StrBool(FLog.Contains(kind)));
    };

    lines.push_back(u"# Databases");
    add(u"Parallel", StrBool(FParallel));
    for (const TString& directory : FDirectories) add(u"DatabaseDirectory", directory);
    lines.push_back(u"# Passwords");
    add(u"SysPasswordHash", FSysPasswordHash);
    add(u"SysTechPasswordHash", FSysTechPasswordHash);
    add(u"PasswordIterations", IntToStr(FPasswordIterations));
    add(u"PasswordThreads", IntToStr(FPasswordThreads));
    lines.push_back(u"# Services");
    add(u"DataService", StrBool(FDataService));
    add(u"DataServicePort", IntToStr(FDataServicePort));
    add(u"DataServiceMaxThreadsPerQuery", IntToStr(FDataServiceMaxThreadsPerQuery));
    add(u"DataServiceMaxCreateRecords", IntToStr(FDataServiceMaxCreateRecords));
    add(u"DataServiceMaxAnswerBytes", IntToStr(FDataServiceMaxAnswerBytes));
    add(u"DataServiceMaxAnonymousBody", IntToStr(FDataServiceMaxAnonymousBody));
    add(u"DataServiceMaxNameLength", IntToStr(FDataServiceMaxNameLength));
    add(u"DataServiceMaxInternalCommands", IntToStr(FDataServiceMaxInternalCommands));
    add(u"DataServiceMaxLineLength", IntToStr(FDataServiceMaxLineLength));
    // What one script run may take, how many may run at once, and the programs scripts may start.
    add(u"ScriptMaxSeconds", IntToStr(FScriptMaxSeconds));
    add(u"ScriptMaxMegabytes", IntToStr(FScriptMaxMegabytes));
    add(u"ScriptMaxRunsPerUser", IntToStr(FScriptMaxRunsPerUser));
    add(u"ScriptMaxRunsPerDatabase", IntToStr(FScriptMaxRunsPerDatabase));
    for (const TString& program : FScriptPrograms) add(u"ScriptProgram", program);
    add(u"WebService", StrBool(FWebService));
    add(u"WebServicePort", IntToStr(FWebServicePort));
    add(u"WebServiceDirectory", FWebServiceDirectory);
    lines.push_back(u"# Server");
    add(u"ServerType", ServerTypeToText(FServerType));
    add(u"AutoDisconnect", IntToStr(FAutoDisconnect));
    lines.push_back(u"# Server, BuiltIn Server IPs");
    for (const TString& ip : FIndyIps) add(u"BuiltInIp", ip);
    lines.push_back(u"# Server, BuiltIn Connection");
    add(u"BuiltInMaxConnections", IntToStr(FIndyMaxConnections));
    add(u"BuiltInThreadPool", IntToStr(FIndyThreadPool));
    add(u"BuiltInMaxRequestMegabytes", IntToStr(FMaxRequestMegabytes));
    add(u"BuiltInMaxRequestLines", IntToStr(FMaxRequestLines));
    add(u"BuiltInRequestSeconds", IntToStr(FRequestSeconds));
    add(u"BuiltInMaxConnectionsPerIp", IntToStr(FMaxConnectionsPerIp));
    add(u"BuiltInMaxUnreadMegabytes", IntToStr(FMaxUnreadMegabytes));
    add(u"BuiltInMaxUnreadMegabytesPerIp", IntToStr(FMaxUnreadMegabytesPerIp));
    lines.push_back(u"# Server, BuiltIn TLS");
    add(u"BuiltInTls", StrBool(FIndyTls));
    add(u"BuiltInTlsCertificateFile", FIndyTlsCertificateFile);
    add(u"BuiltInTlsKeyFile", FIndyTlsKeyFile);
    add(u"BuiltInTlsKeyPassword", ScrambleString(FIndyTlsKeyPassword));
    add(u"BuiltInTlsRootCertificateFile", FIndyTlsRootCertificateFile);
    add(u"BuiltInTlsDhParametersFile", FIndyTlsDhParametersFile);
    lines.push_back(u"# Server, HTTP.sys (Windows)");
    add(u"HttpSysTls", StrBool(FHttpSysTls));
    lines.push_back(u"# Security, Proxy");
    add(u"Proxy", StrBool(FProxy));
    for (const TString& ip : FProxyIps) add(u"ProxyIp", ip);
    lines.push_back(u"# Security, CORS");
    for (const TString& origin : FCors) add(u"Cors", origin);
    lines.push_back(u"# Security, CSRF");
    add(u"CsrfServerHeader", FCsrfServerHeader);
    add(u"CsrfClientHeader", FCsrfClientHeader);
    lines.push_back(u"# Security, Client");
    add(u"DynamicUserAgent", StrBool(FDynamicUserAgent));
    add(u"DynamicClientIp", StrBool(FDynamicClientIp));
    for (size_t i = 0; i < FClientIps.Count(); ++i) add(u"AllowedClientIp", FClientIps.Strings(i));
    lines.push_back(u"# Log");
    add(u"LogDirectory", FLogDirectory);
    addLog(u"LogSystem", THttpCommandKind::ckSystem);
    addLog(u"LogConnect", THttpCommandKind::ckConnect);
    addLog(u"LogRead", THttpCommandKind::ckRead);
    addLog(u"LogWrite", THttpCommandKind::ckWrite);
    addLog(u"LogError", THttpCommandKind::ckError);
    addLog(u"LogWeb", THttpCommandKind::ckWeb);
    lines.push_back(u"# Startup (Windows)");
    add(u"Priority", FPriority);
    add(u"ServiceName", FServiceName);
    return lines;
}

bool TServerSettings::SaveControlFile(const TString& file) const {
    TString error;
    return SaveControlFile(file, error);
}

bool TServerSettings::SaveControlFile(const TString& file, TString& error) const {
    error.clear();
    std::string bytes = kUtf8Bom;
    for (const TString& line : ControlLines()) {
        bytes += StrToUtf8(line);
        bytes += "\r\n";
    }
    return ReplaceFileOwnerOnly(FileToSlash(file), bytes, error);
}

}  // namespace molvex
