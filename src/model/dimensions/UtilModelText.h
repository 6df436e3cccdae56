#pragma once

#include <cstdint>
#include <optional>

#include "foundation/TypeAttribute.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;
class TTextReader;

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
// What ends the answer of a row that failed: Line=<number>, an empty line and the row itself with
// its tabs shown as "->", so a client sees which row and where in it.
void FailedTextLine(THttpCommandStrings& output, int64_t number, TStringView line);
// A text as a file's field: in square brackets, then in double quotes with the quotes inside it
// doubled, as asked.
TString TextField(TStringView text, bool brackets, bool quoted);
// The same appended to a line, for writers of many lines.
void AppendTextField(TString& line, TStringView text, bool brackets, bool quoted);
// The attribute text of AttributeArrayToText appended, in double quotes when asked.
void AppendAttributes(TString& line, const TAttributeArray& attributes, bool quoted);
// A field read as a name: without one surrounding pair of square brackets (ParseTrimBracket) and,
// with adjust, cleaned of reserved characters (CheckCleanName). The field's own text when that
// changes nothing, else the text made in buffer, so a row's names cost no copy.
TStringView FieldName(TStringView field, bool adjust, TString& buffer);

// The rows of a text import as its options limit them: the first headers lines are passed over,
// then at most maxRecords rows (every row when 0) go to importRow. A row it refuses counts as an
// error and ends the reading unless ignoreErrors; false when one ended it.
template <typename R, typename I>
bool ImportTextRows(int32_t headers, int32_t maxRecords, bool ignoreErrors, int64_t& lineCount, int64_t& errors,
                    R&& readLine, I&& importRow) {
    TString line;
    while (readLine(line)) {
        ++lineCount;
        if (lineCount <= headers) continue;
        if (maxRecords > 0 && lineCount > int64_t(headers) + maxRecords) break;
        if (importRow(line)) continue;
        ++errors;
        if (!ignoreErrors) return false;
    }
    return true;
}

// The one file of a tree or subtree import, resolved in the database's file area and opened:
// "Item text and sum text equal." (ItemText, SumText), the file area's refusals, "File is empty.",
// "File not found." or "Reading file." with File and Message. name is the file as answers show it.
bool OpenTreeTextImport(TDataCommand& command, const TString& file, const TString& itemText, const TString& sumText,
                        std::optional<TTextEncoding> coding, TTextReader& reader, TString& name);

}  // namespace molvex
