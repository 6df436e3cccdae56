#include "model/tables/TableTextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// The parts a format names, in the order of the item name they come from or go to.
struct TFormatParts {
    int32_t Values[3] = {0, 0, 0};
};

// The tokens of a format and the part of the item each stands for; anything else is a separator
// the text must repeat.
struct TFormatToken {
    const char16_t* Text;
    size_t Length;
    int32_t Part;
};

constexpr TFormatToken kDateTokens[] = {{u"YYYY", 4, 0}, {u"MM", 2, 1}, {u"DD", 2, 2}};
constexpr TFormatToken kTimeTokens[] = {{u"HH", 2, 0}, {u"NN", 2, 1}, {u"MM", 2, 1}, {u"SS", 2, 2}};

template <size_t N>
const TFormatToken* TokenAt(TStringView format, size_t at, const TFormatToken (&tokens)[N]) {
    for (const TFormatToken& token : tokens)
        if (format.substr(at, token.Length) == TStringView(token.Text, token.Length)) return &token;
    return nullptr;
}

template <size_t N>
TString WriteFormat(const TFormatParts& parts, TStringView format, const TFormatToken (&tokens)[N]) {
    TString out;
    for (size_t at = 0; at < format.size();) {
        if (const TFormatToken* token = TokenAt(format, at, tokens)) {
            out += IntToStrPadded(parts.Values[token->Part], token->Length);
            at += token->Length;
        } else {
            out += format[at++];
        }
    }
    return out;
}

// A token reads its digits, at most its length (one or two for the short ones, so 1.2.2024 is
// read too); a separator must stand as it is.
template <size_t N>
bool ReadFormat(TStringView text, TStringView format, const TFormatToken (&tokens)[N], TFormatParts& parts) {
    size_t pos = 0;
    bool seen[3] = {false, false, false};
    for (size_t at = 0; at < format.size();) {
        if (const TFormatToken* token = TokenAt(format, at, tokens)) {
            int32_t value = 0;
            size_t digits = 0;
            while (pos < text.size() && digits < token->Length && text[pos] >= u'0' && text[pos] <= u'9') {
                value = value * 10 + (text[pos++] - u'0');
                ++digits;
            }
            if (digits == 0) return false;
            parts.Values[token->Part] = value;
            seen[token->Part] = true;
            at += token->Length;
        } else {
            if (pos >= text.size() || text[pos] != format[at]) return false;
            ++pos;
            ++at;
        }
    }
    return pos == text.size() && seen[0] && seen[1] && seen[2];
}

bool ReadIsoParts(TStringView item, char16_t separator, TFormatParts& parts) {
    const size_t lengths[3] = {item.size() == 10 ? size_t{4} : size_t{2}, 2, 2};
    size_t pos = 0;
    for (size_t p = 0; p < 3; ++p) {
        if (p > 0 && (pos >= item.size() || item[pos++] != separator)) return false;
        int32_t value = 0;
        for (size_t d = 0; d < lengths[p]; ++d) {
            if (pos >= item.size() || item[pos] < u'0' || item[pos] > u'9') return false;
            value = value * 10 + (item[pos++] - u'0');
        }
        parts.Values[p] = value;
    }
    return pos == item.size();
}

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsDay(const TFormatParts& parts) {
    constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int32_t year = parts.Values[0], month = parts.Values[1], day = parts.Values[2];
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// A day (YYYY-MM-DD) or second (HH:MM:SS) item in format; an item of another shape as it is.
template <size_t N>
TString FormatItem(TStringView item, char16_t separator, TStringView format, const TFormatToken (&tokens)[N]) {
    TFormatParts parts;
    if (!ReadIsoParts(item, separator, parts)) return TString(item);
    return WriteFormat(parts, format, tokens);
}

// The item's name of the parts read: the first part firstWidth digits wide, the others two.
TString ItemOfParts(const TFormatParts& parts, size_t firstWidth, char16_t separator) {
    return IntToStrPadded(parts.Values[0], firstWidth) + separator + IntToStrPadded(parts.Values[1], 2) + separator +
           IntToStrPadded(parts.Values[2], 2);
}

}  // namespace

void AppendTableTextNumber(TString& line, double value, char16_t decimalSeparator) {
    if (!std::isfinite(value)) {
        line += FloatToStr(value);
        return;
    }
    if (value == 0) {
        line += u'0';
        return;
    }
    // Exports write millions of these: whole numbers below 1E15 print as their digits, the rest as
    // every stored number is written, so that the import reads back the same Double.
    char buffer[40];
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
        for (const char* c = buffer; c < end; ++c) line += static_cast<char16_t>(*c);
        return;
    }
    for (const char c : FloatToUtf8(value)) line += c == '.' ? decimalSeparator : static_cast<char16_t>(c);
}

TString TableTextNumber(double value, char16_t decimalSeparator) {
    TString text;
    AppendTableTextNumber(text, value, decimalSeparator);
    return text;
}

TString TableTextDate(TStringView item, TStringView format) { return FormatItem(item, u'-', format, kDateTokens); }

bool TableTextReadDate(TStringView text, TStringView format, TString& item) {
    TFormatParts parts;
    if (!ReadFormat(text, StrUpper(format), kDateTokens, parts) || !IsDay(parts)) return false;
    item = ItemOfParts(parts, 4, u'-');
    return true;
}

TString TableTextTime(TStringView item, TStringView format) { return FormatItem(item, u':', format, kTimeTokens); }

bool TableTextReadTime(TStringView text, TStringView format, TString& item) {
    TFormatParts parts;
    if (!ReadFormat(text, StrUpper(format), kTimeTokens, parts)) return false;
    if (parts.Values[0] > 23 || parts.Values[1] > 59 || parts.Values[2] > 59) return false;
    item = ItemOfParts(parts, 2, u':');
    return true;
}

}  // namespace molvex
