/*
 * Turns the option words of text imports and exports into separators, codings, column codes and
 * rounding, and writes the shared error lines and caption columns. The separator parsers look
 * their word up in small tables through FindSeparator, and the three kind parsers differ only in
 * the message and name they pass to ParseKind. Most refusals end in FailValue, whose false is
 * handed on as the parser's own answer. The functions keep no state between calls, so a caller has
 * only to stop when one answers false.
 */
#include "command/UtilImportExport.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "command/CommandHost.h"
#include "command/Identifier.h"
#include "command/UtilCommandParse.h"
#include "foundation/FileSystem.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextReader.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilEncoding.h"
#include "foundation/UtilString.h"

namespace molvex {

size_t ImportMaxLineLength() {
    // The limit is raised to at least 1 before the cast, since a negative setting would otherwise
    // become a huge size_t: -5 gives 1.
    return static_cast<size_t>(std::max(CommandHost().ServerFacts().DataServiceMaxLineLength, 1));
}

void LineTooLong(THttpCommandStrings& output, TStringView file, int64_t line, int64_t length) {
    output.Error(u"Line too long.");
    if (!file.empty()) output.Value(u"File", file);
    output.Value(u"Line", line);
    output.Value(u"Length", length);
}

bool LineTooLong(THttpCommandStrings& output, const TTextReader& reader, TStringView file) {
    // Here true means that a line was too long and the error lines are written, the reverse of the
    // parsers below, where true means success.
    if (!reader.LineTooLong()) return false;
    LineTooLong(output, file, reader.LineNumber(), reader.LongLineLength());
    return true;
}

void ExportError(THttpCommandStrings& output, const TString& error) {
    output.Error(u"Export error.");
    output.Add(error.empty() ? Utf8ToStr(std::generic_category().message(EIO)) : error);
}

// Answers false without writing an error line, so reporting is left to the caller. The older copy
// is deleted before the new one is opened, so it is already gone when Open fails.
bool OpenCaptionTextFile(TTextWriter& writer, const TString& path, TTextEncoding coding, TStringView first,
                         TStringView last) {
    TString error;
    if (FileSystem().FileExists(path) && !FileSystem().DeleteFile(path, error)) return false;
    if (!writer.Open(path, coding, true)) return false;
    TString header(first);
    // The loop puts a tab before each caption and one more follows the last, which gives 11 tabs
    // between the 12 headings.
    for (int i = 1; i <= 10; ++i) header += u"\tCaption" + IntToStr(i);
    header += u'\t';
    header += last;
    writer.WriteLine(header);
    return true;
}

// The line holds 11 fields and ends without a tab or line break. The caller adds a tab and its own
// last field to match the header of OpenCaptionTextFile.
TString CaptionTextLine(const TIdentifier& object, bool brackets) {
    const auto field = [brackets](const TString& text) { return brackets ? StrBracket(text) : text; };
    TString line = field(object.Name());
    for (size_t c = 0; c < 10; ++c) line += u"\t" + field(object.Caption(c));
    return line;
}

namespace {

// Word only views its text, so the tables are built from string literals, which live as long as
// the program.
struct TSeparatorWord {
    TStringView Word;
    char16_t Separator;
};

// Both ParseFieldSeparator and ParseReplaceSeparator read this table, so a word added here is
// accepted by both.
constexpr TSeparatorWord kFieldSeparators[] = {
    {u"CIRCUMFLEX", u'^'}, {u"^", u'^'},    {u"COMMA", u','},        {u",", u','}, {u"SEMICOLON", u';'}, {u";", u';'},
    {u"TABULATOR", u'\t'}, {u"TAB", u'\t'}, {u"VERTICALLINE", u'|'}, {u"|", u'|'},
};

// The array reference lets N follow from the table, so tables of different lengths need no size
// argument. Without a match separator keeps its old value.
template <size_t N>
bool FindSeparator(const TSeparatorWord (&words)[N], TStringView text, char16_t& separator) {
    for (const TSeparatorWord& word : words) {
        if (word.Word == text) {
            separator = word.Separator;
            return true;
        }
    }
    return false;
}

// Tells only that the text is one of the two words, not which one; a caller that needs to know
// must compare again.
bool ParseKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text,
               TStringView message, TStringView name) {
    if (StrSame(text, itemWord) || StrSame(text, sumWord)) return true;
    return FailValue(output, message, name, text);
}

}  // namespace

bool ParseColumn(THttpCommandStrings& output, TStringView text, bool allowItem, bool allowSerial, bool allowUid,
                 bool allowFixed, int32_t& column) {
    // The -1 also marks a refusal: a known word whose flag is off leaves it in place and ends in
    // the same error as an unknown word, such as UID without allowUid.
    column = -1;
    const TString upper = StrUpper(text);
    if (upper == u"ITEM" || upper == u"I") {
        if (allowItem) column = kColumnItem;
    } else if (upper == u"SUM" || upper == u"S") {
        if (allowItem) column = kColumnSum;
    } else if (upper == u"SERIALNUMBER" || upper == u"SERIAL") {
        if (allowSerial) column = kColumnSerial;
    } else if (upper == u"UID") {
        if (allowUid) column = kColumnUid;
    } else if (upper == u"FIXED") {
        if (allowFixed) column = kColumnFixed;
    } else if (upper.starts_with(u"COLUMN")) {
        int32_t n;
        if (StrTryInteger(TStringView(upper).substr(6), n)) {
            // Widened to 64 bits first, because subtracting 1 from the smallest int32_t would
            // overflow. COLUMN1 gives index 0, while COLUMN0 gives -1 and is refused.
            const int64_t index = int64_t(n) - 1;
            if (index >= 0 && index <= 999999) column = static_cast<int32_t>(index);
        }
    }
    if (column >= 0) return true;
    return FailValue(output, u"Invalid column.", u"Column", text);
}

// An empty optional is a successful result here, so only the return value tells a refusal, which
// leaves coding as it was.
bool ParseCoding(THttpCommandStrings& output, TStringView text, std::optional<TTextEncoding>& coding) {
    if (text == u"AUTOMATIC") {
        coding.reset();
        return true;
    }
    // The coding names themselves are also taken in any case and trimmed; here they must stand
    // exactly as upper-case words.
    TTextEncoding encoding;
    if (StrUpperTrim(text) == text && EncodingFromName(text, encoding)) {
        coding = encoding;
        return true;
    }
    return FailValue(output, u"Invalid coding.", u"Coding", text);
}

bool ParseDecimalSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator) {
    static constexpr TSeparatorWord kWords[] = {{u"COMMA", u','}, {u",", u','}, {u"POINT", u'.'}, {u".", u'.'}};
    if (FindSeparator(kWords, text, separator)) return true;
    return FailValue(output, u"Invalid separator.", u"DecimalSeparator", text);
}

bool ParseFieldSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator) {
    if (FindSeparator(kFieldSeparators, text, separator)) return true;
    return FailValue(output, u"Invalid separator.", u"FieldSeparator", text);
}

bool ParseReplaceSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator) {
    if (FindSeparator(kFieldSeparators, text, separator)) return true;
    // EQUAL is handled apart from the shared table so that ParseFieldSeparator does not accept it.
    if (text == u"EQUAL") {
        separator = u'=';
        return true;
    }
    return FailValue(output, u"Invalid separator.", u"ReplaceSeparator", text);
}

// The code 0 is a valid result that means no separator, so success must be read from the return
// value and not from separator.
bool ParseThousandSeparator(THttpCommandStrings& output, TStringView text, char16_t& separator) {
    static constexpr TSeparatorWord kWords[] = {
        {u"APOSTROPHE", u'\''}, {u"'", u'\''},    {u"COMMA", u','}, {u",", u','},     {u"NONE", u'\0'},
        {u"", u'\0'},           {u"POINT", u'.'}, {u".", u'.'},     {u"SPACE", u' '}, {u"_", u' '},
    };
    if (FindSeparator(kWords, text, separator)) return true;
    return FailValue(output, u"Invalid separator.", u"ThousandSeparator", text);
}

bool ParseRound(THttpCommandStrings& output, TStringView text, int32_t& round) {
    int32_t value;
    // Sets value in the failing case, as it has no initial value. A word such as "abc" therefore
    // passes the range check and rounds to 0, while "9" is refused.
    if (!StrTryInteger(text, value)) value = 0;
    if (value < -1 || value > 8) {
        output.Error(u"Invalid round.");
        output.Value(u"Round", value);
        return false;
    }
    // Assigned only after the range check, so a refused number leaves the caller's setting
    // unchanged.
    round = value;
    return true;
}

// The accepted words come from the importer, so this and the next two parsers fix only the error
// message and the parameter name.
bool ParseFormulaKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text) {
    return ParseKind(output, itemWord, sumWord, text, u"Invalid formula kind.", u"FormulaKind");
}

bool ParseTreeKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text) {
    return ParseKind(output, itemWord, sumWord, text, u"Invalid tree kind.", u"TreeKind");
}

bool ParseSubtableKind(THttpCommandStrings& output, TStringView itemWord, TStringView sumWord, TStringView text) {
    // Subtable imports share the tree kind's message; only the value line names their parameter.
    return ParseKind(output, itemWord, sumWord, text, u"Invalid tree kind.", u"SubtableKind");
}

}  // namespace molvex
