#include "model/dimensions/UtilModelText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextExport.h"
#include "foundation/TextReader.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The part between one pair of square brackets at position at, which moves past them; false when
// none starts there or it holds another opening bracket.
bool BracketPart(TStringView text, size_t& at, TStringView& part) {
    if (at >= text.size() || text[at] != u'[') return false;
    const size_t close = text.find(u']', at + 1);
    if (close == TStringView::npos) return false;
    part = text.substr(at + 1, close - at - 1);
    at = close + 1;
    return part.find(u'[') == TStringView::npos;
}

// The plain form: every entry exactly [name].[value], with a name that is more than blanks and no
// character that ParseAttributes would remove, replace or refuse. Those it reads the same way:
// trimmed, without empty values, each pair of name and value once.
bool ReadPlainAttributes(TStringView text, TAttributeArray& attributes) {
    // One pass without a branch per unit, which the compiler turns into wide compares.
    size_t commas = 0;
    bool refused = false;
    for (char16_t c : text) {
        refused |= (c < u' ') | (c == u'=');
        commas += c == u',';
    }
    if (refused) return false;
    attributes.reserve(commas + 1);
    size_t at = 0;
    while (at < text.size()) {
        TStringView name, value;
        if (!BracketPart(text, at, name) || at >= text.size() || text[at++] != u'.' || !BracketPart(text, at, value))
            return false;
        name = StrTrimView(name);
        value = StrTrimView(value);
        // An entry of blanks and points alone is passed over there, and an empty name refused.
        const auto mark = [](char16_t c) { return c == u' ' || c == u'.'; };
        if (name.empty() ||
            (std::all_of(name.begin(), name.end(), mark) && std::all_of(value.begin(), value.end(), mark)))
            return false;
        if (at < text.size() && text[at++] != u',') return false;
        if (at == text.size() && text.back() == u',') return false;
        if (value.empty()) continue;
        const bool present = std::any_of(attributes.begin(), attributes.end(), [&](const TAttribute& a) {
            return StrSame(a.Name, name) && StrSame(a.Value, value);
        });
        if (!present) attributes.push_back({TString(name), TString(value)});
    }
    return true;
}

// The first position from start on, in steps of four units, where the next four hold a unit below
// the blank or fewer than four are left. Four units are read as one 64-bit word: subtracting the
// blank from each of its 16-bit parts sets the top bit of the lowest part below the blank (borrows
// only run upwards), and of no part when none is, since the parts at or above 0x8000 are masked
// out by their own top bit.
size_t SkipPrintable(const char16_t* data, size_t start, size_t size) {
    constexpr uint64_t kUnits = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
    while (start + 4 <= size) {
        uint64_t word;
        std::memcpy(&word, data + start, sizeof word);
        if (((word - u' ' * kUnits) & ~word & kTops) != 0) break;
        start += 4;
    }
    return start;
}

// Whether text holds a character a name must not: [ ] = tab, LF or CR. Each unit is looked up in
// a mask of the units below 0x80 without a branch, as names are short and their units all pass.
bool HasReserved(TStringView text) {
    constexpr uint64_t kLow = (1ull << u'\t') | (1ull << u'\n') | (1ull << u'\r') | (1ull << u'=');
    constexpr uint64_t kHigh = (1ull << (u'[' - 64)) | (1ull << (u']' - 64));
    uint64_t found = 0;
    for (char16_t c : text) found |= c < 0x80 ? ((c < 64 ? kLow : kHigh) >> (c & 63)) : 0;
    return (found & 1) != 0;
}

}  // namespace

bool TextLineSkipped(TStringView line, TStringView contains, TStringView skip) {
    if (StrTrimView(line).empty()) return true;
    if (!contains.empty() && StrFindText(contains, line) == 0) return true;
    return !skip.empty() && StrFindText(skip, line) > 0;
}

// Written out rather than by StrSplitQuoted: the separators are single characters that case does
// not change, and the fields' strings are reused from line to line, so a row of a large import
// costs no allocation once its fields have grown.
void SplitTextLine(TStringView line, char16_t separator, bool quoted, size_t count, TStringList& fields) {
    size_t used = 0;
    const auto finish = [&](TStringView part) {
        if (used == fields.size()) fields.emplace_back();
        TString& field = fields[used++];
        const TStringView trimmed = StrTrimView(part);
        if (std::none_of(trimmed.begin(), trimmed.end(), [](char16_t c) { return c < u' '; })) {
            field.assign(trimmed);
            return;
        }
        field.clear();
        for (char16_t c : trimmed)
            if (c >= u' ') field.push_back(c);
    };
    if (!quoted) {
        size_t start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != separator) continue;
            finish(line.substr(start, i - start));
            start = i + 1;
        }
    } else {
        // A double quote opens or closes a quoted run wherever it stands; two inside one are a
        // double quote of the text.
        TString part;
        bool inQuotes = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char16_t c = line[i];
            if (c == u'"') {
                if (!inQuotes) {
                    inQuotes = true;
                } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                    part.push_back(u'"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (c == separator && !inQuotes) {
                finish(part);
                part.clear();
            } else {
                part.push_back(c);
            }
        }
        finish(part);
    }
    if (fields.size() < count) fields.resize(count);
    for (size_t i = used; i < count; ++i) fields[i].clear();
}

TStringView TextLineField(TStringView line, char16_t separator, size_t column) {
    size_t start = 0;
    for (size_t c = 0; c < column; ++c) {
        const size_t next = line.find(separator, start);
        if (next == TStringView::npos) return TStringView();
        start = next + 1;
    }
    const size_t end = line.find(separator, start);
    return line.substr(start, end == TStringView::npos ? TStringView::npos : end - start);
}

void SplitTextLine(TStringView line, char16_t separator, bool quoted, size_t count, std::vector<TStringView>& fields,
                   TStringList& buffers) {
    fields.assign(count, TStringView());
    if (quoted) {
        SplitTextLine(line, separator, true, count, buffers);
        for (size_t i = 0; i < count; ++i) fields[i] = buffers[i];
        return;
    }
    // Sized before any view is taken: a buffer that moved would leave its view behind.
    if (buffers.size() < count) buffers.resize(count);
    const char16_t* const data = line.data();
    const size_t size = line.size();
    size_t start = 0;
    for (size_t used = 0; used < count; ++used) {
        size_t end = start;
        bool control = false;
        // A separator below the blank (the tab, as most files have) is passed over with the rest of
        // the field four units at a time, until a group holds a unit below the blank.
        if (separator < u' ') end = SkipPrintable(data, start, size);
        for (; end < size && data[end] != separator; ++end) control |= data[end] < u' ';
        size_t first = start, last = end;
        while (first < last && data[first] <= u' ') ++first;
        while (last > first && data[last - 1] <= u' ') --last;
        if (!control) {
            fields[used] = TStringView(data + first, last - first);
        } else {
            TString& buffer = buffers[used];
            buffer.clear();
            for (size_t i = first; i < last; ++i)
                if (data[i] >= u' ') buffer.push_back(data[i]);
            fields[used] = buffer;
        }
        if (end == size) break;
        start = end + 1;
    }
}

void FailedTextLine(THttpCommandStrings& output, int64_t number, TStringView line) {
    // Enough of the line to find it in the file; a line of megabytes would make the answer as long.
    constexpr size_t kShownLength = 1000;
    output.Value(u"Line", number);
    output.Add(TString());
    output.AddTab(line.substr(0, kShownLength));
}

void AppendTextField(TString& line, TStringView text, bool brackets, bool quoted) {
    if (quoted) line.push_back(u'"');
    if (brackets) line.push_back(u'[');
    if (text.empty()) {
    } else if (!quoted || text.find(u'"') == TStringView::npos) {
        line.append(text);
    } else {
        for (char16_t c : text) {
            if (c == u'"') line.push_back(u'"');
            line.push_back(c);
        }
    }
    if (brackets) line.push_back(u']');
    if (quoted) line.push_back(u'"');
}

void AppendAttributes(TString& line, const TAttributeArray& attributes, bool quoted) {
    if (!quoted) {
        for (size_t i = 0; i < attributes.size(); ++i) {
            if (i > 0) line.push_back(u',');
            line.push_back(u'[');
            line.append(attributes[i].Name);
            line.append(u"].[");
            line.append(attributes[i].Value);
            line.push_back(u']');
        }
        return;
    }
    AppendTextField(line, AttributeArrayToText(attributes), false, true);
}

TString CaptionFields(const TIdentifier& object, bool brackets) {
    TString fields;
    for (size_t c = 0; c < 10; ++c) {
        fields += u'\t';
        AppendTextField(fields, object.Caption(c), brackets, false);
    }
    return fields;
}

TString SetItemsLine(TStringView kind, TStringView value, char16_t separator, size_t parts, size_t factor) {
    TStringArray split;
    ParseSplit(value, separator, split);
    TString line(kind);
    for (size_t p = 0; p < parts; ++p) {
        line += u'\t';
        if (p < split.size())
            line += StrRemoveControl(StrTrimView(split[p]));
        else if (p == factor)
            line += u'1';
    }
    return line;
}

TString TextCopyName(int32_t number, TStringView name) { return IntToStr(number) + u"#" + FileCleanName(name); }

bool SaveTextCopy(TTextExport& files, TStringView folder, TStringView name, TTextEncoding coding, TStringView first,
                  TStringView last, const std::function<void(TTextWriter&)>& rows) {
    try {
        // The export cuts a name too long for a file name.
        const TString path = files.Add(folder, name);
        TTextWriter writer;
        if (OpenCaptionTextFile(writer, path, coding, first, last)) rows(writer);
        return files.Close(writer, path);
    } catch (const std::exception&) {
        return false;
    }
}

TStringView FieldName(TStringView field, bool adjust, TString& buffer) {
    TStringView text = StrTrimView(field);
    if (text.size() >= 2 && text.front() == u'[' && text.back() == u']')
        text = StrTrimView(text.substr(1, text.size() - 2));
    if (!adjust || !HasReserved(text)) return text;
    buffer = CheckCleanName(text);
    return buffer;
}

bool ReadFieldAttributes(THttpCommand& command, TStringView field, bool adjust, TAttributeArray& attributes) {
    attributes.clear();
    if (ReadPlainAttributes(field, attributes)) return true;
    attributes.clear();
    return ParseAttributes(command.Output(), field, adjust, attributes);
}

TString TextField(TStringView text, bool brackets, bool quoted) {
    TString field;
    AppendTextField(field, text, brackets, quoted);
    return field;
}

bool OpenTreeTextImport(THttpCommand& command, const TString& file, const TString& itemText, const TString& sumText,
                        std::optional<TTextEncoding> coding, TTextReader& reader, TString& name) {
    THttpCommandStrings& output = command.Output();
    if (StrSame(itemText, sumText)) {
        output.Error(u"Item text and sum text equal.");
        output.Value(u"ItemText", itemText);
        output.Value(u"SumText", sumText);
        return false;
    }
    TString path;
    if (!DatabaseFilePath(command, file, path, &name)) return false;
    if (path.empty()) {
        output.Error(u"File is empty.");
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(StrToUtf8(path)), error)) {
        output.Error(u"File not found.");
        output.Value(u"File", name);
        return false;
    }
    errno = 0;
    if (!reader.Open(path, coding)) {
        output.Error(u"Reading file.");
        output.Value(u"File", name);
        output.Value(u"Message", Utf8ToStr(std::generic_category().message(errno != 0 ? errno : EIO)));
        return false;
    }
    return true;
}

}  // namespace molvex
