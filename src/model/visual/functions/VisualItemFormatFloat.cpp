/*
 * Turns a number into text by a pattern of digit places, literals and separators. The pattern is
 * first split at its semicolons, then one section is chosen by the sign of the value and read into
 * a small description, and the magnitude is written by that description. The sign is handled apart
 * from the digits, because a section for negative numbers supplies its own marking. A value that
 * rounds to nothing but zeros can cause a second pass with the zero section.
 */
#include "model/visual/functions/VisualItemFormatFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/FormatSettings.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

namespace {

// Also bounds the decimals a section can ask for, on which the buffer in Fixed relies: 309 integer
// digits, a point, 224 decimals and the terminator make 535 of its 600 characters. Raise both
// together.
constexpr size_t kMaxPattern = 224;

// One section of a pattern, read once: the literal texts before and after its digit places, the
// digits it asks for and its exponent.
struct TNumberSection {
    TString Prefix;
    TString Suffix;
    int IntegerZeros = 0;   // "0" places before the decimal point
    int IntegerPlaces = 0;  // "0" and "#" places before it
    int FractionZeros = 0;
    int FractionPlaces = 0;
    bool Grouping = false;
    bool Exponent = false;
    bool ExponentPlus = false;  // "E+": the sign is always written
    char16_t ExponentChar = u'E';
    int ExponentDigits = 0;
};

// One pass over the section, with a pointer to the literal being filled: it starts at the prefix
// and moves to the suffix at the first digit place or decimal point. "#,##0.00" gives four integer
// places with one zero, two fraction places with two zeros, and grouping.
void ReadSection(TStringView section, TNumberSection& out) {
    bool seenDigit = false, afterPoint = false, done = false;
    TString* literal = &out.Prefix;
    for (size_t i = 0; i < section.size(); ++i) {
        const char16_t c = section[i];
        if (c == u'\'' || c == u'"') {
            const size_t end = section.find(c, i + 1);
            // A quote that is not closed takes the rest of the section as literal text.
            const size_t stop = end == TStringView::npos ? section.size() : end;
            literal->append(section.substr(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (!done && (c == u'0' || c == u'#')) {
            seenDigit = true;
            literal = &out.Suffix;
            if (afterPoint) {
                ++out.FractionPlaces;
                // Takes the position of the last "0", not a count of them, so "0.#0" requires both
                // decimals.
                if (c == u'0') out.FractionZeros = out.FractionPlaces;
            } else {
                ++out.IntegerPlaces;
                if (c == u'0') ++out.IntegerZeros;
            }
            continue;
        }
        if (!done && c == u'.' && !afterPoint) {
            afterPoint = true;
            literal = &out.Suffix;
            continue;
        }
        if (!done && c == u',' && !afterPoint) {
            // Where the comma stands before the point does not matter; groups are counted from the
            // right when writing.
            out.Grouping = true;
            continue;
        }
        // Without a sign after it, or before any digit place or point, the letter is ordinary
        // literal text.
        if (!done && (c == u'E' || c == u'e') && i + 1 < section.size() &&
            (section[i + 1] == u'+' || section[i + 1] == u'-') && (seenDigit || afterPoint)) {
            out.Exponent = true;
            out.ExponentChar = c;
            out.ExponentPlus = section[i + 1] == u'+';
            i += 2;
            while (i < section.size() && (section[i] == u'0' || section[i] == u'#')) {
                ++out.ExponentDigits;
                ++i;
            }
            // The inner loop stopped on the first character after the exponent; stepping back lets
            // the outer increment land on it.
            --i;
            // From here on "0", "#", "." and "," are literal text.
            done = true;
            literal = &out.Suffix;
            continue;
        }
        literal->push_back(c);
    }
}

// The digits of the magnitude with the given number of decimals ("1234.50"), by the C library's
// rounding of the binary value.
std::string Fixed(double magnitude, int decimals) {
    // A Double has up to 309 integer digits and a pattern up to 224 decimals.
    char buffer[600];
    // snprintf returns the length it wanted, or a negative number on failure, so the size is
    // clamped at both ends before it is used.
    const int size = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
    return std::string(buffer, std::min(static_cast<size_t>(std::max(size, 0)), sizeof buffer - 1));
}

// Writes the number by the section; false when the digits round to zero, for the zero section.
TString WriteNumber(double magnitude, const TNumberSection& s, const TFormatSettings& format, bool& zero) {
    int exponent = 0;
    // Zero keeps the exponent 0, since its logarithm is minus infinity.
    if (s.Exponent && magnitude != 0) {
        const int places = std::max(s.IntegerPlaces, 1);
        // Leaves as many digits before the point as the section has integer places: 12345 by
        // "0.00E+00" has exponent 4 and is written as 1.23E+04, while by "00.0E+0" it has exponent
        // 3 and a mantissa of 12.345.
        exponent = static_cast<int>(std::floor(std::log10(magnitude))) - (places - 1);
        // Rounding can carry the mantissa into one more digit.
        if (Fixed(magnitude / std::pow(10.0, exponent), s.FractionPlaces).find('.') > static_cast<size_t>(places) ||
            (s.FractionPlaces == 0 &&
             Fixed(magnitude / std::pow(10.0, exponent), 0).size() > static_cast<size_t>(places)))
            ++exponent;
        magnitude /= std::pow(10.0, exponent);
    }
    const std::string digits = Fixed(magnitude, s.FractionPlaces);
    const size_t point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // Drops the zeros that only "#" places would show: 1.5 by "0.0##" is first "1.500", then
    // "1.5".
    while (static_cast<int>(fraction.size()) > s.FractionZeros && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // Judged on the rounded digits, not on the value, so 0.004 by "0.00" counts as zero.
    zero = integer.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    // With no "0" before the point the lone zero disappears, and 0.5 by "#.##" becomes ".5".
    if (integer == "0" && s.IntegerZeros == 0) integer.clear();
    while (static_cast<int>(integer.size()) < s.IntegerZeros) integer.insert(integer.begin(), '0');
    TString out = s.Prefix;
    for (size_t i = 0; i < integer.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: in 1234567 before the
        // second and fifth digits. Padding zeros are grouped too, so 12 by "0,000" is "0,012".
        if (s.Grouping && i > 0 && (integer.size() - i) % 3 == 0) out += format.ThousandSeparator;
        out += static_cast<char16_t>(integer[i]);
    }
    // The decimal separator goes with the last decimal: 3 by "0.##" is "3".
    if (!fraction.empty()) {
        out += format.DecimalSeparator;
        for (char c : fraction) out += static_cast<char16_t>(c);
    }
    if (s.Exponent) {
        out += s.ExponentChar;
        if (exponent < 0)
            out += u'-';
        else if (s.ExponentPlus)
            out += u'+';
        out += IntToStrPadded(std::abs(exponent), static_cast<size_t>(s.ExponentDigits));
    }
    out += s.Suffix;
    return out;
}

// The sections of a pattern, split at ";" outside quotes.
TStringList Sections(TStringView pattern) {
    // Starting with one section means that index 0 is there even for a pattern without a
    // semicolon.
    TStringList sections(1);
    char16_t quote = 0;
    for (char16_t c : pattern) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'\'' || c == u'"') {
            // The quote itself is still copied below, because ReadSection needs it to recognise
            // the literal.
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

}  // namespace

// The platform's number formatting: the general form for an empty pattern; otherwise the section
// for positive numbers, negative numbers (written without a sign of their own) or zero.
bool FormatVisualFloat(TStringView pattern, double value, const TFormatSettings& format, TString& out) {
    if (pattern.size() > kMaxPattern) return false;
    if (pattern.empty() || !std::isfinite(value)) {
        out = FloatToStr(value);
        if (format.DecimalSeparator != u'.')
            for (char16_t& c : out)
                if (c == u'.') c = format.DecimalSeparator;
        return true;
    }
    const TStringList sections = Sections(pattern);
    // A missing or empty section falls back to the first, which the sign step at the end depends
    // on.
    size_t chosen = 0;
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) chosen = 1;
    if (value == 0 && sections.size() > 2 && !sections[2].empty()) chosen = 2;
    TNumberSection section;
    ReadSection(sections[chosen], section);
    bool zero = false;
    out = WriteNumber(std::fabs(value), section, format, zero);
    // Covers values that are not zero but round to it: 0.004 by "0.00;;-" is written as "-". A
    // number written by its own negative section stays there.
    if (zero && chosen == 0 && sections.size() > 2 && !sections[2].empty()) {
        TNumberSection zeroSection;
        ReadSection(sections[2], zeroSection);
        out = WriteNumber(0, zeroSection, format, zero);
        return true;
    }
    // The minus goes before the prefix, so -1.5 by "$0.0" is "-$1.5"; a number rounded to zero
    // gets none, and -0.004 by "0.00" is "0.00".
    if (value < 0 && chosen == 0 && !zero) out.insert(out.begin(), u'-');
    return true;
}

TVisualItemFormatFloat::TVisualItemFormatFloat()
    : TVisualItemOf(u"Format Float", u"Formats a number.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Format: '0' is the digit placeholder, '#' is the optional digit placeholder, '.' "
                                u"is the decimal separator and ',' is the thousand separator. E.g. '#,###,##0.00'",
                                u"Number to be formated."});
}

void TVisualItemFormatFloat::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

// The pattern comes from the slot that also takes the result, so the text is built aside and
// swapped in only once formatting has succeeded.
bool TVisualItemFormatFloat::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double number = VisualVarToDouble(values[1]);
    TString text;
    if (!FormatVisualFloat(VisualInputText(values[0]), number, HostFormatSettings(), text)) return false;
    values[0].Text.swap(text);
    return true;
}

}  // namespace molvex
