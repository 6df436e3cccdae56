/*
 * Converts day-count doubles to and from calendar parts and text, and works out weeks, months and
 * offset years, with the std::chrono calendar doing the date arithmetic. A double enters through
 * Split as a whole day plus the milliseconds of that day; day numbers cross into chrono by
 * ToSysDays and return by FromSysDays, and Compose joins day and time again under the sign rule
 * that Split undoes. Encoding rests on the checked Try functions, and the text reader ends in one
 * of them too, so it accepts no date they refuse.
 */
#include "foundation/UtilDate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

using namespace std::chrono;

// Integer twin of kMsecsPerDay, so that the division and remainder in Split are exact.
constexpr int64_t kMsPerDay = 86400000;
// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochOffset = -25569;
// Far beyond any date the server handles, and well inside what the chrono calendar types hold,
// so stray values (NaN, 1e300) decode to something instead of overflowing.
constexpr double kMaxDays = 4000000.0;

// A date-time split the platform's way: the day towards zero and the time of day as whole
// milliseconds.
struct TDayTime {
    // Days since 1899-12-30, negative before that day.
    int64_t Day;
    // 0 to 86399999, and not negative even when Day is.
    int64_t Msec;
};

TDayTime Split(double dateTime) {
    if (!std::isfinite(dateTime)) dateTime = 0;
    dateTime = std::clamp(dateTime, -kMaxDays, kMaxDays);
    // Rounding comes before the split, so a fraction just short of midnight carries into the day:
    // 0.9999999999 gives 86400000 ms, which is day 1 at 00:00 and not day 0 at 24:00.
    const int64_t total = std::llround(dateTime * kMsecsPerDay);
    // Division and remainder both truncate towards zero: -1.25 is -108000000 ms, giving day -1 and
    // a remainder of -21600000, made positive as 06:00.
    return {total / kMsPerDay, std::llabs(total % kMsPerDay)};
}

// Before day 0 the time is subtracted, because it moves the value away from zero. Day -1 with
// 21600000 ms gives -1.25; adding would give -0.75, which Split reads as day 0 at 18:00.
double Compose(int64_t day, int64_t msec) {
    const double time = static_cast<double>(msec) / kMsecsPerDay;
    return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

// The offset is negative, so day 25569 lands on 1970-01-01, the day 0 of sys_days.
sys_days ToSysDays(int64_t day) { return sys_days{days{day + kEpochOffset}}; }

int64_t FromSysDays(sys_days date) { return date.time_since_epoch().count() - kEpochOffset; }

year_month_day ToYmd(int64_t day) { return year_month_day{ToSysDays(day)}; }

// Month and day must already be known good, since chrono builds its types from bad numbers without
// refusing them.
int64_t DayOf(int year, int month, int day) {
    return FromSysDays(sys_days{std::chrono::year{year} / std::chrono::month(static_cast<unsigned>(month)) /
                                std::chrono::day(static_cast<unsigned>(day))});
}

bool ValidDate(int year, int month, int day) {
    // DaysInMonth comes last, when year and month are known to be in range.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool ValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 &&
           msec < 1000;
}

// The ISO weekday runs from 1 to 7, so a Monday maps to itself. Day 0 is a Saturday (6), and its
// Monday is 0 - 6 + 1 = -5, that is 1899-12-25.
int64_t MondayOf(int64_t day) { return day - static_cast<int64_t>(weekday{ToSysDays(day)}.iso_encoding()) + 1; }

}  // namespace

double EncodeDate(int year, int month, int day) {
    double date = 0;
    // The fallback 0 is itself a date, 1899-12-30, so the result alone cannot tell bad parts from
    // that day.
    return TryEncodeDate(year, month, day, date) ? date : 0;
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    double dateTime = 0;
    return TryEncodeDateTime(year, month, day, hour, minute, second, msec, dateTime) ? dateTime : 0;
}

bool TryEncodeDate(int year, int month, int day, double& date) {
    // On failure date keeps the caller's value.
    if (!ValidDate(year, month, day)) return false;
    date = static_cast<double>(DayOf(year, month, day));
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, double& dateTime) {
    if (!ValidDate(year, month, day) || !ValidTime(hour, minute, second, msec)) return false;
    // At most 86399999 (23:59:59.999), so the time part stays below one whole day.
    const int64_t time = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + msec;
    dateTime = Compose(DayOf(year, month, day), time);
    return true;
}

void DecodeDate(double dateTime, int& year, int& month, int& day) {
    const year_month_day ymd = ToYmd(Split(dateTime).Day);
    year = static_cast<int>(ymd.year());
    month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& msec) {
    // Units are peeled off from the smallest up: 86399999 leaves 999 ms, then 86399 s leaves 59,
    // then 1439 minutes leave 59 and hour 23.
    int64_t time = Split(dateTime).Msec;
    msec = static_cast<int>(time % 1000);
    time /= 1000;
    second = static_cast<int>(time % 60);
    time /= 60;
    minute = static_cast<int>(time % 60);
    hour = static_cast<int>(time / 60);
}

int DayOfWeekIso(double dateTime) { return static_cast<int>(weekday{ToSysDays(Split(dateTime).Day)}.iso_encoding()); }

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    // The last day follows the leap years: February gives 29 in 2024 and 28 in 2023.
    const year_month_day_last last{std::chrono::year{year}, month_day_last{std::chrono::month(month)}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

double IncMonth(double dateTime, int months) {
    const TDayTime parts = Split(dateTime);
    const year_month_day ymd = ToYmd(parts.Day);
    // Years carry over in both directions: 2023-11 plus 3 is 2024-02.
    const year_month target = year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
    const year_month_day_last last{target.year(), month_day_last{target.month()}};
    // 2023-01-31 plus one month takes min(31, 28) and becomes 2023-02-28. One month back from
    // there is 2023-01-28, so opposite steps need not cancel out.
    const std::chrono::day day = std::min(ymd.day(), last.day());
    return Compose(FromSysDays(sys_days{target / day}), parts.Msec);
}

double DateOf(double dateTime) { return static_cast<double>(Split(dateTime).Day); }

double StartOfWeek(double dateTime) { return static_cast<double>(MondayOf(Split(dateTime).Day)); }

double DateLimit(double date) {
    static const double lower = EncodeDate(1990, 1, 1);
    static const double upper = EncodeDate(2100, 1, 1);
    return std::clamp(date, lower, upper);
}

void DateOffsetYearRange(double date, int offsetMonth, double& start, double& end) {
    // The setting is checked where it is set; clamping only keeps a stray value from leaving the
    // calendar.
    offsetMonth = std::clamp(offsetMonth, 1, 12);
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // A month before offsetMonth belongs to the offset year begun the year before: with
    // offsetMonth 4, 2023-02-15 falls in 2022-04-01 to 2023-03-31.
    if (month < offsetMonth) --year;
    const year_month first = std::chrono::year{year} / std::chrono::month(static_cast<unsigned>(offsetMonth));
    const year_month last = first + std::chrono::months{11};
    start = static_cast<double>(FromSysDays(sys_days{first / 1}));
    // One millisecond short of midnight, so the end still decodes to the last day of the range.
    end = Compose(FromSysDays(sys_days{last / std::chrono::last}), kMsPerDay - 1);
}

double DateOffsetYearStart(double date, int offsetMonth) {
    double start = 0, end = 0;
    DateOffsetYearRange(date, offsetMonth, start, end);
    return start;
}

double DateOffsetYearEnd(double date, int offsetMonth) {
    double start = 0, end = 0;
    DateOffsetYearRange(date, offsetMonth, start, end);
    return end;
}

// 4 January always lies in week 1, 28 December always in the last week.
double DateFirstWeekStart(int year) { return static_cast<double>(MondayOf(DayOf(year, 1, 4))); }

// For 2020 this is 2020-12-28 itself, a Monday.
double DateLastWeekStart(int year) { return static_cast<double>(MondayOf(DayOf(year, 12, 28))); }

double DateWeekYearAgo(double date, int weeks) {
    // Twelve months back from a Monday is rarely a Monday, hence the second StartOfWeek below.
    // 2024-05-15 goes to Monday 2024-05-13, then Saturday 2023-05-13, then Monday 2023-05-08; with
    // weeks = 1 the result is 2023-05-15.
    double day = IncMonth(StartOfWeek(date), -12);
    if (weeks != 0) day += weeks * 7.0;
    return StartOfWeek(day);
}

bool DateParseCalc(TStringView text, TDateCalc& calc) {
    // The index of a word is cast to TDateCalc, so the order here has to follow the enumeration's
    // values.
    static const std::array<TStringView, 8> words = {
        u"NONE",    u"YEAR",       u"YEARTODATE",       u"ENDOFYEAR",
        u"ROLLING", u"OFFSETYEAR", u"OFFSETYEARTODATE", u"ENDOFOFFSETYEAR"};
    const TString word = StrUpperTrim(text);
    for (size_t i = 0; i < words.size(); ++i) {
        if (word == words[i]) {
            calc = static_cast<TDateCalc>(i);
            return true;
        }
    }
    calc = TDateCalc::dcNone;
    return false;
}

TString BracketList(const TStringList& strings) {
    TString result;
    for (const TString& s : strings) {
        // An empty element still writes "[]", so the text is non-empty after the first element and
        // no comma gets lost.
        if (!result.empty()) result += u',';
        result += u'[';
        result += s;
        result += u']';
    }
    return result;
}

namespace {

// Reads exactly count digits at pos.
bool ReadDigits(TStringView text, size_t& pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t ch = text[pos + i];
        if (ch < u'0' || ch > u'9') return false;
        value = value * 10 + (ch - u'0');
    }
    // pos moves only after all digits have been read, so a failed read leaves it where it was.
    pos += count;
    return true;
}

bool ReadChar(TStringView text, size_t& pos, char16_t ch) {
    if (pos >= text.size() || text[pos] != ch) return false;
    ++pos;
    return true;
}

}  // namespace

TString DateTimeToText(double dateTime) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(dateTime, year, month, day);
    DecodeTime(dateTime, hour, minute, second, msec);
    TString text = IntToStrPadded(year, 4) + u"-" + IntToStrPadded(month, 2) + u"-" + IntToStrPadded(day, 2);
    // Milliseconds count in the midnight test but are not written: half a second past midnight
    // gives the date with "00:00:00".
    if (hour == 0 && minute == 0 && second == 0 && msec == 0) return text;
    return text + u" " + IntToStrPadded(hour, 2) + u":" + IntToStrPadded(minute, 2) + u":" + IntToStrPadded(second, 2);
}

bool TryTextToDateTime(TStringView text, double& dateTime) {
    const TString trimmed = StrTrim(text);
    // A view into trimmed, which must live as long as t is read.
    const TStringView t = trimmed;
    size_t pos = 0;
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(t, pos, 4, year) || !ReadChar(t, pos, u'-') || !ReadDigits(t, pos, 2, month) ||
        !ReadChar(t, pos, u'-') || !ReadDigits(t, pos, 2, day))
        return false;
    // With the date alone this block is skipped and the time stays 00:00:00.
    if (pos < t.size()) {
        if (!ReadChar(t, pos, u' ') || !ReadDigits(t, pos, 2, hour) || !ReadChar(t, pos, u':') ||
            !ReadDigits(t, pos, 2, minute))
            return false;
        if (pos < t.size() && (!ReadChar(t, pos, u':') || !ReadDigits(t, pos, 2, second))) return false;
        // Anything after the last part read, such as a fraction of a second, makes the text
        // invalid.
        if (pos != t.size() || hour > 23 || minute > 59 || second > 59) return false;
    }
    // Days the month does not have, such as 2023-02-30, are refused here.
    return TryEncodeDateTime(year, month, day, hour, minute, second, 0, dateTime);
}

}  // namespace molvex
