#include "model/dimensions/UtilModelText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextReader.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilString.h"
#include "security/UtilFileArea.h"

namespace molvex {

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

void FailedTextLine(THttpCommandStrings& output, int64_t number, TStringView line) {
    output.Value(u"Line", number);
    output.Add(TString());
    output.AddTab(line);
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

TStringView FieldName(TStringView field, bool adjust, TString& buffer) {
    TStringView text = StrTrimView(field);
    if (text.size() >= 2 && text.front() == u'[' && text.back() == u']')
        text = StrTrimView(text.substr(1, text.size() - 2));
    if (!adjust || text.find_first_of(u"[]\t\n\r=") == TStringView::npos) return text;
    buffer = CheckCleanName(text);
    return buffer;
}

TString TextField(TStringView text, bool brackets, bool quoted) {
    TString field;
    AppendTextField(field, text, brackets, quoted);
    return field;
}

bool OpenTreeTextImport(TDataCommand& command, const TString& file, const TString& itemText, const TString& sumText,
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
