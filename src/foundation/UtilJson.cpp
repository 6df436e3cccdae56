/*
 * Turns texts, loosely typed values and parameter or field kinds into pieces of JSON held in byte
 * strings, from which callers put documents together. Text values go through JsonAppendString,
 * which holds the escaping rules; the type names are ready literals that carry their own quotes.
 * The two comma helpers serve a document kept as a list of lines: they look only at the end of the
 * last line, so they belong between adding one line and the next.
 */
#include "foundation/UtilJson.h"

#include <cmath>

#include "foundation/UtilString.h"

namespace molvex {

void JsonAppendString(std::string& out, TStringView text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (char16_t c : text) {
        // 127 passes as it is; from 128 up a code unit falls to the switch and becomes an escape.
        // A character outside the 16-bit range is two code units and so gives two escapes, which
        // JSON reads as a surrogate pair.
        if (c >= 32 && c < 128) {
            if (c == u'"' || c == u'\\') out.push_back('\\');
            out.push_back(static_cast<char>(c));
            continue;
        }
        switch (c) {
            case 8:
                out += "\\b";
                break;
            case 9:
                out += "\\t";
                break;
            case 10:
                out += "\\n";
                break;
            case 12:
                out += "\\f";
                break;
            case 13:
                out += "\\r";
                break;
            default: {
                // Four digits with the leading zeros kept: 0x00E4 gives 0, 0, E and 4. The array
                // has no closing zero byte, so it is appended with its length.
                char esc[6] = {'\\', 'u', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
                out.append(esc, 6);
            }
        }
    }
    out.push_back('"');
}

std::string JsonString(TStringView text) {
    std::string out;
    // Enough when nothing needs escaping; each escape makes the literal longer than this.
    out.reserve(text.size() + 2);
    JsonAppendString(out, text);
    return out;
}

std::string JsonBoolean(bool value) { return value ? "true" : "false"; }

std::string JsonVariant(const TJsonVariant& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        // A value that is not a finite number has no JSON number form.
        std::string operator()(double v) const { return std::isfinite(v) ? FloatToUtf8(v) : "null"; }
        std::string operator()(const TString& v) const { return JsonString(v); }
        std::string operator()(bool v) const { return JsonBoolean(v); }
    };
    return std::visit(Visitor{}, value);
}

std::string JsonParameterType(THttpCommandParameterKind kind) {
    switch (kind) {
        case THttpCommandParameterKind::pkBoolean:
            return "\"boolean\"";
        // A 64-bit integer is announced as a number, like a double, not as an integer.
        case THttpCommandParameterKind::pkInt64:
        case THttpCommandParameterKind::pkDouble:
            return "\"number\"";
        case THttpCommandParameterKind::pkInteger:
            return "\"integer\"";
        case THttpCommandParameterKind::pkString:
        case THttpCommandParameterKind::pkText:
            return "\"string\"";
    }
    return "\"string\"";
}

std::string JsonFieldType(TFieldKind kind) {
    switch (kind) {
        case TFieldKind::fkBoolean:
            return "\"boolean\"";
        case TFieldKind::fkDouble:
        case TFieldKind::fkInt64:
            return "\"number\"";
        case TFieldKind::fkInteger:
            return "\"integer\"";
        case TFieldKind::fkString:
            return "\"string\"";
        case TFieldKind::fkNone:
            break;
    }
    // fkNone ends here: an empty JSON string, so the caller still has a value to write.
    return "\"\"";
}

bool JsonParameterDefault(THttpCommandParameterKind kind, TStringView text, std::string& json) {
    // Cleared first, so that every false answer leaves json empty.
    json.clear();
    const TString trimmed = StrTrim(text);
    if (trimmed.empty()) return false;
    switch (kind) {
        case THttpCommandParameterKind::pkBoolean:
            if (StrSameNoTrim(trimmed, u"True")) {
                json = "true";
            } else if (StrSameNoTrim(trimmed, u"False")) {
                json = "false";
            } else {
                return false;
            }
            return true;
        case THttpCommandParameterKind::pkInt64:
        case THttpCommandParameterKind::pkInteger:
        case THttpCommandParameterKind::pkDouble:
            // Copied as written, without quotes and without being parsed.
            json = StrToUtf8(trimmed);
            return true;
        case THttpCommandParameterKind::pkString:
            json = JsonString(trimmed);
            return true;
        case THttpCommandParameterKind::pkText:
            return false;
    }
    return false;
}

// Safe to repeat: "1" becomes "1," and stays so, while a line that opens a list or object gets no
// comma.
void JsonAddComma(std::vector<std::string>& lines) {
    if (lines.empty() || lines.back().empty()) return;
    const char last = lines.back().back();
    if (last == ',' || last == '[' || last == '{') return;
    lines.back().push_back(',');
}

// Takes back one comma at most, as the last member before a closing bracket must have none.
void JsonRemoveComma(std::vector<std::string>& lines) {
    if (!lines.empty() && !lines.back().empty() && lines.back().back() == ',') lines.back().pop_back();
}

}  // namespace molvex
