/*
 * Gives scripts their date and time functions. Arithmetic and differences turn each double
 * date-time into a whole count of milliseconds first, so that sums and comparisons are exact, and
 * then go back to days or down to a 32-bit count of units. Calendar work is left to the helpers of
 * UtilDate, and a refused date or time becomes an EScriptError. Results leave through Return,
 * except that the decoders write theirs into the caller's arguments. Nothing can be called from a
 * script until DefineDateNatives has bound it to its name.
 */
#include <cmath>
#include <cstdint>

#include "api/scripts/ScriptNatives.h"
#include "foundation/Clock.h"
#include "foundation/UtilDate.h"

// Dates and times: date-times are days since 1899-12-30, their fraction the time of day.

namespace molvex {

namespace {

constexpr int64_t kMsecsPerDayInt = 86400000;

// The low 32 bits of a count, as the whole-number results are handed back.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Whole days times 86400000 plus the time of day in milliseconds, rounded to the millisecond.
int64_t ToMilliseconds(double dateTime) {
    const double days = std::trunc(dateTime);
    // The sign is dropped here and put back by the last line, so -1.25 gives -86400000 - 21600000
    // = -108000000.
    const double time = std::fabs(dateTime - days);
    const int64_t whole = static_cast<int64_t>(days) * kMsecsPerDayInt;
    // Rounding may reach a full 86400000 just before midnight; as the part is added to the whole
    // days, it simply carries into the next day.
    const int64_t part = static_cast<int64_t>(std::llround(time * kMsecsPerDay));
    return dateTime < 0 ? whole - part : whole + part;
}

double FromMilliseconds(int64_t milliseconds) { return static_cast<double>(milliseconds) / kMsecsPerDay; }

// Whole units of the absolute difference.
int64_t Between(TScriptCall& call, double unit) {
    // Subtracting the doubles directly could land a hair below a whole unit, and the floor would
    // then lose one. With both sides rounded to milliseconds first, the difference is exact, and
    // the order of the arguments does not matter.
    const int64_t difference = std::llabs(ToMilliseconds(call.ArgDateTime(0)) - ToMilliseconds(call.ArgDateTime(1)));
    return static_cast<int64_t>(std::floor(static_cast<double>(difference) / unit));
}

void DateDate(TScriptCall& call) { call.Return(TScriptValue::DateTime(DateOf(Clock().Now()))); }

void DateDayOfWeek(TScriptCall& call) {
    call.Return(TScriptValue(static_cast<int32_t>(DayOfWeekIso(call.ArgDateTime(0)))));
}

void DateDaysBetween(TScriptCall& call) { call.Return(TScriptValue(Low32(Between(call, 86400000.0)))); }

// Unlike DaysBetween this keeps the fraction: 1.0 and 2.75 give 1.75 here and 1 there.
void DateDaySpan(TScriptCall& call) {
    call.Return(TScriptValue(
        std::fabs(FromMilliseconds(ToMilliseconds(call.ArgDateTime(0)) - ToMilliseconds(call.ArgDateTime(1))))));
}

// The date is decoded completely into locals before the first argument is written. Argument 0 is
// only read.
void DateDecodeDate(TScriptCall& call) {
    int year = 0, month = 0, day = 0;
    DecodeDate(call.ArgDateTime(0), year, month, day);
    call.SetArg(1, TScriptValue(static_cast<int32_t>(year)));
    call.SetArg(2, TScriptValue(static_cast<int32_t>(month)));
    call.SetArg(3, TScriptValue(static_cast<int32_t>(day)));
}

void DateDecodeDateTime(TScriptCall& call) {
    const double value = call.ArgDateTime(0);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // The order of this array is the order of the script's arguments 1 to 7; changing one without
    // the other would mix up the parts.
    const int parts[] = {year, month, day, hour, minute, second, msec};
    for (int i = 0; i < 7; ++i) call.SetArg(i + 1, TScriptValue(static_cast<int32_t>(parts[i])));
}

void DateDecodeTime(TScriptCall& call) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(call.ArgDateTime(0), hour, minute, second, msec);
    const int parts[] = {hour, minute, second, msec};
    for (int i = 0; i < 4; ++i) call.SetArg(i + 1, TScriptValue(static_cast<int32_t>(parts[i])));
}

void DateEncodeDate(TScriptCall& call) {
    double date = 0;
    if (!TryEncodeDate(call.ArgInteger(0), call.ArgInteger(1), call.ArgInteger(2), date))
        throw EScriptError(u"Invalid argument to date encode");
    call.Return(TScriptValue(date));
}

void DateEncodeDateTime(TScriptCall& call) {
    double value = 0;
    if (!TryEncodeDateTime(call.ArgInteger(0), call.ArgInteger(1), call.ArgInteger(2), call.ArgInteger(3),
                           call.ArgInteger(4), call.ArgInteger(5), call.ArgInteger(6), value))
        throw EScriptError(u"Invalid argument to date encode");
    call.Return(TScriptValue(value));
}

void DateEncodeTime(TScriptCall& call) {
    const int32_t hour = call.ArgInteger(0), minute = call.ArgInteger(1), second = call.ArgInteger(2),
                  msec = call.ArgInteger(3);
    // Checked here because the sum below would accept anything: 24 hours would quietly become a
    // whole day. 12:30 gives 45000000 milliseconds, about 0.5208 of a day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EScriptError(u"Invalid argument to time encode");
    call.Return(TScriptValue::DateTime((hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsecsPerDay));
}

// The number of days in the month serves as the day to encode, so February 2024 gives the 29th.
void DateEndOfMonth(TScriptCall& call) {
    const int32_t year = call.ArgInteger(0), month = call.ArgInteger(1);
    double date = 0;
    if (!TryEncodeDate(year, month, DaysInMonth(year, month), date))
        throw EScriptError(u"Invalid argument to date encode");
    call.Return(TScriptValue::DateTime(date));
}

// Unit is the length of one step in milliseconds. IncHour by 12 on 2.5 computes 216000000 +
// 43200000 = 259200000, which is 3.0. A negative count steps back, and the result is rounded to
// the millisecond even for a count of 0.
template <int64_t Unit>
void DateIncrement(TScriptCall& call) {
    const int64_t count = call.ArgInt64(1);
    call.Return(TScriptValue::DateTime(FromMilliseconds(ToMilliseconds(call.ArgDateTime(0)) + count * Unit)));
}

void DateIncMonth(TScriptCall& call) {
    call.Return(TScriptValue::DateTime(IncMonth(call.ArgDateTime(0), call.ArgInteger(1))));
}

// Goes through IncMonth, so a year step follows the same rules for the day as a step of 12 months.
void DateIncYear(TScriptCall& call) {
    call.Return(TScriptValue::DateTime(IncMonth(call.ArgDateTime(0), call.ArgInteger(1) * 12)));
}

void DateIsLeapYear(TScriptCall& call) {
    const int32_t year = call.ArgInteger(0);
    // 2024 and 2000 are leap years, 1900 is not.
    call.Return(TScriptValue(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)));
}

// Counts completed units only: 119 seconds are 1 minute. The result wraps at 32 bits, which
// matters for small units: 25 days are 2160000000 milliseconds and come back as -2134967296.
template <int64_t Unit>
void DateBetween(TScriptCall& call) {
    call.Return(TScriptValue(Low32(Between(call, static_cast<double>(Unit)))));
}

// Uses an average month, 365.25 / 12 days, not the calendar: the 31 days from 1 January to 1
// February count as 1, the 28 days of a February as 0.
void DateMonthsBetween(TScriptCall& call) { call.Return(TScriptValue(Low32(Between(call, 30.4375 * kMsecsPerDay)))); }

// The average year has the same effect: 365 days give 0, 366 give 1.
void DateYearsBetween(TScriptCall& call) { call.Return(TScriptValue(Low32(Between(call, 365.25 * kMsecsPerDay)))); }

void DateNow(TScriptCall& call) { call.Return(TScriptValue::DateTime(Clock().Now())); }

void DateTime(TScriptCall& call) {
    // The clock is read once, so that both terms belong to the same instant; two reads around
    // midnight could be a day apart.
    const double now = Clock().Now();
    call.Return(TScriptValue::DateTime(now - DateOf(now)));
}

}  // namespace

void DefineDateNatives(TScriptLibrary& library) {
    library.DefineFunction(u"Date", 0, 0, DateDate);
    library.DefineFunction(u"DayOfWeek", 1, 0, DateDayOfWeek);
    library.DefineFunction(u"DaysBetween", 2, 0, DateDaysBetween);
    library.DefineFunction(u"DaySpan", 2, 0, DateDaySpan);
    // The list in braces names the arguments the function writes back. It must match the SetArg
    // calls of the decoder, here 1 to 3, with the date itself at 0.
    library.DefineFunction(u"DecodeDate", 4, 0, DateDecodeDate, {1, 2, 3});
    library.DefineFunction(u"DecodeDateTime", 8, 0, DateDecodeDateTime, {1, 2, 3, 4, 5, 6, 7});
    library.DefineFunction(u"DecodeTime", 5, 0, DateDecodeTime, {1, 2, 3, 4});
    library.DefineFunction(u"EncodeDate", 3, 0, DateEncodeDate);
    library.DefineFunction(u"EncodeDateTime", 7, 0, DateEncodeDateTime);
    library.DefineFunction(u"EncodeTime", 4, 0, DateEncodeTime);
    library.DefineFunction(u"EndOfMonth", 2, 0, DateEndOfMonth);
    library.DefineFunction(u"HoursBetween", 2, 0, DateBetween<3600000>);
    library.DefineFunction(u"IncDay", 2, 0, DateIncrement<86400000>);
    library.DefineFunction(u"IncHour", 2, 0, DateIncrement<3600000>);
    library.DefineFunction(u"IncMillisecond", 2, 0, DateIncrement<1>);
    library.DefineFunction(u"IncMinute", 2, 0, DateIncrement<60000>);
    library.DefineFunction(u"IncMonth", 2, 0, DateIncMonth);
    library.DefineFunction(u"IncSecond", 2, 0, DateIncrement<1000>);
    library.DefineFunction(u"IncWeek", 2, 0, DateIncrement<604800000>);
    library.DefineFunction(u"IncYear", 2, 0, DateIncYear);
    library.DefineFunction(u"IsLeapYear", 1, 0, DateIsLeapYear);
    library.DefineFunction(u"MillisecondsBetween", 2, 0, DateBetween<1>);
    library.DefineFunction(u"MinutesBetween", 2, 0, DateBetween<60000>);
    library.DefineFunction(u"MonthsBetween", 2, 0, DateMonthsBetween);
    library.DefineFunction(u"Now", 0, 0, DateNow);
    library.DefineFunction(u"SecondsBetween", 2, 0, DateBetween<1000>);
    library.DefineFunction(u"Time", 0, 0, DateTime);
    library.DefineFunction(u"WeeksBetween", 2, 0, DateBetween<604800000>);
    library.DefineFunction(u"YearsBetween", 2, 0, DateYearsBetween);
}

}  // namespace molvex
