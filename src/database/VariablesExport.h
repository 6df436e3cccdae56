#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;
class TVariableList;

// Writes the variables to delimited text in UTF-8, one line per variable in number order: the name,
// the captions switched on and the value. Lives for one command.
class TVariablesExport {
public:
    explicit TVariablesExport(TVariableList& variables);

    void SetBrackets(bool brackets) { FBrackets = brackets; }
    // n from 1 to 10.
    void SetCaption(int n, bool on) { FCaptions[n - 1] = on; }
    void SetFieldSeparator(char16_t separator) { FFieldSeparator = separator; }
    void SetHeader(bool header) { FHeader = header; }
    void SetMaxRecords(int32_t maxRecords) { FMaxRecords = maxRecords; }
    void SetQuoted(bool quoted) { FQuoted = quoted; }
    void SetValue(bool value) { FValue = value; }

    // Creates or replaces the file and answers "OK" with the statistic line Records, or
    // "Export error." and the system's message.
    void ExportFile(THttpCommandStrings& output, THttpCommandStrings& statistic, const TString& file);

private:
    TString Join(const TStringList& texts) const;

    TVariableList& FVariables;
    bool FBrackets = true;
    std::array<bool, 10> FCaptions;
    char16_t FFieldSeparator = u'\t';
    bool FHeader = true;
    int32_t FMaxRecords = 0;
    bool FQuoted = false;
    bool FValue = true;
    int64_t FRecords = 0;
};

}  // namespace molvex
