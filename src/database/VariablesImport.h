#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "database/VariableList.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;

// Reads variables from delimited text: one line per variable, its name, captions and value taken
// from the columns the options name (0-based, -1 for none). Lives for one command. An import is
// all or nothing: the lines are read whole first, and only a reading that succeeded changes the
// variables, all at once under the variable list's own lock.
class TVariablesImport {
public:
    explicit TVariablesImport(TVariableList& variables);

    void SetAdjust(bool adjust) { FAdjust = adjust; }
    // n from 1 to 10.
    void SetCaption(int n, int32_t column) { FCaptions[n - 1] = column; }
    void SetClear(bool clear) { FClear = clear; }
    // No coding: the file's byte order mark decides, else ANSI.
    void SetCoding(std::optional<TTextEncoding> coding) { FCoding = coding; }
    // Contains and Skip arrive HTML-encoded from clients and are decoded here.
    void SetContains(TStringView contains);
    void SetFieldSeparator(char16_t separator) { FFieldSeparator = separator; }
    void SetHeaders(int32_t headers) { FHeaders = headers; }
    void SetIgnoreErrors(bool ignoreErrors) { FIgnoreErrors = ignoreErrors; }
    void SetMaxRecords(int32_t maxRecords) { FMaxRecords = maxRecords; }
    void SetName(int32_t column) { FName = column; }
    void SetQuoted(bool quoted) { FQuoted = quoted; }
    void SetSkip(TStringView skip);
    void SetValue(int32_t column) { FValue = column; }

    // Imports the file at path and writes the answer: "OK" with the statistic lines Records and
    // Errors, or the error of the failing line or of the reading, which leaves the variables as
    // they were, Clear or not. The answer names the file by name (within the file area).
    void ImportFile(THttpCommandStrings& output, THttpCommandStrings& statistic, const TString& path, TStringView name);
    // Imports lines held in memory: the first failing line ends the run, ignored errors or not,
    // and changes nothing; Records and Errors are written in every case, "OK" only when no line
    // failed.
    void ImportList(THttpCommandStrings& output, THttpCommandStrings& statistic, const TStringList& list);

private:
    enum class TLineResult { lrDone, lrFailed, lrNoName };

    template <typename F>
    TLineResult ImportLines(THttpCommandStrings& output, bool ignoreErrors, F&& readLine);
    TLineResult ImportLine(THttpCommandStrings& output, TStringView line);
    bool TakeField(THttpCommandStrings& output, const TStringList& fields, int32_t column, TStringView label,
                   TString& text) const;
    void WriteStatistic(THttpCommandStrings& statistic) const;

    TVariableList& FVariables;
    bool FAdjust = true;
    std::array<int32_t, 10> FCaptions;
    bool FClear = true;
    std::optional<TTextEncoding> FCoding;
    TString FContains;
    char16_t FFieldSeparator = u'\t';
    int32_t FHeaders = 0;
    bool FIgnoreErrors = false;
    int32_t FMaxRecords = 0;
    int32_t FName = -1;
    bool FQuoted = false;
    TString FSkip;
    int32_t FValue = -1;
    int64_t FLineCount = 0;
    int64_t FRecords = 0;
    int64_t FErrors = 0;
    // The lines read so far, stored once the reading succeeded.
    std::vector<TVariableList::TVariableTexts> FStaged;
};

}  // namespace molvex
