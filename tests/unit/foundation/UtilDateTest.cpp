/*
 * Checks calendar arithmetic on date-times held as a double, whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Most tests run a table of cases: D builds the
 * input from calendar parts, the function under test changes it, and Text turns the result back
 * into a readable string. D and Text themselves rest on the encoding and decoding functions, so
 * when the serial number or encoding tests fail, look at those before the others.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/UtilDate.h"

namespace molvex {
namespace {

// Builds the serial number for a valid date. Invalid parts fail the running test and name the
// date, so a mistyped table entry does not pass unnoticed as some other day.
double D(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    double value = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, m, d, h, n, s, ms, value)) << y << "-" << m << "-" << d;
    return value;
}

// Date-times compared as text, so that a failure names the day instead of a serial number.
std::string Text(double dateTime) {
    // The decoded parts go to the millisecond, so a rounding error in the fraction shows up in the
    // compared text.
    int y, m, d, h, n, s, ms;
    DecodeDate(dateTime, y, m, d);
    DecodeTime(dateTime, h, n, s, ms);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms);
    return buffer;
}

TEST(UtilDateTest, SerialNumbersFollowThePlatformConvention) {
    struct Case {
        double Value;
        const char* Text;
    };
    // Below zero the fraction still counts forward from midnight: -1.25 is day -1, 1899-12-29,
    // plus a quarter of a day, so 06:00. In the same way -0.5 has day part zero and reads as noon
    // on 1899-12-30.
    const Case cases[] = {
        {0, "1899-12-30 00:00:00.000"},       {2, "1900-01-01 00:00:00.000"},       {36526, "2000-01-01 00:00:00.000"},
        {45427.5, "2024-05-15 12:00:00.000"}, {-1.25, "1899-12-29 06:00:00.000"},   {-0.5, "1899-12-30 12:00:00.000"},
        {-693593, "0001-01-01 00:00:00.000"}, {2958465, "9999-12-31 00:00:00.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.Value), c.Text) << c.Value;

    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    // Before day zero the time is subtracted from the day number: -1 and 0.25 give -1.25. Plain
    // addition would give -0.75, which is 18:00 on the following day.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDateTime(2024, 5, 15, 12, 0, 0, 0), 45427.5);
    EXPECT_EQ(Text(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)), "2024-02-29 23:59:59.999");
    EXPECT_EQ(Text(EncodeDateTime(1850, 7, 4, 13, 45, 30, 250)), "1850-07-04 13:45:30.250");
}

TEST(UtilDateTest, EncodeRejectsPartsOutsideTheCalendar) {
    struct Case {
        int Y, M, D, H, N, S, Ms;
        bool Valid;
    };
    // Years run from 1 to 9999. 2000 is a leap year because 400 divides it, 2100 is not, and a
    // leap second (59 followed by 60) is refused.
    const Case cases[] = {
        {2000, 2, 29, 0, 0, 0, 0, true},    {2024, 2, 29, 0, 0, 0, 0, true},       {2023, 2, 29, 0, 0, 0, 0, false},
        {2100, 2, 29, 0, 0, 0, 0, false},   {2024, 13, 1, 0, 0, 0, 0, false},      {2024, 0, 1, 0, 0, 0, 0, false},
        {2024, 4, 31, 0, 0, 0, 0, false},   {2024, 1, 0, 0, 0, 0, 0, false},       {0, 1, 1, 0, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, 0, false},   {2024, 1, 1, 24, 0, 0, 0, false},      {2024, 1, 1, 23, 60, 0, 0, false},
        {2024, 1, 1, 23, 59, 60, 0, false}, {2024, 1, 1, 23, 59, 59, 1000, false},
    };
    for (const Case& c : cases) {
        double value = -7;
        EXPECT_EQ(TryEncodeDateTime(c.Y, c.M, c.D, c.H, c.N, c.S, c.Ms, value), c.Valid)
            << c.Y << "-" << c.M << "-" << c.D << " " << c.H;
        if (!c.Valid) {
            // Zero is also the serial number of 1899-12-30, so a caller who must tell failure from
            // that day needs TryEncodeDateTime.
            EXPECT_EQ(EncodeDateTime(c.Y, c.M, c.D, c.H, c.N, c.S, c.Ms), 0);
        }
    }
    double date = -7;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, date));
    // A failed call leaves the output as it was.
    EXPECT_EQ(date, -7);
    EXPECT_TRUE(TryEncodeDate(2023, 2, 28, date));
    EXPECT_EQ(Text(date), "2023-02-28 00:00:00.000");
}

TEST(UtilDateTest, DaysInMonth) {
    struct Case {
        int Y, M, Days;
    };
    // A month outside 1 to 12 has 0 days instead of raising an error.
    const Case cases[] = {{2024, 2, 29}, {2023, 2, 28},  {2000, 2, 29}, {2100, 2, 28}, {1900, 2, 28},
                          {2024, 4, 30}, {2024, 12, 31}, {2024, 1, 31}, {2024, 0, 0},  {2024, 13, 0}};
    for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.Y, c.M), c.Days) << c.Y << "-" << c.M;
}

TEST(UtilDateTest, WeekdaysAndWeekStarts) {
    struct Case {
        double Value;
        int Iso;
        const char* Monday;
    };
    // Monday is 1 and Sunday is 7. Day 0 is a Saturday, so its week starts five days earlier. For
    // -1.25 the day is -1, a Friday; rounding down to -2 would wrongly give Thursday.
    const Case cases[] = {
        {D(2024, 5, 13), 1, "2024-05-13 00:00:00.000"},
        {D(2024, 5, 15, 18, 30), 3, "2024-05-13 00:00:00.000"},
        {D(2024, 5, 19, 23, 59, 59, 999), 7, "2024-05-13 00:00:00.000"},
        {D(2024, 1, 1), 1, "2024-01-01 00:00:00.000"},
        {D(2021, 1, 3), 7, "2020-12-28 00:00:00.000"},
        {0, 6, "1899-12-25 00:00:00.000"},
        {-1.25, 5, "1899-12-25 00:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayOfWeekIso(c.Value), c.Iso) << Text(c.Value);
        EXPECT_EQ(Text(StartOfWeek(c.Value)), c.Monday) << Text(c.Value);
    }
    EXPECT_EQ(Text(DateOf(D(2024, 5, 15, 18, 30))), "2024-05-15 00:00:00.000");
    // The time is cut off towards zero, giving -1 and not -2.
    EXPECT_EQ(Text(DateOf(-1.25)), "1899-12-29 00:00:00.000");
}

TEST(UtilDateTest, IncMonthClampsToTheLastDayAndKeepsTheTime) {
    struct Case {
        double From;
        int Months;
        const char* To;
    };
    // Going back 29 months from May 2024 crosses two year ends and lands in December 2021. The
    // last case crosses day zero: -1.25 becomes 30.25, so the fraction has to change sign for the
    // time to stay 06:00.
    const Case cases[] = {
        {D(2024, 1, 31), 1, "2024-02-29 00:00:00.000"},
        {D(2100, 1, 31), 1, "2100-02-28 00:00:00.000"},
        {D(2000, 1, 31), 1, "2000-02-29 00:00:00.000"},
        {D(2024, 3, 31, 10, 30), -1, "2024-02-29 10:30:00.000"},
        {D(2024, 2, 29), -12, "2023-02-28 00:00:00.000"},
        {D(2023, 11, 30, 23, 59, 59, 999), 3, "2024-02-29 23:59:59.999"},
        {D(2024, 5, 15, 6), -12, "2023-05-15 06:00:00.000"},
        {D(2024, 5, 15), -29, "2021-12-15 00:00:00.000"},
        {D(2024, 5, 15), 0, "2024-05-15 00:00:00.000"},
        {-1.25, 1, "1900-01-29 06:00:00.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(IncMonth(c.From, c.Months)), c.To) << Text(c.From) << " " << c.Months;
}

TEST(UtilDateTest, DateLimit) {
    struct Case {
        double From;
        const char* To;
    };
    // Dates are held between 1990-01-01 and 2100-01-01, both included. One millisecond past the
    // upper limit falls back to its midnight, while values inside the range keep their time.
    const Case cases[] = {
        {D(1985, 6, 1), "1990-01-01 00:00:00.000"},
        {D(2100, 6, 30), "2100-01-01 00:00:00.000"},
        {D(2100, 1, 1, 0, 0, 0, 1), "2100-01-01 00:00:00.000"},
        {D(2099, 12, 31, 23, 59, 59, 999), "2099-12-31 23:59:59.999"},
        {D(1990, 1, 1), "1990-01-01 00:00:00.000"},
        {D(2024, 5, 15, 12), "2024-05-15 12:00:00.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(DateLimit(c.From)), c.To) << Text(c.From);
}

TEST(UtilDateTest, OffsetYearRange) {
    struct Case {
        double Date;
        int OffsetMonth;
        const char* Start;
        const char* End;
    };
    // The year starts on the first day of OffsetMonth. February 2024 with offset 4 lies before
    // April, so its year began in April 2023. The end is the last millisecond before the next
    // start, which for offset 3 falls on the leap day.
    const Case cases[] = {
        {D(2024, 2, 10), 4, "2023-04-01 00:00:00.000", "2024-03-31 23:59:59.999"},
        {D(2024, 4, 1), 4, "2024-04-01 00:00:00.000", "2025-03-31 23:59:59.999"},
        {D(2024, 3, 31, 23, 59), 4, "2023-04-01 00:00:00.000", "2024-03-31 23:59:59.999"},
        {D(2024, 6, 15), 1, "2024-01-01 00:00:00.000", "2024-12-31 23:59:59.999"},
        {D(2024, 11, 30), 12, "2023-12-01 00:00:00.000", "2024-11-30 23:59:59.999"},
        {D(2024, 12, 1), 12, "2024-12-01 00:00:00.000", "2025-11-30 23:59:59.999"},
        {D(2024, 1, 15), 3, "2023-03-01 00:00:00.000", "2024-02-29 23:59:59.999"},
    };
    for (const Case& c : cases) {
        double start = 0, end = 0;
        DateOffsetYearRange(c.Date, c.OffsetMonth, start, end);
        EXPECT_EQ(Text(start), c.Start) << Text(c.Date) << " offset " << c.OffsetMonth;
        EXPECT_EQ(Text(end), c.End) << Text(c.Date) << " offset " << c.OffsetMonth;
        // Compared as exact doubles, not as text: the single functions must return the very values
        // the range function gives.
        EXPECT_EQ(DateOffsetYearStart(c.Date, c.OffsetMonth), start);
        EXPECT_EQ(DateOffsetYearEnd(c.Date, c.OffsetMonth), end);
    }
}

TEST(UtilDateTest, IsoWeekStartsOfTheYear) {
    struct Case {
        int Year;
        const char* First;
        const char* Last;
    };
    // The first ISO week is the one holding January 4, and the last is the one holding December
    // 28. January 4, 2020 is a Saturday, so that year's first week already starts on 2019-12-30.
    const Case cases[] = {
        {2020, "2019-12-30 00:00:00.000", "2020-12-28 00:00:00.000"},  // 53 weeks
        {2021, "2021-01-04 00:00:00.000", "2021-12-27 00:00:00.000"},
        {2015, "2014-12-29 00:00:00.000", "2015-12-28 00:00:00.000"},  // 53 weeks, starts on a Thursday
        {2024, "2024-01-01 00:00:00.000", "2024-12-23 00:00:00.000"},
        {2027, "2027-01-04 00:00:00.000", "2027-12-27 00:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(DateFirstWeekStart(c.Year)), c.First) << c.Year;
        EXPECT_EQ(Text(DateLastWeekStart(c.Year)), c.Last) << c.Year;
    }
}

TEST(UtilDateTest, WeekYearAgo) {
    struct Case {
        double Date;
        int Weeks;
        const char* Start;
    };
    // The order of steps matters: first the Monday of the week, then a year back, then the weeks,
    // then the Monday again. Going a year back from Wednesday 2024-05-15 directly would reach
    // Monday 2023-05-15, and one week more would give 2023-05-22 instead of 2023-05-15.
    const Case cases[] = {
        // Monday 2024-05-13, back to Saturday 2023-05-13, on to 2023-05-20, whose week starts 2023-05-15.
        {D(2024, 5, 15), 1, "2023-05-15 00:00:00.000"},
        {D(2024, 5, 15, 18, 30), 0, "2023-05-08 00:00:00.000"},
        {D(2024, 5, 15), 2, "2023-05-22 00:00:00.000"},
        {D(2024, 5, 15), -1, "2023-05-01 00:00:00.000"},
        // Monday 2016-02-29 has no day in February 2015: it becomes Saturday 2015-02-28.
        {D(2016, 3, 2), 0, "2015-02-23 00:00:00.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(DateWeekYearAgo(c.Date, c.Weeks)), c.Start) << Text(c.Date);
}

TEST(UtilDateTest, DateParseCalc) {
    struct Case {
        const char16_t* Text;
        bool Known;
        TDateCalc Calc;
    };
    // Case and surrounding white space, tabs and line ends included, are ignored. The word must
    // otherwise match in full: neither a beginning such as ROLL nor spaces between the words are
    // accepted.
    const Case cases[] = {
        {u"NONE", true, TDateCalc::dcNone},
        {u"year", true, TDateCalc::dcYear},
        {u"YearToDate", true, TDateCalc::dcYearToDate},
        {u"ENDOFYEAR", true, TDateCalc::dcEndOfYear},
        {u" rolling ", true, TDateCalc::dcRolling},
        {u"OFFSETYEAR", true, TDateCalc::dcOffsetYear},
        {u"\toffsetyeartodate\r\n", true, TDateCalc::dcOffsetYearToDate},
        {u"EndOfOffsetYear", true, TDateCalc::dcEndOfOffsetYear},
        {u"ROLL", false, TDateCalc::dcNone},
        {u"", false, TDateCalc::dcNone},
        {u"YEAR TO DATE", false, TDateCalc::dcNone},
    };
    for (const Case& c : cases) {
        TDateCalc calc = TDateCalc::dcEndOfOffsetYear;
        // An unknown word must set the result to dcNone, so it starts from another value here.
        if (!c.Known) calc = TDateCalc::dcRolling;
        EXPECT_EQ(DateParseCalc(c.Text, calc), c.Known);
        EXPECT_EQ(calc, c.Calc);
    }
}

TEST(UtilDateTest, BracketList) {
    EXPECT_EQ(BracketList({}), u"");
    EXPECT_EQ(BracketList({u"x"}), u"[x]");
    EXPECT_EQ(BracketList({u"a", u"b", u"c"}), u"[a],[b],[c]");
    // An empty string still gets its brackets, unlike an empty list, and a closing bracket within
    // a part is copied without escaping.
    EXPECT_EQ(BracketList({u"", u"a]b"}), u"[],[a]b]");
}

}  // namespace
}  // namespace molvex
