#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/TypeAttribute.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpCommand;
class THttpCommandStrings;
class TIdentifier;
class TTextExport;
class TTextReader;
class TTextWriter;

// What the text imports and exports of dimensions and trees share: their rows are delimited
// lines, one object each.

// A line that holds no row: blank, or without the contains text, or with the skip text (either
// ignored when empty; both compared ignoring case).
bool TextLineSkipped(TStringView line, TStringView contains, TStringView skip);
// The fields of a row: the line split at the separator (with quoted, a separator inside double
// quotes does not split and the quotes go), each field trimmed and freed of control characters,
// empty ones kept, and empty ones added up to count. Fields past those of the line and count are
// left from earlier lines: a caller reads only the columns below count.
void SplitTextLine(TStringView line, char16_t separator, bool quoted, size_t count, TStringList& fields);
// The first count fields of the same as views, each into the line where the field is a part of it
// as it stands and into one of buffers otherwise (quoted fields, control characters), so a row
// copies no field it does not use. The views hold while the line and the buffers do.
void SplitTextLine(TStringView line, char16_t separator, bool quoted, size_t count, std::vector<TStringView>& fields,
                   TStringList& buffers);
// What ends the answer of a row that failed: Line=<number>, an empty line and the row itself (its
// first 1000 characters) with its tabs shown as "->", so a client sees which row and where in it.
void FailedTextLine(THttpCommandStrings& output, int64_t number, TStringView line);
// A text as a file's field: in square brackets, then in double quotes with the quotes inside it
// doubled, as asked.
TString TextField(TStringView text, bool brackets, bool quoted);
// The same appended to a line, for writers of many lines.
void AppendTextField(TString& line, TStringView text, bool brackets, bool quoted);
// The ten captions of an object as a line of a text copy carries them: each after a tab, in square
// brackets when asked.
TString CaptionFields(const TIdentifier& object, bool brackets);
// How the file of an object names it in a database's text copies: "<number>#<name>", the name
// cleaned for a file.
TString TextCopyName(int32_t number, TStringView name);
// One file of a database's text copies: <folder>/<name> of files, its header line (first, Caption1
// to Caption10, then last, separated by tabs) and the lines rows writes; false when any of it
// failed.
bool SaveTextCopy(TTextExport& files, TStringView folder, TStringView name, TTextEncoding coding, TStringView first,
                  TStringView last, const std::function<void(TTextWriter&)>& rows);
// The attribute text of AttributeArrayToText appended, in double quotes when asked.
void AppendAttributes(TString& line, const TAttributeArray& attributes, bool quoted);
// A field read as a name: without one surrounding pair of square brackets (ParseTrimBracket) and,
// with adjust, cleaned of reserved characters (CheckCleanName). The field's own text when that
// changes nothing, else the text made in buffer, so a row's names cost no copy.
TStringView FieldName(TStringView field, bool adjust, TString& buffer);
// The attributes of a field as ParseAttributes reads them, its errors included, into attributes,
// which it empties first. The form the exports write, [name].[value] entries separated by commas,
// is read in one pass without the lists ParseAttributes makes; any other text goes to it.
bool ReadFieldAttributes(THttpCommand& command, TStringView field, bool adjust, TAttributeArray& attributes);

// A value of "Set Formula Items" or "Set Tree Items" as a line of its import: the kind, then the
// first parts of the value (split at separator, each trimmed and freed of control characters),
// each after a tab; a part the value does not reach is empty, or "1" when it is the factor.
TString SetItemsLine(TStringView kind, TStringView value, char16_t separator, size_t parts,
                     size_t factor = TStringView::npos);

// The rows of a text import as its options limit them: the first headers lines are passed over,
// then at most maxRecords rows (every row when 0) go to importRow, lineCount giving each one's
// line number meanwhile. A row it refuses counts as an error and ends the reading unless
// ignoreErrors; false when one ended it. The rows are read some at a time and shown to
// prefetchRows(rows, count) before the first of them is imported, so that an import which looks
// up a name per row can start reading the places of a whole batch of names at once; it must not
// change anything.
template <typename R, typename I, typename P>
bool ImportTextRows(int32_t headers, int32_t maxRecords, bool ignoreErrors, int64_t& lineCount, int64_t& errors,
                    R&& readLine, I&& importRow, P&& prefetchRows) {
    constexpr size_t kBatch = 32;
    TStringList rows(kBatch);
    std::array<int64_t, kBatch> numbers;
    int64_t read = lineCount;
    for (bool more = true; more;) {
        size_t count = 0;
        while (count < kBatch) {
            if (!readLine(rows[count])) {
                more = false;
                break;
            }
            if (++read <= headers) continue;
            // The line after the last row is still read, as a reader that fails on it tells.
            if (maxRecords > 0 && read > int64_t(headers) + maxRecords) {
                more = false;
                break;
            }
            numbers[count++] = read;
        }
        prefetchRows(static_cast<const TStringList&>(rows), count);
        for (size_t i = 0; i < count; ++i) {
            lineCount = numbers[i];
            if (importRow(static_cast<const TString&>(rows[i]))) continue;
            ++errors;
            if (!ignoreErrors) return false;
        }
    }
    lineCount = read;
    return true;
}

template <typename R, typename I>
bool ImportTextRows(int32_t headers, int32_t maxRecords, bool ignoreErrors, int64_t& lineCount, int64_t& errors,
                    R&& readLine, I&& importRow) {
    return ImportTextRows(headers, maxRecords, ignoreErrors, lineCount, errors, readLine, importRow,
                          [](const TStringList&, size_t) {});
}

// The field of a row at that column as the line holds it, untrimmed; empty past its fields. For a
// row's guess at its name before it is read: quotes are not looked at.
TStringView TextLineField(TStringView line, char16_t separator, size_t column);

// The one file of a tree or subtree import, resolved in the database's file area and opened:
// "Item text and sum text equal." (ItemText, SumText), the file area's refusals, "File is empty.",
// "File not found." or "Reading file." with File and Message. name is the file as answers show it.
bool OpenTreeTextImport(THttpCommand& command, const TString& file, const TString& itemText, const TString& sumText,
                        std::optional<TTextEncoding> coding, TTextReader& reader, TString& name);

}  // namespace molvex
