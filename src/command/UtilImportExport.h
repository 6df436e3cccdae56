#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;
class TIdentifier;
class TTextReader;
class TTextWriter;

// A text export whose file could not be written: "Export error." and the writer's message, which
// is the system's alone without the file's name (EIO's text when the writer gave none).
void ExportError(THttpCommandStrings& output, const TString& error);

// The longest line a text import reads, in characters: the server's DataServiceMaxLineLength. A
// reader made with it holds no longer line.
size_t ImportMaxLineLength();
// A line of a text file longer than the imports read: "Line too long." with File (when given),
// Line and Length.
void LineTooLong(THttpCommandStrings& output, TStringView file, int64_t line, int64_t length);
// The same for the line a reader stopped at; false, writing nothing, when it stopped at none.
bool LineTooLong(THttpCommandStrings& output, const TTextReader& reader, TStringView file);

// The text copies of named objects that a database's text export writes.
// Opens the copy at path, replacing an older one, and writes its header line: first, Caption1 to
// Caption10, then last, separated by tabs.
bool OpenCaptionTextFile(TTextWriter& writer, const TString& path, TTextEncoding coding, TStringView first,
                         TStringView last);
// How each line of such a copy begins: the object's name and ten captions, separated by tabs and
// bracketed when asked.
TString CaptionTextLine(const TIdentifier& object, bool brackets);

// The option values shared by the text importers and exporters. Each parser writes one error line
// and one value line named after its parameter when it refuses a value, and answers false. The
// words are compared exactly as upper-case words: the commands upper-case these parameters.

// The column codes of the words; each importer gives them their meaning.
constexpr int32_t kColumnItem = 999995;
constexpr int32_t kColumnSum = 999996;
constexpr int32_t kColumnSerial = 999997;
constexpr int32_t kColumnUid = 999998;
constexpr int32_t kColumnFixed = 999999;

// ITEM/I and SUM/S (with allowItem), SERIALNUMBER/SERIAL (allowSerial), UID (allowUid), FIXED
// (allowFixed), or COLUMNn for the column n - 1 in 0 to 999999; the text is upper-cased first.
// column is -1 when the text is refused.
bool ParseColumn(THttpCommandStrings& output, TStringView text, bool allowItem, bool allowSerial, bool allowUid,
                 bool allowFixed, int32_t& column);
// AUTOMATIC gives no coding: the reader then goes by the file's byte order mark.
bool ParseCoding(THttpCommandStrings& output, TStringView text, std::optional<TTextEncoding>& coding);
bool ParseDecimalSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator);
bool ParseFieldSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator);
// The field separators plus the word EQUAL; the sign "=" itself is refused.
bool ParseReplaceSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator);
// NONE or the empty text give the character code 0, SPACE or "_" a blank.
bool ParseThousandSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator);
// An integer from -1 to 8; a text that is no integer counts as 0.
bool ParseRound(THttpCommandStrings& output, TStringView text, int32_t& round);

// The text must be the importer's item word or its sum word (trimmed, ignoring case).
bool ParseFormulaKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text);
bool ParseTreeKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text);
bool ParseSubtableKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text);

}  // namespace molvex
