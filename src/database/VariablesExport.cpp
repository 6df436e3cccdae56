/*
 * Writes the variables to a delimited text file, with an optional header line, and reports the
 * number of lines. The header and the lines pick their columns by the same switches in the same
 * order, and Join turns each set of texts into one line.
 */
#include "database/VariablesExport.h"

#include "command/UtilImportExport.h"
#include "database/VariableList.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilString.h"

namespace molvex {

TVariablesExport::TVariablesExport(TVariableList& variables) : FVariables(variables) { FCaptions.fill(true); }

TString TVariablesExport::Join(const TStringList& texts) const {
    TString line;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) line += FFieldSeparator;
        line += FQuoted ? StrQuote(texts[i]) : texts[i];
    }
    return line;
}

void TVariablesExport::ExportFile(THttpCommandStrings& output, THttpCommandStrings& statistic, const TString& file) {
    FRecords = 0;
    TTextWriter writer;
    if (!writer.Open(file, TTextEncoding::teUtf8, true)) return ExportError(output, writer.Error());

    // Carries the first failed write: a failed header skips the loop, a failed line ends it.
    bool written = true;
    TStringList texts;
    if (FHeader) {
        texts.push_back(u"Variable");
        for (size_t i = 0; i < FCaptions.size(); ++i)
            if (FCaptions[i]) texts.push_back(u"Caption" + IntToStr(int64_t(i) + 1));
        if (FValue) texts.push_back(u"Value");
        written = writer.WriteLine(Join(texts));
    }
    {
        // Held over the loop so that all lines show one state; released before the file is closed.
        const auto lock = FVariables.LockValues();
        const auto text = [&](const TString& value) { return FBrackets ? StrBracket(value) : value; };
        for (size_t v = 0; written && v < FVariables.Count(); ++v) {
            const TVariable& variable = FVariables.Variable(v);
            texts.clear();
            texts.push_back(text(variable.Name()));
            for (size_t i = 0; i < FCaptions.size(); ++i)
                if (FCaptions[i]) texts.push_back(text(variable.Caption(i)));
            if (FValue) texts.push_back(text(variable.Value()));
            written = writer.WriteLine(Join(texts));
            ++FRecords;
            // Zero means no limit; with 2 the loop ends after the second line.
            if (FMaxRecords > 0 && FRecords >= FMaxRecords) break;
        }
    }
    // Close stands first so that it runs even after a failed write.
    if (!writer.Close() || !written) return ExportError(output, writer.Error());
    statistic.Value(u"Records", FRecords);
    output.Ok();
}

}  // namespace molvex
