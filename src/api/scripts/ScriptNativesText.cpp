/*
 * Provides the script functions that take texts apart, compare and rebuild them, and that turn
 * numbers and dates into text and back. A native reads its arguments by zero-based position from
 * the TScriptCall and gives its result to Return; a text that can't be converted ends in an
 * EScriptError instead. Natives whose result may outgrow its arguments measure it first and throw
 * TScriptLimit when the run's remaining memory is too small. The two larger formatters work in
 * stages: a format is read, the length found, and only then is the text built. DefineTextNatives
 * binds the functions to their script names, and none of them keeps state between calls.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "api/scripts/ScriptNatives.h"
#include "foundation/FormatSettings.h"
#include "foundation/TextSearch.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

// Characters and conversions: the natives that work on their arguments alone.

namespace molvex {

namespace {

// Subtracting the two comparisons leaves -1, 0 or 1: for -7 it is 0 - 1 = -1. The compare natives
// thus return a fixed value whatever size of number the comparison gives.
int Sign(int value) { return (value > 0) - (value < 0); }

// Takes in the control characters as well as the space, so tabs and line breaks are blank too. A
// no-break space, U+00A0, is not.
bool IsBlank(char16_t c) { return c <= u' '; }

TString Padded(int64_t value, size_t width) { return IntToStrPadded(value, width); }

// ---- Characters ---------------------------------------------------------------------------

void TextChr(TScriptCall& call) {
    // The mask keeps the low 16 bits, so 65601 (65536 + 65) gives "A" just as 65 does. The result
    // is one UTF-16 unit; a character above U+FFFF takes two calls, one for each surrogate.
    call.Return(TScriptValue(TString(1, static_cast<char16_t>(call.ArgInteger(0) & 0xFFFF))));
}

// The collation decides; texts it takes as equal but for case are ordered lower case first, as
// the collation itself orders them when case counts.
int CompareCollated(TStringView a, TStringView b, bool ignoreCase) {
    const int result = Sign(StrCompareText(a, b));
    if (result != 0 || ignoreCase) return result;
    // Comparing by code unit puts "A" (65) before "a" (97), hence the minus sign to turn the order
    // round. Identical texts compare as 0 and stay 0.
    return -Sign(a.compare(b));
}

void TextCompareStr(TScriptCall& call) {
    // The third argument may be left out, so the count is tested before it is read. Without it,
    // case counts.
    const bool ignoreCase = call.ArgCount() > 2 && call.ArgBoolean(2);
    call.Return(TScriptValue(static_cast<int32_t>(CompareCollated(call.ArgString(0), call.ArgString(1), ignoreCase))));
}

void TextCompareText(TScriptCall& call) {
    call.Return(TScriptValue(static_cast<int32_t>(CompareCollated(call.ArgString(0), call.ArgString(1), true))));
}

// The characters a result may still have: what the run's memory leaves.
size_t FreeLength(TScriptCall& call) { return call.Engine().Budget().FreeBytes() / sizeof(char16_t); }

// A result of that many characters is refused before it is made when the run has no room for it.
void CheckLength(TScriptCall& call, size_t length) {
    // A length equal to what is free still passes.
    if (length > FreeLength(call)) throw TScriptLimit{TScriptStop::stMemory};
}

void TextConcat(TScriptCall& call) {
    const TString a = call.ArgString(0), b = call.ArgString(1);
    // The joined text stands beside a and b while it is made, so its full length is checked and
    // not just the growth.
    CheckLength(call, a.size() + b.size());
    call.Return(TScriptValue(a + b));
}

// Positions are 1-based as scripts count them. An index below 1 is raised to 1 without shortening
// the count, so Copy("abcdef", 0, 2) gives "ab".
void TextCopy(TScriptCall& call) {
    const TString text = call.ArgString(0);
    int64_t index = call.ArgInteger(1);
    const int64_t count = call.ArgInteger(2);
    if (index < 1) index = 1;
    // Both tests must come before substr: a negative count would become a huge size_t, and a start
    // beyond the end would make substr throw. A count reaching past the end needs no test, as
    // substr cuts it.
    if (count <= 0 || index > static_cast<int64_t>(text.size())) {
        call.Return(TScriptValue(TString()));
        return;
    }
    call.Return(TScriptValue(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count))));
}

void TextDelete(TScriptCall& call) {
    TString text = call.ArgString(0);
    const int64_t index = call.ArgInteger(1);
    const int64_t count = call.ArgInteger(2);
    // Unlike in Copy, an index below 1 is not raised: the text then comes back unchanged. A count
    // running past the end removes all that follows the index.
    if (index >= 1 && index <= static_cast<int64_t>(text.size()) && count > 0)
        text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    call.Return(TScriptValue(std::move(text)));
}

void TextExtractItem(TScriptCall& call) { call.Return(TScriptValue(ParseValueOrText(call.ArgString(0)))); }
void TextExtractName(TScriptCall& call) { call.Return(TScriptValue(ParseName(call.ArgString(0)))); }
void TextExtractValue(TScriptCall& call) { call.Return(TScriptValue(ParseValue(call.ArgString(0)))); }

void TextFindAttribute(TScriptCall& call) {
    call.Return(TScriptValue(AttributeTextFind(call.ArgString(0), call.ArgString(1))));
}

void TextInsert(TScriptCall& call) {
    const TString source = call.ArgString(0);
    TString destination = call.ArgString(1);
    const int64_t index = call.ArgInteger(2);
    // An index below 1 inserts at the front and one past the end appends: for "abc" and index 10,
    // min(9, 3) gives 3. Without the limit insert would throw.
    const size_t at = index < 1 ? 0 : std::min<size_t>(static_cast<size_t>(index - 1), destination.size());
    CheckLength(call, destination.size() + source.size());
    destination.insert(at, source);
    call.Return(TScriptValue(std::move(destination)));
}

// An array gives the number of its elements and a text its number of UTF-16 units. Other values
// are turned into text first and that is measured.
void TextLength(TScriptCall& call) {
    const TScriptValue& value = call.Arg(0);
    // A text is measured where it is, not copied.
    const size_t length = value.IsArray()    ? value.RawArray().size()
                          : value.IsString() ? value.RawString().size()
                                             : value.ToString().size();
    call.Return(TScriptValue(static_cast<int32_t>(length)));
}

void TextLowerCase(TScriptCall& call) {
    const TString text = call.ArgString(0);
    CheckLength(call, text.size());
    call.Return(TScriptValue(StrLower(text)));
}

void TextPos(TScriptCall& call) {
    const TString sub = call.ArgString(0), text = call.ArgString(1);
    // An empty pattern counts as not found and never reaches the search.
    const size_t at = sub.empty() ? TString::npos : TTextSearch(sub).Find(text);
    // Positions are 1-based, which leaves 0 free to mean not found: "b" in "abc" is found at 1 and
    // returned as 2.
    call.Return(TScriptValue(static_cast<int32_t>(at == TString::npos ? 0 : at + 1)));
}

void TextStrIn(TScriptCall& call) {
    const TString text = call.ArgString(0);
    // Argument 0 is the text looked for and the candidates start at 1. The first match ends the
    // search, so later arguments are not read.
    for (int32_t i = 1; i < call.ArgCount(); ++i) {
        if (StrSame(text, call.ArgString(i))) {
            call.Return(TScriptValue(true));
            return;
        }
    }
    call.Return(TScriptValue(false));
}

// The result's length is counted before it is built: a few replacements of a short pattern by a
// long text can ask for more than the run may hold.
void TextStrReplace(TScriptCall& call) {
    TString result;
    if (!StrReplaceAllTextWithin(call.ArgString(0), call.ArgString(1), call.ArgString(2), FreeLength(call), result))
        throw TScriptLimit{TScriptStop::stMemory};
    call.Return(TScriptValue(std::move(result)));
}

void TextTrim(TScriptCall& call) { call.Return(TScriptValue(StrTrim(call.ArgString(0)))); }

void TextTrimLeft(TScriptCall& call) {
    const TString text = call.ArgString(0);
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    // For a wholly blank text start equals the size, which substr accepts and answers with an
    // empty text.
    call.Return(TScriptValue(text.substr(start)));
}

void TextTrimRight(TScriptCall& call) {
    // The loop below tests for an empty text before it calls back(), which is undefined on an
    // empty one. A wholly blank text ends up empty.
    TString text = call.ArgString(0);
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    call.Return(TScriptValue(std::move(text)));
}

void TextUpperCase(TScriptCall& call) {
    const TString text = call.ArgString(0);
    CheckLength(call, text.size());
    call.Return(TScriptValue(StrUpper(text)));
}

// ---- Dates as text --------------------------------------------------------------------------

TString DateText(double dateTime) {
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    // Order and separators are fixed here and not taken from the host settings; ReadDate expects
    // the same order.
    return Padded(year, 4) + u"-" + Padded(month, 2) + u"-" + Padded(day, 2);
}

// Milliseconds are dropped, not rounded: 12:00:59.900 gives "12:00:59".
TString TimeText(double dateTime) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(dateTime, hour, minute, second, msec);
    return Padded(hour, 2) + u":" + Padded(minute, 2) + u":" + Padded(second, 2);
}

// Milliseconds count too. One millisecond after midnight is no longer midnight, so DateTimeToStr
// then adds a time although it reads "00:00:00".
bool IsMidnight(double dateTime) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(dateTime, hour, minute, second, msec);
    return hour == 0 && minute == 0 && second == 0 && msec == 0;
}

// Reads a whole number of at most maxDigits digits at position; false when there is none.
bool ReadNumberPart(TStringView text, size_t& position, size_t maxDigits, int& value) {
    const size_t start = position;
    value = 0;
    // Digits beyond the limit are left for the caller: "12345" with a limit of 4 gives 1234 and
    // position stays on the 5. The limit also keeps value far from overflowing an int.
    while (position < text.size() && position - start < maxDigits && text[position] >= u'0' && text[position] <= u'9')
        value = value * 10 + (text[position++] - u'0');
    return position > start;
}

// Each separator is tested by itself, so the two in one date may differ: "2024/1-5" is read like
// "2024-1-5".
bool IsDateSeparator(char16_t c) { return c == u'-' || c == u'/' || c == u'.'; }

// Year, month and day in that order, as the fixed short date format "YYYY-MM-DD" has them.
bool ReadDate(TStringView text, size_t& position, double& date) {
    // The position moves on as parts are read and is not put back on failure, so a caller may rely
    // on position and date only when the result is true. One digit is enough for a part.
    int year = 0, month = 0, day = 0;
    if (!ReadNumberPart(text, position, 4, year) || position >= text.size() || !IsDateSeparator(text[position]))
        return false;
    ++position;
    if (!ReadNumberPart(text, position, 2, month) || position >= text.size() || !IsDateSeparator(text[position]))
        return false;
    ++position;
    if (!ReadNumberPart(text, position, 2, day)) return false;
    // The parts have only been limited in their number of digits so far; whether they make up a
    // real date is left to TryEncodeDate.
    return TryEncodeDate(year, month, day, date);
}

// H:N, H:N:S or H:N:S.Z, then optionally AM or PM.
bool ReadTime(TStringView text, size_t& position, double& time) {
    // Parts the text does not give keep these zeros, so "9:05" means 9:05:00.000. As in ReadDate,
    // position has moved even when the result is false.
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!ReadNumberPart(text, position, 2, hour) || position >= text.size() || text[position] != u':') return false;
    ++position;
    if (!ReadNumberPart(text, position, 2, minute)) return false;
    if (position < text.size() && text[position] == u':') {
        ++position;
        if (!ReadNumberPart(text, position, 2, second)) return false;
        if (position < text.size() && text[position] == u'.') {
            ++position;
            // The digits are a number of milliseconds, not a decimal fraction: ".5" is 5 ms and
            // ".500" is half a second.
            if (!ReadNumberPart(text, position, 3, msec)) return false;
        }
    }
    // The blanks are passed with a position of their own. If no AM or PM follows them, position
    // still stands right after the time and the blanks remain unread for the caller's end test.
    size_t marker = position;
    while (marker < text.size() && text[marker] == u' ') ++marker;
    const TString rest = StrUpper(text.substr(marker, 2));
    if (rest == u"AM" || rest == u"PM") {
        if (hour < 1 || hour > 12) return false;
        // The remainder turns 12 into 0 before the afternoon's 12 hours are added: 12 AM gives 0,
        // 12 PM gives 12 and 3 PM gives 15.
        hour = hour % 12 + (rest == u"PM" ? 12 : 0);
        position = marker + 2;
    }
    // Tested after the AM or PM step so that the final hour is judged; 24:00 is refused.
    // Milliseconds need no test, as three digits can't pass 999.
    if (hour > 23 || minute > 59 || second > 59) return false;
    // A time is the fraction of a day that has gone by: 6:00 gives 0.25.
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsecsPerDay;
    return true;
}

TString Quoted(const TString& text) { return u"'" + text + u"'"; }

void ConvertDateTimeToStr(TScriptCall& call) {
    const double value = call.ArgDateTime(0);
    call.Return(TScriptValue(IsMidnight(value) ? DateText(value) : DateText(value) + u" " + TimeText(value)));
}

void ConvertDateToStr(TScriptCall& call) { call.Return(TScriptValue(DateText(call.ArgDateTime(0)))); }

void ConvertFloatToStr(TScriptCall& call) { call.Return(TScriptValue(ScriptFloatToStr(call.ArgFloat(0)))); }

// Where a formatter puts its text: first only measured, refused with the memory limit as soon as
// it would pass the length given; then written into a text.
class TTextSink {
public:
    // The measuring form: FText stays null, so parts are only counted against the limit.
    explicit TTextSink(size_t maxLength) : FMaxLength(maxLength) {}
    // The writing form has no limit of its own and relies on a measuring pass made before. The
    // text is not owned and must outlive the sink.
    explicit TTextSink(TString& text) : FText(&text), FMaxLength(TString::npos) {}
    TTextSink& operator+=(TStringView part) { return Add(part); }
    TTextSink& operator+=(char16_t c) { return Add(1, c); }
    TTextSink& Add(TStringView part) {
        // Grow comes before the append, so a part that would pass the limit throws before anything
        // of it is written.
        Grow(part.size());
        if (FText) FText->append(part);
        return *this;
    }
    TTextSink& Add(size_t count, char16_t c) {
        Grow(count);
        if (FText) FText->append(count, c);
        return *this;
    }
    size_t Length() const { return FLength; }

private:
    void Grow(size_t more) {
        // Compared by subtraction because FLength + more could wrap round. FLength never passes
        // FMaxLength, so the difference can't wrap either.
        if (more > FMaxLength - FLength) throw TScriptLimit{TScriptStop::stMemory};
        FLength += more;
    }

    TString* FText = nullptr;
    size_t FLength = 0;
    size_t FMaxLength;
};

// The date-time format letters of the run time, with the host's names and separators.
class TDateTimeFormatter {
public:
    // The value is taken apart once, so the measuring and the writing pass work from the same
    // fields. The settings are held by reference and must outlive the formatter.
    TDateTimeFormatter(double value, const TFormatSettings& settings) : FSettings(settings) {
        DecodeDate(value, FYear, FMonth, FDay);
        DecodeTime(value, FHour, FMinute, FSecond, FMsec);
        FWeekDay = DayOfWeekIso(value) % 7;  // 0 Sunday, as the names start
        FMidnight = FHour == 0 && FMinute == 0 && FSecond == 0 && FMsec == 0;
    }

    // Walks the format from left to right, taking a quoted text, an AM/PM mark or a run of one
    // letter at each step. Letters that stand for a host format call this method again one level
    // deeper, and beyond the second level nothing is written, which ends the recursion.
    void Format(TStringView format, TTextSink& out, int depth = 0) {
        if (depth > 2) return;  // a host format naming itself
        // Looked up ahead of the loop because the hour usually comes before the mark: "h:nn AM/PM"
        // at 15:05 must already write 3 for the hour to give "3:05 PM". A nested host format is
        // judged by its own text.
        const bool twelveHours = HasAmPm(format);
        bool afterHour = false;
        for (size_t i = 0; i < format.size();) {
            const char16_t c = format[i];
            const char16_t upper = CharUpper(c);
            if (c == u'"' || c == u'\'') {
                const size_t end = format.find(c, i + 1);
                // A quote that is never closed runs to the end of the format. The next i is then
                // past the end, which the loop condition handles.
                const size_t stop = end == TStringView::npos ? format.size() : end;
                out.Add(format.substr(i + 1, stop - i - 1));
                i = stop + 1;
                continue;
            }
            // An A that begins none of the three marks falls through to the default case below and
            // is written as it stands.
            if (upper == u'A') {
                if (StrStarts(u"AM/PM", format.substr(i))) {
                    out += FHour < 12 ? u"AM" : u"PM";
                    i += 5;
                    continue;
                }
                if (StrStarts(u"A/P", format.substr(i))) {
                    out += FHour < 12 ? u"A" : u"P";
                    i += 3;
                    continue;
                }
                if (StrStarts(u"AMPM", format.substr(i))) {
                    out += FHour < 12 ? u"AM" : u"PM";
                    i += 4;
                    continue;
                }
            }
            // The length of the run chooses the form, with upper and lower case counted together:
            // on the 5th, "d" gives 5, "dd" gives 05, and longer runs give names or whole dates.
            size_t count = 1;
            while (i + count < format.size() && CharUpper(format[i + count]) == upper) ++count;
            switch (upper) {
                case u'C':
                    Format(ShortDate(), out, depth + 1);
                    if (!FMidnight) {
                        out += u' ';
                        Format(LongTime(), out, depth + 1);
                    }
                    break;
                case u'D':
                    if (count == 1) out += IntToStr(FDay);
                    if (count == 2) out += Padded(FDay, 2);
                    if (count == 3) out += FSettings.ShortDayNames[FWeekDay];
                    if (count == 4) out += FSettings.LongDayNames[FWeekDay];
                    if (count == 5) Format(ShortDate(), out, depth + 1);
                    if (count >= 6)
                        Format(FSettings.LongDateFormat.empty() ? ShortDate() : FSettings.LongDateFormat, out,
                               depth + 1);
                    break;
                case u'M':
                    // Up to two M after an hour mean minutes, otherwise the month: in "yyyy-mm-dd
                    // hh:mm" the first pair is the month and the second the minutes. Three or more
                    // always mean the month's name.
                    if (afterHour && count <= 2) {
                        out += count == 1 ? IntToStr(FMinute) : Padded(FMinute, 2);
                    } else {
                        if (count == 1) out += IntToStr(FMonth);
                        if (count == 2) out += Padded(FMonth, 2);
                        if (count == 3) out += FSettings.ShortMonthNames[FMonth - 1];
                        if (count >= 4) out += FSettings.LongMonthNames[FMonth - 1];
                    }
                    break;
                case u'Y':
                    // One or two letters give the last two digits, three or more the whole year:
                    // 2024 becomes 24 or 2024.
                    out += count <= 2 ? Padded(FYear % 100, 2) : Padded(FYear, 4);
                    break;
                case u'H': {
                    int hour = FHour;
                    // A twelve-hour clock has no 0: hours 0 and 12 both become 12, and 15 becomes
                    // 3.
                    if (twelveHours) hour = hour % 12 == 0 ? 12 : hour % 12;
                    out += count == 1 ? IntToStr(hour) : Padded(hour, 2);
                    break;
                }
                case u'N':
                    out += count == 1 ? IntToStr(FMinute) : Padded(FMinute, 2);
                    break;
                case u'S':
                    out += count == 1 ? IntToStr(FSecond) : Padded(FSecond, 2);
                    break;
                case u'Z':
                    // Only three or more letters pad: 7 ms is "7" for "z" and "zz" but "007" for
                    // "zzz".
                    out += count < 3 ? IntToStr(FMsec) : Padded(FMsec, 3);
                    break;
                case u'T':
                    Format(count == 1 ? ShortTime() : LongTime(), out, depth + 1);
                    break;
                case u'/':
                    out.Add(count, FSettings.DateSeparator);
                    break;
                case u':':
                    out.Add(count, FSettings.TimeSeparator);
                    break;
                default:
                    out.Add(format.substr(i, count));
                    break;
            }
            // Blanks, colons and the M itself leave the flag as it is, so the M in "h:m" still
            // sees the hour; another letter in between clears it. Quoted texts and AM/PM marks
            // skip this step by their continue and don't change it either.
            if (upper == u'H')
                afterHour = true;
            else if (upper != u' ' && upper != u':' && upper != u'M')
                afterHour = false;
            i += count;
        }
    }

private:
    // Read in place, without an upper-cased copy: a format may be as long as a run may hold.
    static bool HasAmPm(TStringView format) {
        for (size_t i = 0; i < format.size(); ++i)
            if (StrStarts(u"AM/PM", format.substr(i)) || StrStarts(u"A/P", format.substr(i))) return true;
        return false;
    }
    // Views, not copies: a long format asks for them once per letter.
    TStringView ShortDate() const {
        // Both branches are views, so no temporary text is made that the result could outlive. An
        // empty host format is replaced by a fixed one, here and in the two methods below.
        return FSettings.ShortDateFormat.empty() ? TStringView(u"yyyy-mm-dd") : TStringView(FSettings.ShortDateFormat);
    }
    TStringView ShortTime() const {
        return FSettings.ShortTimeFormat.empty() ? TStringView(u"hh:nn") : TStringView(FSettings.ShortTimeFormat);
    }
    TStringView LongTime() const {
        return FSettings.LongTimeFormat.empty() ? TStringView(u"hh:nn:ss") : TStringView(FSettings.LongTimeFormat);
    }

    const TFormatSettings& FSettings;
    int FYear = 0, FMonth = 1, FDay = 1, FHour = 0, FMinute = 0, FSecond = 0, FMsec = 0, FWeekDay = 0;
    bool FMidnight = true;
};

// A letter may give a whole date and time: the text is measured before it is made, and one past
// what the run may still hold is refused unmade. The format is read in place.
void ConvertFormatDateTime(TScriptCall& call) {
    const TScriptValue& argument = call.Arg(0);
    // Filled only when the argument is not a text already. The format below may be a view into it,
    // so it must live until the second pass is done.
    const TString converted = argument.IsString() ? TString() : argument.ToString();
    const TStringView format = argument.IsString() ? TStringView(argument.RawString()) : TStringView(converted);
    TDateTimeFormatter formatter(call.ArgDateTime(1), HostFormatSettings());
    TTextSink measured(FreeLength(call));
    formatter.Format(format, measured);
    TString out;
    out.reserve(measured.Length());
    // The same formatter and format give the same parts as in the first pass, so the text fits the
    // reserved length and needs no second limit.
    TTextSink written(out);
    formatter.Format(format, written);
    call.Return(TScriptValue(std::move(out)));
}

// One section of a number format: literal text around the digit places, the places, grouping
// and an exponent.
struct TNumberFormat {
    // Literal text met before the first digit place or the point; what comes later goes to Suffix.
    TString Prefix;
    TString Suffix;
    // The fewest digits shown before the point; shorter numbers are filled with zeros on the left.
    int IntegerZeros = 0;
    // The fewest digits kept after the point, while FractionPlaces is the most: "0.00##" has 2 and
    // 4.
    int FractionZeros = 0;
    int FractionPlaces = 0;
    bool Grouping = false;
    bool Exponent = false;
    bool ExponentPlus = false;
    // The number of zeros after the E and its sign, which is the least width of the exponent.
    int ExponentDigits = 0;
};

// Reads one section left to right in a single pass: "0.00E+00" gives one integer zero, two
// fraction places that are both kept, and a signed exponent of two digits. Characters with no
// meaning at their place become literal text.
TNumberFormat ReadNumberFormat(TStringView section) {
    TNumberFormat format;
    bool seenDigit = false, afterPoint = false;
    for (size_t i = 0; i < section.size(); ++i) {
        const char16_t c = section[i];
        TString& literal = seenDigit ? format.Suffix : format.Prefix;
        if (c == u'"' || c == u'\'') {
            const size_t end = section.find(c, i + 1);
            const size_t stop = end == TStringView::npos ? section.size() : end;
            literal.append(section.substr(i + 1, stop - i - 1));
            // Stays on the closing quote, as the loop's own ++i steps over it.
            i = stop;
        } else if ((c == u'0' || c == u'#') && !format.Exponent) {
            seenDigit = true;
            if (afterPoint) {
                ++format.FractionPlaces;
                // Takes the position of the last 0, not the number of zeros: in "0.0#0" a zero
                // stands at places 1 and 3, so all three places are kept.
                if (c == u'0') format.FractionZeros = format.FractionPlaces;
            } else if (c == u'0') {
                // A # before the point only marks where the digits go and is not counted, since it
                // asks for no padding.
                ++format.IntegerZeros;
            }
        } else if (c == u'.' && !afterPoint && !format.Exponent) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == u',' && !afterPoint && !format.Exponent) {
            // One comma anywhere before the point turns on grouping for the whole number; the
            // separators' places don't depend on where it stands. After the point a comma is
            // literal.
            format.Grouping = true;
        } else if ((c == u'E' || c == u'e') && seenDigit && i + 1 < section.size() &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            format.Exponent = true;
            format.ExponentPlus = section[i + 1] == u'+';
            i += 1;
            while (i + 1 < section.size() && section[i + 1] == u'0') {
                ++format.ExponentDigits;
                ++i;
            }
        } else {
            literal += c;
        }
    }
    return format;
}

// The number by one section, with a minus sign first when asked. Its length is known before the
// text is made: the format's zeros pad the digits, and a Double has up to 309 digits before the
// point.
TString FormatNumber(TScriptCall& call, double value, const TNumberFormat& format, const TFormatSettings& settings,
                     bool minus = false) {
    int exponent = 0;
    // The value must not be negative, as the logarithm needs; callers pass the magnitude and ask
    // for the sign through minus. Zero has no logarithm and keeps exponent 0.
    if (format.Exponent && value != 0) {
        exponent = static_cast<int>(std::floor(std::log10(value)));
        const int integerDigits = std::max(1, format.IntegerZeros);
        // Leaves as many digits before the point as the format has zeros there. For 12345,
        // "0.00E+00" gives exponent 4 and "1.23E+04", while "00.0E+0" gives exponent 3 and
        // "12.3E+3".
        exponent -= integerDigits - 1;
        value /= std::pow(10.0, exponent);
    }
    // With no buffer snprintf only returns the length, from which digits is then sized. The second
    // call is told one character more for the closing null, which falls on the string's own
    // terminator.
    const int size = std::snprintf(nullptr, 0, "%.*f", format.FractionPlaces, value);
    std::string digits(static_cast<size_t>(std::max(size, 0)), '\0');
    std::snprintf(digits.data(), digits.size() + 1, "%.*f", format.FractionPlaces, value);
    const size_t point = digits.find('.');
    std::string_view integer = std::string_view(digits).substr(0, point);
    std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(digits).substr(point + 1);
    // Removes trailing zeros down to the number the format insists on: 1.5 by "0.0##" is printed
    // as "1.500" and keeps only the 5.
    while (fraction.size() > static_cast<size_t>(format.FractionZeros) && fraction.back() == '0')
        fraction.remove_suffix(1);
    // Without a zero before the point a lone 0 is not shown: 0.5 by "#.00" gives ".50".
    if (integer == "0" && format.IntegerZeros == 0) integer = {};
    // The larger of the two minus the digits there are can't fall below zero. For 42 by "0000" it
    // is 4 - 2 = 2 zeros in front.
    const size_t zeros = std::max(static_cast<size_t>(format.IntegerZeros), integer.size()) - integer.size();
    const size_t places = zeros + integer.size();
    // One separator for each full group of three that has a digit to its left: 7 places give 6 / 3
    // = 2, and 3 places give 0.
    const size_t separators = format.Grouping && places > 0 ? (places - 1) / 3 : 0;
    TString exponentText;
    if (format.Exponent) {
        exponentText = u"E";
        if (exponent < 0)
            exponentText += u'-';
        else if (format.ExponentPlus)
            exponentText += u'+';
        exponentText += Padded(std::abs(exponent), static_cast<size_t>(std::max(1, format.ExponentDigits)));
    }
    const size_t length = (minus ? 1 : 0) + format.Prefix.size() + places + separators +
                          (fraction.empty() ? 0 : 1 + fraction.size()) + exponentText.size() + format.Suffix.size();
    CheckLength(call, length);
    TString out;
    out.reserve(length);
    if (minus) out += u'-';
    out += format.Prefix;
    for (size_t i = 0; i < places; ++i) {
        // A separator goes in when the places left, this one included, are a multiple of three; i
        // > 0 keeps it from leading the number. Padding zeros are grouped like digits: 42 by
        // "0,000" gives "0,042".
        if (format.Grouping && i > 0 && (places - i) % 3 == 0) out += settings.ThousandSeparator;
        out += i < zeros ? u'0' : static_cast<char16_t>(integer[i - zeros]);
    }
    if (!fraction.empty()) {
        out += settings.DecimalSeparator;
        for (char c : fraction) out += static_cast<char16_t>(c);
    }
    out += exponentText;
    out += format.Suffix;
    return out;
}

// Splits at ";" outside quotes.
TStringList FormatSections(TStringView format) {
    // Starting with one empty section means the list is never empty, so ConvertFormatFloat may
    // read sections[0] without a test.
    TStringList sections(1);
    char16_t quote = 0;
    for (char16_t c : format) {
        if (quote != 0) {
            // Only the quote that opened the text closes it. Quotes stay in the section, since
            // ReadNumberFormat needs them to tell literal text from places.
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// The longest format FormatFloat takes, as the visual function's: its zeros would pad the number
// to any length.
constexpr size_t kMaxNumberFormat = 224;

void ConvertFormatFloat(TScriptCall& call) {
    const TString format = call.ArgString(0);
    if (format.size() > kMaxNumberFormat)
        throw EScriptError(u"The format of FormatFloat is longer than " + IntToStr(int64_t{kMaxNumberFormat}) +
                           u" characters.");
    const double value = call.ArgFloat(1);
    // An empty format asks for the plain form. Infinities and NaN go the same way because they
    // have no digits to lay out.
    if (format.empty() || !std::isfinite(value)) {
        call.Return(TScriptValue(ScriptFloatToStr(value)));
        return;
    }
    const TFormatSettings& settings = HostFormatSettings();
    const TStringList sections = FormatSections(format);
    TNumberFormat positive = ReadNumberFormat(sections[0]);
    // Zero is judged after rounding to the places of the positive section.
    const double scale = std::pow(10.0, positive.FractionPlaces);
    // With "0.00", -0.004 becomes 0.4 after scaling and rounds to 0. It then counts as zero and is
    // written as "0.00" without a minus sign.
    const bool zero = std::nearbyint(std::fabs(value) * scale) == 0;
    TString out;
    if (zero && sections.size() > 2 && !sections[2].empty()) {
        out = FormatNumber(call, 0, ReadNumberFormat(sections[2]), settings);
    } else if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        // The negative section receives the magnitude and no minus, as it brings its own marking:
        // -5 by "0;(0)" gives "(5)". If it is absent or empty, the positive section is used and a
        // minus put in front.
        out = FormatNumber(call, -value, ReadNumberFormat(sections[1]), settings);
    } else {
        out = FormatNumber(call, std::fabs(value), positive, settings, value < 0 && !zero);
    }
    call.Return(TScriptValue(std::move(out)));
}

void ConvertIntToHex(TScriptCall& call) {
    // The cast shows a negative number by its two's complement bits: -1 gives "FFFFFFFF".
    const uint32_t value = static_cast<uint32_t>(call.ArgInteger(0));
    // The digits are a least width, filled with zeros: 255 with 4 gives "00FF". Limiting them to
    // 32 keeps the text and its closing null within the buffer, and a negative width, which printf
    // would take as left alignment, can't occur.
    const int32_t digits = std::clamp(call.ArgInteger(1), 0, 32);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%0*X", static_cast<int>(digits), value);
    call.Return(TScriptValue(Utf8ToStr(buffer)));
}

void ConvertIntToStr(TScriptCall& call) { call.Return(TScriptValue(IntToStr(call.ArgInt64(0)))); }

void ConvertStrToDate(TScriptCall& call) {
    const TString text = call.ArgString(0);
    const TString trimmed = StrTrim(text);
    size_t position = 0;
    double date = 0;
    // ReadDate stops after the day, so the position is compared with the end to refuse text that
    // follows it. The message quotes the text as given, before trimming.
    if (!ReadDate(trimmed, position, date) || position != trimmed.size())
        throw EScriptError(Quoted(text) + u" is not a valid date");
    call.Return(TScriptValue(date));
}

void ConvertStrToDateTime(TScriptCall& call) {
    const TString text = call.ArgString(0);
    const TString trimmed = StrTrim(text);
    size_t position = 0;
    double date = 0, time = 0;
    bool valid = ReadDate(trimmed, position, date);
    // The time may be missing, and then stays 0. Once anything follows the date, it must be a
    // complete time.
    if (valid && position < trimmed.size()) {
        while (position < trimmed.size() && trimmed[position] == u' ') ++position;
        valid = ReadTime(trimmed, position, time);
    }
    if (!valid || position != trimmed.size()) throw EScriptError(Quoted(text) + u" is not a valid date and time");
    // In a negative date-time the whole part is the day and the size of the fraction is still the
    // time since midnight. The time is therefore subtracted: day -2 at 6:00 is -2.25, not -1.75.
    call.Return(TScriptValue::DateTime(date < 0 ? date - time : date + time));
}

void ConvertStrToFloat(TScriptCall& call) {
    const TString text = call.ArgString(0);
    double value = 0;
    if (!StrTryNumber(StrTrim(text), value)) throw EScriptError(Quoted(text) + u" is not a valid floating point value");
    call.Return(TScriptValue(value));
}

void ConvertStrToInt(TScriptCall& call) {
    const TString text = call.ArgString(0);
    int32_t value = 0;
    if (!StrTryInteger(text, value)) throw EScriptError(Quoted(text) + u" is not a valid integer value");
    call.Return(TScriptValue(value));
}

void ConvertStrToIntDef(TScriptCall& call) {
    int32_t value = 0;
    // The default is read only when the conversion fails, and it replaces whatever the failed
    // attempt left in value.
    if (!StrTryInteger(call.ArgString(0), value)) value = call.ArgInteger(1);
    call.Return(TScriptValue(value));
}

void ConvertStrToTime(TScriptCall& call) {
    const TString text = call.ArgString(0);
    const TString trimmed = StrTrim(text);
    size_t position = 0;
    double time = 0;
    if (!ReadTime(trimmed, position, time) || position != trimmed.size())
        throw EScriptError(Quoted(text) + u" is not a valid time");
    call.Return(TScriptValue::DateTime(time));
}

void ConvertTimeToStr(TScriptCall& call) { call.Return(TScriptValue(TimeText(call.ArgDateTime(0)))); }

void ConvertVarIsNull(TScriptCall& call) { call.Return(TScriptValue(call.Arg(0).IsNull())); }

void ConvertVarToStr(TScriptCall& call) { call.Return(TScriptValue(call.Arg(0).ToStringOrEmpty())); }

}  // namespace

// The natives given texts are lengthy: their work grows with the texts.
void DefineTextNatives(TScriptLibrary& library) {
    // The numbers are how many arguments a function takes and how many of the last may be left
    // out. They must agree with what the native reads: CompareStr takes 3 with 1 optional, which
    // is why it tests ArgCount.
    library.DefineFunction(u"Chr", 1, 0, TextChr);
    library.DefineFunction(u"CompareStr", 3, 1, Lengthy<TextCompareStr>);
    library.DefineFunction(u"CompareText", 2, 0, Lengthy<TextCompareText>);
    library.DefineFunction(u"Concat", 2, 0, Lengthy<TextConcat>);
    library.DefineFunction(u"Copy", 3, 0, Lengthy<TextCopy>);
    library.DefineFunction(u"Delete", 3, 0, Lengthy<TextDelete>);
    library.DefineFunction(u"ExtractItem", 1, 0, Lengthy<TextExtractItem>);
    library.DefineFunction(u"ExtractName", 1, 0, Lengthy<TextExtractName>);
    library.DefineFunction(u"ExtractValue", 1, 0, Lengthy<TextExtractValue>);
    library.DefineFunction(u"FindAttribute", 2, 0, Lengthy<TextFindAttribute>);
    library.DefineFunction(u"Insert", 3, 0, Lengthy<TextInsert>);
    library.DefineFunction(u"Length", 1, 0, Lengthy<TextLength>);
    library.DefineFunction(u"LowerCase", 1, 0, Lengthy<TextLowerCase>);
    library.DefineFunction(u"Pos", 2, 0, Lengthy<TextPos>);
    library.DefineFunction(u"StrIn", 256, 254, Lengthy<TextStrIn>);
    library.DefineFunction(u"StrReplace", 3, 0, Lengthy<TextStrReplace>);
    library.DefineFunction(u"Trim", 1, 0, Lengthy<TextTrim>);
    library.DefineFunction(u"TrimLeft", 1, 0, Lengthy<TextTrimLeft>);
    library.DefineFunction(u"TrimRight", 1, 0, Lengthy<TextTrimRight>);
    library.DefineFunction(u"UpperCase", 1, 0, Lengthy<TextUpperCase>);

    library.DefineFunction(u"DateTimeToStr", 1, 0, ConvertDateTimeToStr);
    library.DefineFunction(u"DateToStr", 1, 0, ConvertDateToStr);
    library.DefineFunction(u"FloatToStr", 1, 0, ConvertFloatToStr);
    library.DefineFunction(u"FormatDateTime", 2, 0, Lengthy<ConvertFormatDateTime>);
    library.DefineFunction(u"FormatFloat", 2, 0, Lengthy<ConvertFormatFloat>);
    library.DefineFunction(u"IntToHex", 2, 0, ConvertIntToHex);
    library.DefineFunction(u"IntToStr", 1, 0, ConvertIntToStr);
    library.DefineFunction(u"StrToDate", 1, 0, Lengthy<ConvertStrToDate>);
    library.DefineFunction(u"StrToDateTime", 1, 0, Lengthy<ConvertStrToDateTime>);
    library.DefineFunction(u"StrToFloat", 1, 0, Lengthy<ConvertStrToFloat>);
    library.DefineFunction(u"StrToInt", 1, 0, Lengthy<ConvertStrToInt>);
    library.DefineFunction(u"StrToIntDef", 2, 0, Lengthy<ConvertStrToIntDef>);
    library.DefineFunction(u"StrToTime", 1, 0, Lengthy<ConvertStrToTime>);
    library.DefineFunction(u"TimeToStr", 1, 0, ConvertTimeToStr);
    library.DefineFunction(u"VarIsNull", 1, 0, ConvertVarIsNull);
    // Registered as lengthy although it takes a value of any kind, because that value may itself
    // be a long text.
    library.DefineFunction(u"VarToStr", 1, 0, Lengthy<ConvertVarToStr>);
}

}  // namespace molvex
