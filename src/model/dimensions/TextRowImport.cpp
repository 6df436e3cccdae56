#include "model/dimensions/TextRowImport.h"

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "foundation/TextReader.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"

namespace molvex {

namespace {

// Contains and Skip come as the client wrote them, HTML character references undecoded.
TTextRows Decoded(TTextRows rows) {
    rows.Contains = HtmlDecode(rows.Contains);
    rows.Skip = HtmlDecode(rows.Skip);
    return rows;
}

}  // namespace

TTextRowImport::TTextRowImport(TDimension& dimension, TTextRows rows)
    : FRows(Decoded(std::move(rows))), FItems(dimension), FMaxNameLength(MaxNameLength()) {}

TTextRowImport::~TTextRowImport() = default;

template <typename F>
bool TTextRowImport::ImportRows(TDataCommand& command, F&& readLine) {
    Start();
    FLineCount = 0;
    FRecords = 0;
    FErrors = 0;
    const auto importRow = [&](const TString& line) {
        return TextLineSkipped(line, FRows.Contains, FRows.Skip) || ImportLine(command, line);
    };
    if (FRows.PrefetchItem < 0)
        return ImportTextRows(FRows.Headers, FRows.MaxRecords, FRows.IgnoreErrors, FLineCount, FErrors, readLine,
                              importRow);
    return ImportTextRows(FRows.Headers, FRows.MaxRecords, FRows.IgnoreErrors, FLineCount, FErrors, readLine, importRow,
                          [&](const TStringList& lines, size_t count) {
                              FItems.PrefetchRows(lines, count, FRows.PrefetchItem, FRows.FieldSeparator, FRows.Quoted);
                          });
}

bool TTextRowImport::ImportFile(TDataCommand& command) {
    TTextReader reader;
    TString name;
    if (!OpenTreeTextImport(command, FRows.File, FRows.ItemText, FRows.SumText, FRows.Coding, reader, name))
        return false;
    if (!ImportRows(command, [&](TString& line) { return reader.ReadLine(line); })) return false;
    if (reader.Failed()) {
        command.Output().Error(u"Reading file.");
        command.Output().Value(u"File", name);
        return false;
    }
    return Finish(command);
}

bool TTextRowImport::ImportList(TDataCommand& command, const TStringList& lines) {
    size_t next = 0;
    const bool read = ImportRows(command, [&](TString& line) {
        if (next == lines.size()) return false;
        line = lines[next++];
        return true;
    });
    if (read) return Finish(command);
    ListFailed(command);
    return false;
}

// With IgnoreErrors the answer is "OK" before the error of the last refused row, which stays.
bool TTextRowImport::Finish(TDataCommand& command) {
    Commit();
    command.Statistic().Value(u"Records", FRecords);
    command.Statistic().Value(u"Errors", FErrors);
    command.Output().Ok();
    return true;
}

bool TTextRowImport::RowFailed(THttpCommandStrings& output, TStringView line, TStringView error, TStringView name,
                               TStringView value) const {
    output.Error(error);
    output.Value(name, value);
    FailedTextLine(output, FLineCount, line);
    return false;
}

}  // namespace molvex
