#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/Lock.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The log: one entry per API request, served web file and server start or stop, written to the
// day's file in the log directory and, when switched on, to the standard output. Entries are
// built by the calling thread; only the writing is done under the log's lock, each entry with one
// append, so entries of concurrent requests never interleave. Writing never fails a request: an
// entry that cannot be written is lost.
class TLog {
public:
    TLog() = default;
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // A log directory is set.
    bool FileActive() const;
    bool ConsoleActive() const { return FConsoleActive.load(std::memory_order_relaxed); }
    void SetConsoleActive(bool active) { FConsoleActive.store(active, std::memory_order_relaxed); }
    // Taken for writing around every file write, and by whoever deletes log files.
    TLock& Lock() { return FLock; }
    bool Active() const { return FileActive() || ConsoleActive(); }
    // Whether an entry of this kind would go anywhere, so that none is built for nothing.
    bool Wanted(THttpCommandKind kind) const;

    // A data entry, to Data_<database>[@<user>]_YYYY_MM_DD.log when the settings log its kind.
    void AddData(THttpServerContext* context, THttpCommandEndpoint endpoint, THttpCommandKind kind,
                 TStringView database, TStringView user, bool individualLog, const THttpCommandStrings* text,
                 const THttpCommandStrings* input, const THttpCommandStrings* output,
                 const THttpCommandStrings* statistic);
    void AddData(THttpCommandKind kind, TStringView database, TStringView user, bool individualLog,
                 const TStringList& textLines, const std::vector<std::string>& jsonLines);
    // A system entry, to System_YYYY_MM_DD.log when the settings log ckSystem.
    void AddSystem(const THttpCommandStrings* input, const THttpCommandStrings* output,
                   const THttpCommandStrings* statistic);
    void AddSystem(const TStringList& textLines, const std::vector<std::string>& jsonLines);
    // A web entry, to Web_YYYY_MM_DD.log when the settings log ckWeb.
    void AddWeb(THttpServerContext* context, const THttpCommandStrings* output);
    void AddWeb(const TStringList& textLines, const std::vector<std::string>& jsonLines);

    // Deletes the ordinary files of the log directory (no directories, links or hidden files)
    // whose names take accepts, holding the lock for writing while it walks and deletes, so no
    // entry is appended to a file as it goes; the lock is free again on return. count is the number
    // of files whose deletion was tried: a file that stays (read-only, locked) is counted too.
    // False, with nothing deleted, when the log directory is blank or does not exist.
    bool DeleteFiles(const std::function<bool(TStringView name)>& take, int32_t& count);

private:
    // fileStart is the file name before the date; empty when the entry goes to no file.
    void Write(const TString& fileStart, const TStringList& textLines, const std::vector<std::string>& jsonLines);

    std::atomic<bool> FConsoleActive{false};
    TLock FLock;
};

// The dated log files as the delete commands choose them.
enum class TLogFileKind {
    // System_YYYY_MM_DD.log and Data_YYYY_MM_DD.log (commands without a database).
    lfSystem,
    // Data_<database>[@<user>]_YYYY_MM_DD.log.
    lfDatabase,
    // Web_YYYY_MM_DD.log.
    lfWeb
};

// The day (midnight) a log file name of that kind carries. False for a name of another kind or
// form (the wrong number of "_", too short, not ending in ".log") and for a day that does not
// exist (month 13, February 30). For lfDatabase, database is the trimmed database part, the text
// before the first "@" of the part between "Data_" and the date, which must not be empty; a
// database or user name holding "_" makes a name no delete takes.
bool LogFileNameDate(TLogFileKind kind, TStringView name, double& date, TString* database = nullptr);

// The process's log; one without console output unless start-up set another. Safe to call from
// any thread.
TLog& Log();
// For start-up and tests; nullptr restores the default log. A replaced log is kept alive until the
// process ends, so a reference handed out earlier never dangles.
void SetLog(std::shared_ptr<TLog> log);

}  // namespace molvex
