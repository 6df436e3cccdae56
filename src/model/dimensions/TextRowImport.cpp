/*
 * Runs an import as one pass over delimited lines: ImportFile and ImportList each wrap their
 * source in a callable that yields the next line, and ImportRows drives it and offers the lines to
 * the derived import. Finish, the one caller of Commit, is reached only after the reading and its
 * checks have succeeded. The dimension classes add steps for the derived ImportLine: it must fill
 * FFields for the current line first, since captions and attributes are taken from there by
 * column. Refusals write their error to the command's output and come back as false or nullptr.
 */
#include "model/dimensions/TextRowImport.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilImportExport.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "model/dimensions/Dimension.h"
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

// FRows is const, so the two filters are decoded once in the initializer and later comparisons use
// the decoded text.
TTextRowImport::TTextRowImport(TTextRows rows) : FRows(Decoded(std::move(rows))), FMaxNameLength(MaxNameLength()) {}

TTextRowImport::~TTextRowImport() = default;

// The loop itself is ImportTextRows, which gets the line and error counters by name. FRecords is
// not handed over, so a derived import has to count the rows it takes.
template <typename F>
bool TTextRowImport::ImportRows(TDataCommand& command, F&& readLine) {
    Start();
    FLineCount = 0;
    FRecords = 0;
    FErrors = 0;
    // A line the filters leave out answers true like an accepted one, so it is not taken for a
    // refused row, and ImportLine does not see it.
    const auto importRow = [&](const TString& line) {
        return TextLineSkipped(line, FRows.Contains, FRows.Skip) || ImportLine(command, line);
    };
    // A negative column means that there is nothing to look up ahead, so the call without a batch
    // callback is used and PrefetchRows is not called.
    if (FRows.PrefetchItem < 0)
        return ImportTextRows(FRows.Headers, FRows.MaxRecords, FRows.IgnoreErrors, FLineCount, FErrors, readLine,
                              importRow);
    return ImportTextRows(FRows.Headers, FRows.MaxRecords, FRows.IgnoreErrors, FLineCount, FErrors, readLine, importRow,
                          [&](const TStringList& lines, size_t count) { PrefetchRows(lines, count); });
}

bool TTextRowImport::ImportFile(TDataCommand& command) {
    TTextReader reader(ImportMaxLineLength());
    TString name;
    if (!OpenTreeTextImport(command, FRows.File, FRows.ItemText, FRows.SumText, FRows.Coding, reader, name))
        return false;
    // That ImportRows succeeded does not prove that the file was read to its end. The two checks
    // that follow must therefore stay before Finish, or the rows of a partly read file would be
    // committed.
    if (!ImportRows(command, [&](TString& line) { return reader.ReadLine(line); })) return false;
    if (LineTooLong(command.Output(), reader, name)) return false;
    if (reader.Failed()) {
        command.Output().Error(u"Reading file.");
        command.Output().Value(u"File", name);
        return false;
    }
    return Finish(command);
}

bool TTextRowImport::ImportList(TDataCommand& command, const TStringList& lines) {
    size_t next = 0;
    // The lambda keeps its position in next and copies each string into the reader's line, so the
    // caller's list stays unchanged. An empty list ends at the first call and still goes on to
    // Finish.
    const bool read = ImportRows(command, [&](TString& line) {
        if (next == lines.size()) return false;
        line = lines[next++];
        return true;
    });
    if (read) return Finish(command);
    // Only the list import reports through this hook; a failed file import returns without it.
    ListFailed(command);
    return false;
}

// With IgnoreErrors the answer is "OK" before the error of the last refused row, which stays.
bool TTextRowImport::Finish(THttpCommand& command) {
    // Commit returns nothing and "OK" follows it unconditionally, so a derived import has to
    // refuse bad data while the rows are read.
    Commit();
    command.Statistic().Value(u"Records", FRecords);
    command.Statistic().Value(u"Errors", FErrors);
    command.Output().Ok();
    return true;
}

// The result is false in every case, so that a bool row method can write the error and refuse the
// row in one return statement.
bool TTextRowImport::RowFailed(THttpCommandStrings& output, TStringView line, TStringView error, TStringView name,
                               TStringView value) const {
    output.Error(error);
    output.Value(name, value);
    FailedTextLine(output, FLineCount, line);
    return false;
}

// Writes its own error instead of using RowFailed because the answer carries two values, the
// dimension and the item.
bool TTextRowImport::CanCreateItem(THttpCommandStrings& output, TStringView line, const TDimension& dimension,
                                   TStringView name) const {
    if (!dimension.IsFixed()) return true;
    output.Error(u"Dimension is fixed. Can not create item.");
    output.Value(u"Dimension", dimension.Name());
    output.Value(u"Item", name);
    FailedTextLine(output, FLineCount, line);
    return false;
}

TDimensionRowImport::TDimensionRowImport(TDimension& dimension, TTextRows rows)
    : TTextRowImport(std::move(rows)), FItems(dimension) {}

// Separator and quoting are those of the import itself, so the batch is split by the same
// settings. PrefetchItem is 0 or more here, because ImportRows passes no callback otherwise.
void TDimensionRowImport::PrefetchRows(const TStringList& lines, size_t count) {
    FItems.PrefetchRows(lines, count, FRows.PrefetchItem, FRows.FieldSeparator, FRows.Quoted);
}

TItemRowImport::TItemRowImport(TDimension& dimension, TTextRows rows, TItemRowTexts texts)
    : TDimensionRowImport(dimension, std::move(rows)), FDimension(dimension), FTexts(texts) {}

// A negative column gives an empty view; any other must lie within FFields. The result may point
// into buffer, which therefore has to live as long as the view is used.
TStringView TItemRowImport::NameField(int32_t column, TString& buffer) const {
    return column < 0 ? TStringView() : FieldName(FFields[static_cast<size_t>(column)], FTexts.Adjust, buffer);
}

// Works in a fixed order: thousands separators out, the sign to the front, then the decimal
// separator to a point. With a point for thousands and a comma for decimals, "1.234,5-" becomes
// "1234,5-", then "-1234,5", then "-1234.5".
bool TItemRowImport::ReadFactor(TStringView text, double& factor) const {
    TString number = text.empty() ? TString(u"0") : TString(text);
    if (FTexts.ThousandSeparator != 0) std::erase(number, FTexts.ThousandSeparator);
    // The text can be empty by now if it held nothing but thousands separators, and back() needs
    // at least one character.
    if (!number.empty() && number.back() == u'-') {
        number.pop_back();
        number.insert(number.begin(), u'-');
    }
    if (FTexts.DecimalSeparator != u'.') {
        // A point still present is not the agreed decimal separator. Without this test "1.5" would
        // pass as one and a half in an import that writes decimals with a comma.
        if (number.find(u'.') != TString::npos) return false;
        std::replace(number.begin(), number.end(), FTexts.DecimalSeparator, u'.');
    }
    return StrTryNumber(number, factor);
}

// Given is set only for captions that have a column and passed the name check. On false, captions
// may be partly filled and must not be used.
bool TItemRowImport::ReadTexts(THttpCommand& command, TStringView line, TItemCaptions& captions,
                               TAttributeArray& attributes) {
    for (size_t c = 0; c < FTexts.Captions.size(); ++c) {
        const int32_t column = FTexts.Captions[c];
        if (column < 0) continue;
        TString buffer;
        captions.Captions[c] = NameField(column, buffer);
        if (CheckNameErrorEx(command.Output(), u"Caption", captions.Captions[c], false, true)) return false;
        captions.Given[c] = true;
    }
    if (FTexts.Attribute >= 0 &&
        !ReadFieldAttributes(command, FFields[static_cast<size_t>(FTexts.Attribute)], FTexts.Adjust, attributes)) {
        FailedTextLine(command.Output(), FLineCount, line);
        return false;
    }
    return true;
}

// The order decides which error a row gets: a bad name first, then a missing item without
// CreateItems, then a fixed dimension, then bad texts, then a full dimension.
TItem* TItemRowImport::RowItem(THttpCommand& command, TStringView line, TStringView name, bool* created) {
    THttpCommandStrings& output = command.Output();
    if (created) *created = false;
    if (CheckNameErrorEx(output, u"Item", name, true, true, FMaxNameLength)) return nullptr;
    TItem* item = FItems.Find(name);
    if (item) {
        // Without EditItems the captions and attributes of a row that names an existing item are
        // not even read, so errors in them do not refuse the row.
        if (FTexts.EditItems) {
            TItemCaptions captions;
            TAttributeArray attributes;
            if (!ReadTexts(command, line, captions, attributes)) return nullptr;
            // The null pointer keeps "no attribute column" apart from a column that holds no
            // attributes.
            FItems.Edit(*item, captions, FTexts.Attribute >= 0 ? &attributes : nullptr);
        }
        return item;
    }
    if (!FTexts.CreateItems) {
        RowFailed(output, line, u"Item not found.", u"Item", name);
        return nullptr;
    }
    if (!CanCreateItem(output, line, FDimension, name)) return nullptr;
    TItemCaptions captions;
    TAttributeArray attributes;
    // All refusals come before Add, so a refused row leaves no half-made item in FItems.
    if (!ReadTexts(command, line, captions, attributes) || !CheckMaxItems(output, FDimension)) return nullptr;
    item = &FItems.Add(TString(name));
    item->SetCaptions(captions.Captions);
    item->ReplaceAttributes(attributes);
    if (created) *created = true;
    return item;
}

// Each caption is stored before it is checked, so after false the array may be partly filled.
// Entries without a column keep what the caller had in them.
bool TItemRowImport::ReadSumTexts(THttpCommandStrings& output, TStringView name, TCaptionArray& captions) const {
    if (CheckNameErrorEx(output, u"Sum", name, true, true, FMaxNameLength)) return false;
    for (size_t c = 0; c < FTexts.Captions.size(); ++c) {
        if (FTexts.Captions[c] < 0) continue;
        TString buffer;
        captions[c] = NameField(FTexts.Captions[c], buffer);
        if (CheckNameErrorEx(output, u"Caption", captions[c], false, true)) return false;
    }
    return true;
}

}  // namespace molvex
