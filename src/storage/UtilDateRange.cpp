/*
 * Turns the item number of a day, week, month, quarter, half year or year into the item numbers of
 * the period a date rule makes of it. StartDate decodes the number and shifts it, DateRangeNumbers
 * sets the first and last date of the period from kind and rule, and a loop walks between them
 * while KeyOf turns each date back into a number. Dates are clamped twice: the shifted start to
 * years 1 to 9999, so that its year can still be encoded, and later each date, inside KeyOf, to
 * the narrower calendar of the items. No state is kept between calls except constant bounds.
 */
#include "storage/UtilDateRange.h"

#include <algorithm>
#include <cmath>

#include "foundation/UtilDate.h"

namespace molvex {

namespace {

// A shift far beyond the calendar ends at its bounds instead of overflowing the month count.
int ClampMonths(int64_t months) { return static_cast<int>(std::clamp<int64_t>(months, -120000, 120000)); }

// Shifted dates stay where the calendar can still name their year; only the dates of the period
// are clamped to the calendar of the items.
double ClampShifted(double date) {
    static const double lower = EncodeDate(1, 1, 1);
    static const double upper = EncodeDate(9999, 12, 31);
    return std::clamp(date, lower, upper);
}

int YearOf(double date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return year;
}

// Brings the end of an offset year to the first of its month, because the month kinds step on
// firsts: 2025-03-31 becomes 2025-03-01.
double MonthStart(double date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return EncodeDate(year, month, 1);
}

// Counts both end weeks: first and last Mondays 357 days apart make 51 + 1 = 52 weeks.
int WeeksInYear(int year) { return static_cast<int>((DateLastWeekStart(year) - DateFirstWeekStart(year)) / 7) + 1; }

// The number a date of the calendar has in the dimension of the kind.
int32_t KeyOf(TDateRangeKind kind, double date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(DateLimit(date), year, month, day);
    switch (kind) {
        case TDateRangeKind::drDay:
            return year * 10000 + month * 100 + day;
        case TDateRangeKind::drWeek: {
            // The week belongs to the year of its Thursday.
            const double monday = StartOfWeek(DateLimit(date));
            // Monday 2024-12-30 has its Thursday on 2025-01-02, so its week year is 2025; as that
            // Monday is also the first week start of 2025, the number is 202501.
            const int weekYear = YearOf(monday + 3);
            return weekYear * 100 + static_cast<int>((monday - DateFirstWeekStart(weekYear)) / 7) + 1;
        }
        case TDateRangeKind::drMonth:
            return year * 100 + month;
        case TDateRangeKind::drQuarter:
            // August gives (8 - 1) / 3 + 1 = 3, so a date in August 2024 becomes 20243.
            return year * 10 + (month - 1) / 3 + 1;
        case TDateRangeKind::drHalfYear:
            return year * 10 + (month <= 6 ? 1 : 2);
        case TDateRangeKind::drYear:
        case TDateRangeKind::drOffsetYear:
            return year;
    }
    return 0;
}

// The shifted start date of the item and the year its year rules take; false for no date.
bool StartDate(TDateRangeKind kind, int32_t number, int32_t offset, int32_t offsetMonth, double& start, int& year) {
    // Widened to 64 bits so that the multiplications by 3, 6 or 12 below cannot overflow before
    // ClampMonths bounds them.
    const int64_t shift = offset;
    switch (kind) {
        case TDateRangeKind::drDay: {
            if (!TryEncodeDate(number / 10000, number / 100 % 100, number % 100, start)) return false;
            // The order of the tests decides for multiples of both: 10950 is 30 * 365 and 365 *
            // 30, and counts as 30 years, not 365 months. Otherwise 730 moves 24 months, 60 moves
            // 2 months and 45 moves 45 days; 0 enters here and moves nothing.
            if (shift % 365 == 0) {
                start = IncMonth(start, ClampMonths(shift / 365 * 12));
            } else if (shift % 30 != 0) {
                start = ClampShifted(start + static_cast<double>(shift));
            } else {
                start = IncMonth(start, ClampMonths(shift / 30));
            }
            break;
        }
        case TDateRangeKind::drWeek: {
            const int weekYear = number / 100;
            const int week = number % 100;
            // The year is checked first, so WeeksInYear only sees years 1 to 9999. Week 53 passes
            // only in a year that has one.
            if (weekYear < 1 || weekYear > 9999 || week < 1 || week > WeeksInYear(weekYear)) return false;
            start = ClampShifted(DateFirstWeekStart(weekYear) + 7.0 * (week - 1) + 7.0 * static_cast<double>(shift));
            // A week keeps the year of its own number, wherever the shift takes its Monday.
            year = weekYear;
            // Returning here skips the YearOf below, which for an unshifted 202501 would give
            // 2024, the year of its Monday.
            return true;
        }
        case TDateRangeKind::drMonth:
            if (!TryEncodeDate(number / 100, number % 100, 1, start)) return false;
            start = IncMonth(start, ClampMonths(shift));
            break;
        case TDateRangeKind::drQuarter: {
            const int digit = number % 10;
            const int month = digit == 2 ? 4 : digit == 3 ? 7 : digit == 4 ? 10 : 1;
            if (!TryEncodeDate(number / 10, month, 1, start)) return false;
            start = IncMonth(start, ClampMonths(shift * 3));
            break;
        }
        case TDateRangeKind::drHalfYear:
            if (!TryEncodeDate(number / 10, number % 10 == 2 ? 7 : 1, 1, start)) return false;
            start = IncMonth(start, ClampMonths(shift * 6));
            break;
        case TDateRangeKind::drYear:
            if (!TryEncodeDate(number, 1, 1, start)) return false;
            start = IncMonth(start, ClampMonths(shift * 12));
            break;
        case TDateRangeKind::drOffsetYear:
            if (!TryEncodeDate(number, std::clamp(offsetMonth, 1, 12), 1, start)) return false;
            start = IncMonth(start, ClampMonths(shift * 12));
            break;
    }
    // The year is read after the shift, so the year rules cover the shifted year: 20240315 with
    // offset -365 works on 2023.
    start = ClampShifted(start);
    year = YearOf(start);
    return true;
}

// Whether the offset-year rules hold for the kind: quarters need an offset year of whole
// quarters, half years one of whole half years.
bool OffsetRulesApply(TDateRangeKind kind, int32_t offsetMonth) {
    // Passes offset months 1, 4, 7 and 10. From any other month, steps of three months would start
    // in the middle of a quarter.
    if (kind == TDateRangeKind::drQuarter) return (offsetMonth - 1) % 3 == 0;
    if (kind == TDateRangeKind::drHalfYear) return offsetMonth == 1 || offsetMonth == 7;
    return true;
}

}  // namespace

bool DateRangeNumbers(TDateRangeKind kind, int32_t number, int32_t offset, TDateCalc calc, int32_t offsetMonth,
                      std::vector<int32_t>& numbers) {
    double date = 0;
    int year = 0;
    // Numbers are appended only at the very end, so a failure here leaves the caller's list as it
    // was.
    if (!StartDate(kind, number, offset, offsetMonth, date, year)) return false;
    if (kind == TDateRangeKind::drYear || kind == TDateRangeKind::drOffsetYear) calc = TDateCalc::dcNone;
    const bool offsetRule = calc == TDateCalc::dcOffsetYear || calc == TDateCalc::dcOffsetYearToDate ||
                            calc == TDateCalc::dcEndOfOffsetYear;
    // Without a usable offset year the result is just the shifted item itself.
    if (offsetRule && !OffsetRulesApply(kind, offsetMonth)) calc = TDateCalc::dcNone;

    double offsetStart = 0, offsetEnd = 0;
    DateOffsetYearRange(date, offsetMonth, offsetStart, offsetEnd);
    offsetEnd = DateOf(offsetEnd);
    // Both ends start at the item's own date and each rule moves only the end it needs; a to-date
    // rule leaves last alone.
    double first = date;
    double last = date;
    // The months of a step and the first and last date of the period of each kind.
    int stepMonths = 0;
    switch (kind) {
        case TDateRangeKind::drDay:
            switch (calc) {
                case TDateCalc::dcYear:
                    first = EncodeDate(year, 1, 1);
                    last = EncodeDate(year, 12, 31);
                    break;
                case TDateCalc::dcYearToDate:
                    first = EncodeDate(year, 1, 1);
                    break;
                case TDateCalc::dcEndOfYear:
                    first = last = EncodeDate(year, 12, 31);
                    break;
                case TDateCalc::dcRolling:
                    // The extra day keeps the same date of the year before out: 2024-03-15 starts
                    // at 2023-03-16.
                    first = IncMonth(date, -12) + 1;
                    break;
                case TDateCalc::dcOffsetYear:
                    first = offsetStart;
                    last = offsetEnd;
                    break;
                case TDateCalc::dcOffsetYearToDate:
                    first = offsetStart;
                    break;
                case TDateCalc::dcEndOfOffsetYear:
                    first = last = offsetEnd;
                    break;
                case TDateCalc::dcNone:
                    break;
            }
            break;
        case TDateRangeKind::drWeek:
            switch (calc) {
                case TDateCalc::dcYear:
                    first = DateFirstWeekStart(year);
                    last = DateLastWeekStart(year);
                    break;
                case TDateCalc::dcYearToDate:
                    first = DateFirstWeekStart(year);
                    break;
                case TDateCalc::dcEndOfYear:
                    first = last = DateLastWeekStart(year);
                    break;
                case TDateCalc::dcRolling:
                    first = DateWeekYearAgo(date, 1);
                    break;
                case TDateCalc::dcOffsetYear:
                    // Both ends go back to their Mondays, so the week around an offset start on
                    // Tuesday 2025-07-01 begins at 2025-06-30, and steps of seven days land
                    // exactly on last.
                    first = StartOfWeek(offsetStart);
                    last = StartOfWeek(offsetEnd);
                    break;
                case TDateCalc::dcOffsetYearToDate:
                    first = StartOfWeek(offsetStart);
                    break;
                case TDateCalc::dcEndOfOffsetYear:
                    first = last = StartOfWeek(offsetEnd);
                    break;
                case TDateCalc::dcNone:
                    break;
            }
            break;
        case TDateRangeKind::drMonth:
        case TDateRangeKind::drQuarter:
        case TDateRangeKind::drHalfYear: {
            stepMonths = kind == TDateRangeKind::drMonth ? 1 : kind == TDateRangeKind::drQuarter ? 3 : 6;
            // The start of the year's last step: month 12, 10 or 7 for steps of 1, 3 or 6.
            const double lastStep = EncodeDate(year, 13 - stepMonths, 1);
            switch (calc) {
                case TDateCalc::dcYear:
                    first = EncodeDate(year, 1, 1);
                    last = lastStep;
                    break;
                case TDateCalc::dcYearToDate:
                    first = EncodeDate(year, 1, 1);
                    break;
                case TDateCalc::dcEndOfYear:
                    first = last = lastStep;
                    break;
                case TDateCalc::dcRolling:
                    // The item itself counts, so it goes back one step less than a year: 20242
                    // starts at 2023-07-01 and gives 20233, 20234, 20241 and 20242.
                    first = IncMonth(date, stepMonths == 1 ? -11 : stepMonths == 3 ? -9 : -6);
                    break;
                case TDateCalc::dcOffsetYear:
                    first = offsetStart;
                    last = MonthStart(offsetEnd);
                    break;
                case TDateCalc::dcOffsetYearToDate:
                    first = offsetStart;
                    break;
                case TDateCalc::dcEndOfOffsetYear:
                    // This may be no quarter start, such as 2025-03-01, but KeyOf still finds its
                    // quarter, 20251.
                    first = last = MonthStart(offsetEnd);
                    break;
                case TDateCalc::dcNone:
                    break;
            }
            break;
        }
        case TDateRangeKind::drYear:
        // First and last stay equal, so the daily loop below appends exactly one number.
        case TDateRangeKind::drOffsetYear:
            break;
    }

    // Zero steps mark the kinds walked in days or weeks.
    if (stepMonths == 0) {
        // Every date before (after) the calendar has the number of its first (last) day, so the
        // steps beyond it are skipped, keeping their phase: a week shifted by a century to date
        // still costs only the calendar's weeks.
        const double step = kind == TDateRangeKind::drWeek ? 7 : 1;
        // These bounds must agree with the clamping in KeyOf; a narrower range would skip dates
        // that have numbers of their own.
        static const double lower = EncodeDate(1990, 1, 1);
        static const double upper = EncodeDate(2100, 1, 1);
        // Rounding down leaves first at or before the bound: a week start 17 days early moves 14
        // days and still yields the first number. A period wholly before the calendar moves
        // towards its own last date instead, so it is not left empty.
        if (first < lower) first += step * std::floor((std::min(lower, last) - first) / step);
        // One step past the upper bound is enough to yield the last number; max keeps a period
        // that starts beyond the bound from becoming empty.
        last = std::min(last, std::max(first, upper) + step);
        for (double day = first; day <= last; day += step) numbers.push_back(KeyOf(kind, day));
    } else {
        // Nothing is skipped here, as a period has at most twelve steps: a month of 1985 with
        // dcRolling appends 199001 twelve times.
        for (int32_t steps = 0;; steps += stepMonths) {
            const double day = IncMonth(first, steps);
            if (day > last) break;
            numbers.push_back(KeyOf(kind, day));
        }
    }
    return true;
}

}  // namespace molvex
