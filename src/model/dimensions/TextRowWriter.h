#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/TextWriter.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class THttpCommand;
class TIdentifier;

// How an export writes its rows: the field separator, the decimal separator of its numbers,
// whether texts go in double quotes, and after how many rows the file ends (0: never).
struct TTextRowFormat {
    char16_t FieldSeparator = u'\t';
    char16_t DecimalSeparator = u'.';
    bool Quoted = false;
    int32_t MaxRecords = 0;

    template <typename TOptions>
    static TTextRowFormat Of(const TOptions& options) {
        TTextRowFormat format{
            .FieldSeparator = options.FieldSeparator, .Quoted = options.Quoted, .MaxRecords = options.MaxRecords};
        if constexpr (requires { options.DecimalSeparator; }) format.DecimalSeparator = options.DecimalSeparator;
        return format;
    }
};

// The writer of the text exports of a dimension's objects (its items, trees, subtrees, formulas
// and distributions): the file in the database's file area, then a line at a time, field by field,
// the header line uncounted and each row counted, until MaxRecords rows are written or a write
// fails. Lives for one command.
class TTextRowWriter {
public:
    explicit TTextRowWriter(const TTextRowFormat& format);

    // Creates or replaces the file; otherwise answers the file area's refusal or "Export error."
    // and the system's message.
    bool Open(THttpCommand& command, TStringView file, TTextEncoding coding);
    // A column of a header after the captions and the attribute, written when the export writes it.
    struct TColumnWord {
        bool Written;
        TStringView Word;
    };
    // Opens the file of the options and, with Header, writes the header: the words of lead (one at
    // least), the
    // caption and attribute words, then those of the columns in tail that are written. Header
    // words are never bracketed.
    bool OpenWithHeader(THttpCommand& command, const TTextExportOptions& options,
                        std::initializer_list<TStringView> lead, std::initializer_list<TColumnWord> tail = {});
    // Whether another row goes to the file.
    bool More() const { return FWritten && (FFormat.MaxRecords <= 0 || FRecords < FFormat.MaxRecords); }

    // A line's first field, then each further field after the field separator. Quoted texts are
    // those that the format quotes and the caller lets be quoted.
    void First(TStringView text, bool brackets, bool quoted = true);
    void Add(TStringView text, bool brackets, bool quoted = true);
    // A number with the decimal separator of the format; a row's factor mostly repeats the one
    // before, so its text is made once.
    void AddNumber(double number);
    // The captions chosen and the attribute column of an export: their words ("Caption1" ...,
    // "Attribute") in a header, or the texts of an object in a row, the captions framed as the
    // options say and the attributes as one field with the brackets of their own.
    void AddTextWords(const TTextExportOptions& options);
    void AddTexts(const TTextExportOptions& options, const TIdentifier& object);

    // The line written: the header uncounted, a row counted.
    void WriteHeader();
    void WriteRow();
    // Closes the file and answers "OK" with the statistic Records (the rows written), or "Export
    // error." and the system's message.
    void Finish(THttpCommand& command);

private:
    const TTextRowFormat FFormat;
    TTextWriter FWriter;
    TString FLine;
    bool FWritten = true;
    int64_t FRecords = 0;
    double FNumber = 0;
    TString FNumberText;
};

}  // namespace molvex
