/*
 * Turns lines of delimited text into variables, from a file or from a list in memory. Both entry
 * points reset the counters and FStaged, then run ImportLines, which skips headers and hands each
 * line to ImportLine; that one filters, splits, checks and stages it. FVariables is changed only
 * by the final StoreVariables call, after the whole run succeeded.
 */
#include "database/VariablesImport.h"

#include <cerrno>
#include <exception>
#include <system_error>

#include "command/UtilCheck.h"
#include "command/UtilImportExport.h"
#include "database/VariableList.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

void ReadingFailed(THttpCommandStrings& output, TStringView file) {
    output.Error(u"Reading file.");
    output.Value(u"File", file);
}

}  // namespace

// Column 0 is a real column, so unset captions need -1.
TVariablesImport::TVariablesImport(TVariableList& variables) : FVariables(variables) { FCaptions.fill(-1); }

void TVariablesImport::SetContains(TStringView contains) { FContains = HtmlDecode(contains); }

void TVariablesImport::SetSkip(TStringView skip) { FSkip = HtmlDecode(skip); }

// lrDone at the end of the lines or after MaxRecords lines past the headers; lrFailed at the first
// failing line unless errors are ignored; lrNoName when a line needs the name column and there is
// none.
template <typename F>
TVariablesImport::TLineResult TVariablesImport::ImportLines(THttpCommandStrings& output, bool ignoreErrors,
                                                            F&& readLine) {
    TString line;
    while (readLine(line)) {
        ++FLineCount;
        if (FLineCount <= FHeaders) continue;
        if (FMaxRecords > 0 && FLineCount > int64_t(FHeaders) + FMaxRecords) break;
        const TLineResult result = ImportLine(output, line);
        // Ends the run even when errors are ignored, as no later line could supply the missing
        // column option.
        if (result == TLineResult::lrNoName) return result;
        if (result == TLineResult::lrFailed) {
            if (!ignoreErrors) return result;
            ++FErrors;
        }
    }
    return TLineResult::lrDone;
}

void TVariablesImport::ImportFile(THttpCommandStrings& output, THttpCommandStrings& statistic, const TString& path,
                                  TStringView name) {
    FLineCount = 0;
    FRecords = 0;
    FErrors = 0;
    FStaged.clear();
    if (!CheckFileExists(output, path, name)) return;
    TTextReader reader(ImportMaxLineLength());
    // Cleared so that a nonzero value after a failed Open doesn't stem from an earlier call; EIO
    // stands in when Open set none.
    errno = 0;
    if (!reader.Open(path, FCoding)) {
        const int error = errno != 0 ? errno : EIO;
        ReadingFailed(output, name);
        output.Value(u"Message", Utf8ToStr(std::generic_category().message(error)));
        return;
    }
    TLineResult result;
    try {
        result = ImportLines(output, FIgnoreErrors, [&](TString& line) { return reader.ReadLine(line); });
    } catch (const std::exception&) {
        return ReadingFailed(output, name);
    }
    if (result == TLineResult::lrFailed) return;
    if (result == TLineResult::lrNoName) return ReadingFailed(output, name);
    // lrDone only says that no more lines came. An overlong line or a read error must be ruled out
    // before anything is stored.
    if (LineTooLong(output, reader, name)) return;
    if (reader.Failed()) return ReadingFailed(output, name);
    // With FClear set this empties the list even when no line was staged.
    FVariables.StoreVariables(FClear, FStaged);
    WriteStatistic(statistic);
    output.Ok();
}

void TVariablesImport::ImportList(THttpCommandStrings& output, THttpCommandStrings& statistic,
                                  const TStringList& list) {
    FLineCount = 0;
    FRecords = 0;
    FErrors = 0;
    FStaged.clear();
    size_t next = 0;
    const TLineResult result = ImportLines(output, false, [&](TString& line) {
        if (next == list.size()) return false;
        line = list[next++];
        return true;
    });
    // There is no file to name: a missing name column fails the run as a reading would.
    if (result == TLineResult::lrNoName) output.Error(u"Reading file.");
    // Lines that passed before the failing one were staged but not stored, so a failed run reports
    // 0 records.
    if (result == TLineResult::lrDone)
        FVariables.StoreVariables(FClear, FStaged);
    else
        FRecords = 0;
    WriteStatistic(statistic);
    if (result == TLineResult::lrDone) output.Ok();
}

TVariablesImport::TLineResult TVariablesImport::ImportLine(THttpCommandStrings& output, TStringView line) {
    // Blank and filtered lines count neither as records nor as errors. The filters look at the raw
    // line before it is split; a result of 0 from StrFindText means not found.
    if (StrTrim(line).empty()) return TLineResult::lrDone;
    if (!FContains.empty() && StrFindText(FContains, line) == 0) return TLineResult::lrDone;
    if (!FSkip.empty() && StrFindText(FSkip, line) > 0) return TLineResult::lrDone;

    TStringList fields;
    const TStringView separator(&FFieldSeparator, 1);
    if (FQuoted)
        StrSplitQuoted(line, fields, separator, true, true, false);
    else
        StrSplitEx(line, fields, separator, true, true, false);

    // Tested after the filters, so input whose lines are all blank or filtered succeeds without a
    // name column.
    if (FName < 0) return TLineResult::lrNoName;
    TString name;
    if (!TakeField(output, fields, FName, u"Variable", name)) return TLineResult::lrFailed;
    TCaptionArray captions;
    // A caption without a column stays empty, and storing then empties that caption of an existing
    // variable.
    for (size_t i = 0; i < captions.size(); ++i)
        if (FCaptions[i] >= 0 && !TakeField(output, fields, FCaptions[i], u"Caption", captions[i]))
            return TLineResult::lrFailed;
    TString value;
    if (FValue >= 0 && !TakeField(output, fields, FValue, u"Value", value)) return TLineResult::lrFailed;
    if (CheckNameErrorEx(output, u"Variable", name, true, false)) return TLineResult::lrFailed;

    FStaged.push_back({std::move(name), std::move(captions), std::move(value)});
    // Two lines with the same name count as two records, though they end up as one variable.
    ++FRecords;
    return TLineResult::lrDone;
}

// A column past the end of the line reads as an empty field.
bool TVariablesImport::TakeField(THttpCommandStrings& output, const TStringList& fields, int32_t column,
                                 TStringView label, TString& text) const {
    // Callers pass no negative column. With three fields, column 3 gives an empty text.
    text = size_t(column) < fields.size() ? ParseTrimBracket(fields[size_t(column)]) : TString();
    // Cleaned before the check, so the check judges the text that will be stored.
    if (FAdjust) text = CheckCleanName(text);
    return !CheckNameErrorEx(output, label, text, false, true);
}

void TVariablesImport::WriteStatistic(THttpCommandStrings& statistic) const {
    statistic.Value(u"Records", FRecords);
    statistic.Value(u"Errors", FErrors);
}

}  // namespace molvex
