#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// Builds one log entry twice: as indented text lines for the console and as the JSON lines of
// the log files. The context is absent for system entries and internal calls; absent or empty
// lists leave their sections out. The request text, the input and the output are masked here too,
// so a caller that forgot to mask them never writes a secret, and each of them and the URL is cut
// to its head (LogHeadLines); header values that carry credentials are replaced and the client's
// address and user agent appear only as hashes.
void LogBuildEntry(THttpServerContext* context, THttpCommandEndpoint endpoint, THttpCommandKind kind,
                   TStringView database, TStringView user, const THttpCommandStrings* text,
                   const THttpCommandStrings* input, const THttpCommandStrings* output,
                   const THttpCommandStrings* statistic, TStringList& textLines, std::vector<std::string>& jsonLines);

// The most a log entry keeps of the request content, of the input lines, of the output lines and
// of the URL, in bytes as the entry writes them: a request of many megabytes must not write as
// many to the log, twice.
inline constexpr size_t kLogPartBytes = 4096;

// The lines a log entry keeps of a list: the whole list when it fits in maxBytes; otherwise whole
// lines while they fit, the part of the next line that fits and the line "... (<n> bytes)" with
// the size of the whole list (its lines joined with CR LF). What is kept, the note included, fits
// in maxBytes, so cutting a cut list again changes nothing. A line counts its UTF-8 bytes and the
// eight bytes the JSON form adds around it.
THttpCommandStrings LogHeadLines(const THttpCommandStrings& lines, size_t maxBytes = kLogPartBytes);
// The same for lines handed over one by one by nextLine, which answers false after the last, of
// a text of totalBytes bytes. It is asked for no more lines than fill the limit, so a large text
// is never read to its end.
THttpCommandStrings LogHeadLines(const std::function<bool(TString&)>& nextLine, uint64_t totalBytes,
                                 size_t maxBytes = kLogPartBytes);
// A UTF-8 text cut the same way: its first bytes that fit, ending on a whole character, and then
// " ... (<n> bytes)".
std::string LogHeadText(std::string_view text, size_t maxBytes = kLogPartBytes);

// True for the request headers whose values the log replaces: cookie, user-agent, authentication,
// authorization and the CSRF header, ignoring case.
bool LogIsMaskedHeader(TStringView name, TStringView csrfHeaderName);

// The part of a data log file name between "Data_" and the date: empty without a database,
// otherwise the database, "@" and the user for an individual log, and "_". Only blanks, ASCII
// letters and digits, "@" and "_" are kept, so the name can never leave the log directory.
TString LogDataFilePart(TStringView database, TStringView user, bool individualLog);

// "YYYY-MM-DD HH:NN:SS", the entry's times.
TString LogDateTimeText(double dateTime);
// "YYYY_MM_DD", the day in a log file name.
TString LogFileDateText(double dateTime);

}  // namespace molvex
