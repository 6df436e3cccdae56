/*
 * Builds each line in FLine and passes it whole to FWriter: First empties the buffer, Add puts the
 * separator ahead of each further field, and WriteHeader or WriteRow sends the line off. FWritten
 * holds the result of the latest write only, so a caller has to ask More before each row and stop
 * when it says no. Finish then turns that state and the closing of the file into the answer.
 */
#include "model/dimensions/TextRowWriter.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "command/UtilImportExport.h"
#include "foundation/UtilString.h"
#include "model/dimensions/UtilModelText.h"
#include "security/UtilFileArea.h"

namespace molvex {

TTextRowWriter::TTextRowWriter(const TTextRowFormat& format) : FFormat(format) {}

bool TTextRowWriter::Open(THttpCommand& command, TStringView file, TTextEncoding coding) {
    TString path;
    if (!DatabaseFilePath(command, file, path, nullptr, true)) return false;
    if (FWriter.Open(path, coding, true)) return true;
    ExportError(command.Output(), FWriter.Error());
    return false;
}

bool TTextRowWriter::OpenWithHeader(THttpCommand& command, const TTextExportOptions& options,
                                    std::initializer_list<TStringView> lead, std::initializer_list<TColumnWord> tail) {
    if (!Open(command, options.File, options.Coding)) return false;
    if (!options.Header) return true;
    const TStringView* word = lead.begin();
    First(*word, false);
    while (++word != lead.end()) Add(*word, false);
    AddTextWords(options);
    for (const TColumnWord& column : tail)
        if (column.Written) Add(column.Word, false);
    WriteHeader();
    return true;
}

// Must start each line: without the clearing, the fields would follow those of the line before.
void TTextRowWriter::First(TStringView text, bool brackets, bool quoted) {
    FLine.clear();
    AppendTextField(FLine, text, brackets, quoted && FFormat.Quoted);
}

void TTextRowWriter::Add(TStringView text, bool brackets, bool quoted) {
    FLine += FFormat.FieldSeparator;
    AppendTextField(FLine, text, brackets, quoted && FFormat.Quoted);
}

void TTextRowWriter::AddNumber(double number) {
    // The empty text marks that no number has been formatted yet, since FNumber starts as a valid
    // 0. The negated equality also formats NaN anew, as NaN equals nothing, itself included.
    if (FNumberText.empty() || !(number == FNumber)) {
        FNumber = number;
        FNumberText = FloatToStr(number);
        if (FFormat.DecimalSeparator != u'.')
            std::replace(FNumberText.begin(), FNumberText.end(), u'.', FFormat.DecimalSeparator);
    }
    Add(FNumberText, false, false);
}

// Header words are never bracketed.
void TTextRowWriter::AddTextWords(const TTextExportOptions& options) {
    // Captions are indexed from 0 but named from 1, so index 0 gives "Caption1".
    for (size_t c = 0; c < options.Captions.size(); ++c)
        if (options.Captions[c]) Add(u"Caption" + IntToStr(int64_t(c) + 1), false);
    if (options.Attribute) Add(u"Attribute", false);
}

void TTextRowWriter::AddTexts(const TTextExportOptions& options, const TIdentifier& object) {
    // Walks the same options in the same order as AddTextWords; a change to one must be made in
    // the other, or texts end up under the wrong header words.
    for (size_t c = 0; c < options.Captions.size(); ++c)
        if (options.Captions[c]) Add(object.Caption(c), options.Brackets);
    if (options.Attribute) {
        // The attributes are appended straight to FLine, not through Add, so the separator has to
        // be written here.
        FLine += FFormat.FieldSeparator;
        AppendAttributes(FLine, object.Attributes(), FFormat.Quoted);
    }
}

void TTextRowWriter::WriteHeader() { FWritten = FWriter.WriteLine(FLine); }

void TTextRowWriter::WriteRow() {
    FWritten = FWriter.WriteLine(FLine);
    ++FRecords;
}

void TTextRowWriter::Finish(THttpCommand& command) {
    // Close stands first so that the file is closed even when an earlier write failed.
    if (!FWriter.Close() || !FWritten) return ExportError(command.Output(), FWriter.Error());
    command.Statistic().Value(u"Records", FRecords);
    command.Output().Ok();
}

}  // namespace molvex
