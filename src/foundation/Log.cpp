/*
 * Turns log entries into bytes, appends them to a dated file and to the standard output, and
 * recognises and deletes such files by their names. The Add methods that take raw command strings
 * ask Wanted first, build the lines and pass them to their overload for ready lines, which chooses
 * the start of the file name and ends in Write. Write and DeleteFiles both hold the log's write
 * lock, so an append and a deletion walk never overlap. The directory and the kinds are asked from
 * the settings on each call and not kept here.
 */
#include "foundation/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "foundation/Clock.h"
#include "foundation/LogSettings.h"
#include "foundation/ProcessObject.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilLog.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The non-empty JSON lines of an entry, each ending with CR LF, behind a byte order mark that only
// a new file gets.
std::string FileBytes(const std::vector<std::string>& jsonLines) {
    // The mark goes in front every time, because only AppendToFile learns whether the file is new.
    std::string bytes(kBom);
    for (const std::string& line : jsonLines)
        if (!line.empty()) {
            bytes += line;
            bytes += "\r\n";
        }
    return bytes;
}

std::string ConsoleBytes(const TStringList& textLines) {
    // A row of 80 stars sets the entry apart from the one before it.
    std::string bytes(80, '*');
    bytes += '\n';
    for (const TString& line : textLines)
        if (!line.empty()) {
            bytes += StrToUtf8(line);
            bytes += '\n';
        }
    return bytes;
}

bool WriteAll(int file, std::string_view bytes) {
    while (!bytes.empty()) {
        // The system may take only part of the bytes, so the loop offers the rest again: when 60
        // of 100 are taken, the next turn offers the last 40. A call that a signal interrupted
        // before it wrote anything is repeated.
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Appends the entry in one write, so a reader of the file never sees half an entry of ours.
void AppendToFile(const std::string& path, std::string_view bytes) {
    // With O_EXCL this open succeeds only for the caller that creates the file, which settles who
    // writes the byte order mark without a separate existence test that another process could
    // overtake.
    int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (file < 0) {
        if (errno != EEXIST) return;
        file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (file < 0) return;
        // The file was there already, so its mark is not repeated. This relies on bytes beginning
        // with kBom, as FileBytes arranges.
        bytes.remove_prefix(kBom.size());
    }
    WriteAll(file, bytes);
    ::close(file);
}

// The slot is created on first use, so it is ready even when another static object asks for the
// log during start-up.
TProcessObject<TLog>& Slot() {
    static TProcessObject<TLog> slot;
    return slot;
}

TLog& DefaultLog() {
    static TLog log;
    return log;
}

}  // namespace

bool TLog::FileActive() const {
    // A directory made only of blanks counts as not set.
    const TString directory = LogSettings().LogDirectory();
    return !StrTrimView(directory).empty();
}

bool TLog::Wanted(THttpCommandKind kind) const {
    // The console takes entries of every kind; the kinds in the settings limit only the files.
    return ConsoleActive() || (LogSettings().LogKinds().Contains(kind) && FileActive());
}

void TLog::Write(const TString& fileStart, const TStringList& textLines, const std::vector<std::string>& jsonLines) {
    const bool console = ConsoleActive();
    TString directory;
    // Without a fileStart the directory stays empty, and from here on an empty directory means
    // that no file is written. A set one gets a closing slash, so "/var/log" becomes "/var/log/"
    // and the file name can follow directly.
    if (!fileStart.empty()) {
        directory = FileToSlash(LogSettings().LogDirectory());
        if (StrTrim(directory).empty())
            directory.clear();
        else if (directory.back() != u'/')
            directory += u'/';
    }
    if (directory.empty() && !console) return;
    // Built before the lock, so the lock is held only for the writes themselves.
    const std::string fileBytes = directory.empty() ? std::string() : FileBytes(jsonLines);
    const std::string consoleBytes = console ? ConsoleBytes(textLines) : std::string();
    // A stopped lock refuses the entry, which is dropped. Nothing is held then, so EndWrite must
    // not run.
    if (!FLock.BeginWrite()) return;
    try {
        // The day of the moment of writing, so an entry built before midnight and written after
        // goes to the new day's file.
        if (!directory.empty())
            AppendToFile(StrToUtf8(directory + fileStart + LogFileDateText(Clock().Now()) + u".log"), fileBytes);
        if (console) {
            std::fwrite(consoleBytes.data(), 1, consoleBytes.size(), stdout);
            // Flushed under the lock, so this entry has left the buffer before the next one
            // starts.
            std::fflush(stdout);
        }
    } catch (...) {
        // Logging never fails the request; the entry is lost.
    }
    // Reached after an exception too, since the handler swallows it; otherwise the lock would stay
    // held and block later entries.
    FLock.EndWrite();
}

void TLog::AddData(THttpServerContext* context, THttpCommandEndpoint endpoint, THttpCommandKind kind,
                   TStringView database, TStringView user, bool individualLog, const THttpCommandStrings* text,
                   const THttpCommandStrings* input, const THttpCommandStrings* output,
                   const THttpCommandStrings* statistic) {
    if (!Wanted(kind)) return;
    TStringList textLines;
    std::vector<std::string> jsonLines;
    LogBuildEntry(context, endpoint, kind, database, user, text, input, output, statistic, textLines, jsonLines);
    AddData(kind, database, user, individualLog, textLines, jsonLines);
}

void TLog::AddData(THttpCommandKind kind, TStringView database, TStringView user, bool individualLog,
                   const TStringList& textLines, const std::vector<std::string>& jsonLines) {
    if (!Active()) return;
    // A kind the settings leave out gets an empty file start, so its entry goes to the console
    // alone.
    const bool toFile = LogSettings().LogKinds().Contains(kind);
    Write(toFile ? u"Data_" + LogDataFilePart(database, user, individualLog) : TString(), textLines, jsonLines);
}

void TLog::AddSystem(const THttpCommandStrings* input, const THttpCommandStrings* output,
                     const THttpCommandStrings* statistic) {
    if (!Wanted(THttpCommandKind::ckSystem)) return;
    TStringList textLines;
    std::vector<std::string> jsonLines;
    LogBuildEntry(nullptr, THttpCommandEndpoint::ceInternal, THttpCommandKind::ckSystem, u"", u"", nullptr, input,
                  output, statistic, textLines, jsonLines);
    AddSystem(textLines, jsonLines);
}

void TLog::AddSystem(const TStringList& textLines, const std::vector<std::string>& jsonLines) {
    if (!Active()) return;
    const bool toFile = LogSettings().LogKinds().Contains(THttpCommandKind::ckSystem);
    Write(toFile ? u"System_" : u"", textLines, jsonLines);
}

void TLog::AddWeb(THttpServerContext* context, const THttpCommandStrings* output) {
    if (!Wanted(THttpCommandKind::ckWeb)) return;
    TStringList textLines;
    std::vector<std::string> jsonLines;
    LogBuildEntry(context, THttpCommandEndpoint::ceNone, THttpCommandKind::ckRead, u"", u"", nullptr, nullptr, output,
                  nullptr, textLines, jsonLines);
    AddWeb(textLines, jsonLines);
}

void TLog::AddWeb(const TStringList& textLines, const std::vector<std::string>& jsonLines) {
    if (!Active()) return;
    const bool toFile = LogSettings().LogKinds().Contains(THttpCommandKind::ckWeb);
    Write(toFile ? u"Web_" : u"", textLines, jsonLines);
}

// ---- Deleting dated files ---------------------------------------------------------------------

namespace {

bool StartsNoCase(TStringView text, TStringView prefix) {
    return text.size() >= prefix.size() && StrUpper(text.substr(0, prefix.size())) == StrUpper(prefix);
}

// Digits only: a sign or a blank makes no part of a file date.
bool ReadDigits(TStringView text, int& value) {
    if (text.empty()) return false;
    value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        // "05" gives 0 and then 0 * 10 + 5 = 5. ReadFileDate passes at most four digits, so the
        // value cannot overflow.
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The date parts at 0-based positions: four digits of the year, "_", two of the month, "_", two
// of the day.
bool ReadFileDate(TStringView name, size_t at, double& date) {
    // In "2024_03_05" the underscores stand at 4 and 7. The length is tested first, so these reads
    // stay inside the name.
    if (at + 10 > name.size() || name[at + 4] != u'_' || name[at + 7] != u'_') return false;
    int year = 0, month = 0, day = 0;
    return ReadDigits(name.substr(at, 4), year) && ReadDigits(name.substr(at + 5, 2), month) &&
           ReadDigits(name.substr(at + 8, 2), day) && TryEncodeDate(year, month, day, date);
}

}  // namespace

bool LogFileNameDate(TLogFileKind kind, TStringView name, double& date, TString* database) {
    const size_t length = name.size();
    if (length < 4 || StrUpper(name.substr(length - 4)) != u".LOG") return false;
    // The prefix has one "_" and the date two, which makes 3; a database part brings a fourth. The
    // count so tells Data_2024_03_05.log from Data_Shop_2024_03_05.log.
    const auto underscores = static_cast<size_t>(std::count(name.begin(), name.end(), u'_'));
    switch (kind) {
        case TLogFileKind::lfSystem:
            if (!(StartsNoCase(name, u"System_") || StartsNoCase(name, u"Data_")) || underscores != 3 || length < 19)
                return false;
            // Counted from the end because the two prefixes differ in length: 10 characters of
            // date and 4 of ".log" make 14.
            return ReadFileDate(name, length - 14, date);
        case TLogFileKind::lfWeb:
            if (!StartsNoCase(name, u"Web_") || underscores != 3 || length < 18) return false;
            return ReadFileDate(name, 4, date);
        case TLogFileKind::lfDatabase: {
            if (!StartsNoCase(name, u"Data_") || underscores != 4 || length < 21) return false;
            TStringView part = name.substr(5, length - 20);
            if (const size_t at = part.find(u'@'); at != TStringView::npos) part = part.substr(0, at);
            const TString trimmed = StrTrim(part);
            if (trimmed.empty() || !ReadFileDate(name, length - 14, date)) return false;
            // Set only when the whole name is accepted, so a refused name leaves the caller's
            // string alone.
            if (database) *database = trimmed;
            return true;
        }
    }
    return false;
}

bool TLog::DeleteFiles(const std::function<bool(TStringView name)>& take, int32_t& count) {
    namespace fs = std::filesystem;
    count = 0;
    const TString directory = FileToSlash(LogSettings().LogDirectory());
    if (StrTrim(directory).empty()) return false;
    const fs::path root(StrToUtf8(directory));
    std::error_code error;
    if (!fs::is_directory(root, error)) return false;
    // A stopped lock also answers false, with count still 0.
    if (!FLock.BeginWrite()) return false;
    try {
        // An error while reading the directory ends the walk without an exception; the answer is
        // still true and count covers the files tried so far.
        for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            const std::string file = path.filename().string();
            std::error_code ignored;
            // symlink_status looks at the link itself, so a link to an ordinary file is passed
            // over.
            if (file.starts_with('.') || !fs::is_regular_file(it->symlink_status(ignored))) continue;
            // take runs with the write lock held and must not write to this log, because the lock
            // is not re-entrant.
            if (!take(Utf8ToStr(file))) continue;
            ++count;
            fs::remove(path, ignored);
        }
    } catch (...) {
        // An exception, such as one from take, reaches the caller only after the lock is released.
        FLock.EndWrite();
        throw;
    }
    FLock.EndWrite();
    return true;
}

TLog& Log() {
    // The pointer is read once, so a reset by another thread cannot come between the test and the
    // use.
    TLog* log = Slot().Get();
    return log != nullptr ? *log : DefaultLog();
}

void SetLog(std::shared_ptr<TLog> log) { Slot().Set(std::move(log)); }

}  // namespace molvex
