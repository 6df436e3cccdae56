#pragma once

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// Builds one log entry twice: as indented text lines for the console and as the JSON lines of
// the log files. The context is absent for system entries and internal calls; absent or empty
// lists leave their sections out. The request text and the input are masked here too, so a caller
// that forgot to mask them never writes a secret; header values that carry credentials are
// replaced and the client's address and user agent appear only as hashes.
void LogBuildEntry(THttpServerContext* context, THttpCommandEndpoint endpoint, THttpCommandKind kind,
                   TStringView database, TStringView user, const THttpCommandStrings* text,
                   const THttpCommandStrings* input, const THttpCommandStrings* output,
                   const THttpCommandStrings* statistic, TStringList& textLines, std::vector<std::string>& jsonLines);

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
