// The periods of the date rules: the engine's item numbers of a date item's year, year to date,
// end of year, rolling twelve months and offset year, and the planner's items of those numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/query/DateRangeItems.h"
#include "storage/UtilDateRange.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using K = TDateRangeKind;
using C = TDateCalc;

// A few numbers in full, many as "first..last (count)"; "none" when the number is no date.
std::string Summary(bool valid, const std::vector<int32_t>& numbers) {
    if (!valid) return numbers.empty() ? "none" : "none, but numbers";
    std::string text;
    if (numbers.size() <= 4) {
        for (const int32_t number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
        return text;
    }
    return std::to_string(numbers.front()) + ".." + std::to_string(numbers.back()) + " (" +
           std::to_string(numbers.size()) + ")";
}

TEST(DateRange, NumbersOfThePeriods) {
    const struct {
        K Kind;
        int32_t Number;
        int32_t Offset;
        C Calc;
        int32_t OffsetMonth;
        std::string Expected;
    } cases[] = {
        // Days: the rules, and the three readings of an offset.
        {K::drDay, 20240315, 0, C::dcNone, 1, "20240315"},
        {K::drDay, 20240315, 0, C::dcYearToDate, 1, "20240101..20240315 (75)"},
        {K::drDay, 20240315, 0, C::dcYear, 1, "20240101..20241231 (366)"},
        {K::drDay, 20240315, 0, C::dcEndOfYear, 1, "20241231"},
        {K::drDay, 20240315, 0, C::dcRolling, 1, "20230316..20240315 (366)"},
        {K::drDay, 20240315, 365, C::dcNone, 1, "20250315"},
        {K::drDay, 20240315, 60, C::dcNone, 1, "20240515"},
        {K::drDay, 20240315, 45, C::dcNone, 1, "20240429"},
        {K::drDay, 20240315, -730, C::dcNone, 1, "20220315"},
        {K::drDay, 20240315, 365, C::dcYearToDate, 1, "20250101..20250315 (74)"},
        {K::drDay, 20240315, 0, C::dcOffsetYear, 4, "20230401..20240331 (366)"},
        {K::drDay, 20240315, 0, C::dcOffsetYearToDate, 4, "20230401..20240315 (350)"},
        {K::drDay, 20240315, 0, C::dcEndOfOffsetYear, 4, "20240331"},
        {K::drDay, 20240415, 0, C::dcEndOfOffsetYear, 4, "20250331"},
        // Dates outside the calendar take its first and last day.
        {K::drDay, 19850601, 0, C::dcNone, 1, "19900101"},
        {K::drDay, 19891230, 0, C::dcYearToDate, 1, "19900101"},
        {K::drDay, 21050101, 0, C::dcNone, 1, "21000101"},
        {K::drDay, 20991230, 5, C::dcNone, 1, "21000101"},
        {K::drDay, 20240231, 0, C::dcNone, 1, "none"},
        {K::drDay, 20241301, 0, C::dcYear, 1, "none"},
        // Weeks keep the year rules of their own number wherever the shift takes them.
        {K::drWeek, 202411, 0, C::dcNone, 1, "202411"},
        {K::drWeek, 202411, 2, C::dcNone, 1, "202413"},
        {K::drWeek, 202452, 2, C::dcNone, 1, "202502"},
        {K::drWeek, 202452, 2, C::dcYear, 1, "202401..202452 (52)"},
        {K::drWeek, 202452, 2, C::dcEndOfYear, 1, "202452"},
        {K::drWeek, 202011, 0, C::dcYear, 1, "202001..202053 (53)"},
        {K::drWeek, 202411, 0, C::dcYearToDate, 1, "202401..202411 (11)"},
        {K::drWeek, 202411, 0, C::dcRolling, 1, "202311..202411 (53)"},
        {K::drWeek, 202411, 0, C::dcOffsetYear, 4, "202313..202413 (53)"},
        {K::drWeek, 202411, 0, C::dcEndOfOffsetYear, 4, "202413"},
        {K::drWeek, 202153, 0, C::dcNone, 1, "none"},
        {K::drWeek, 202400, 0, C::dcNone, 1, "none"},
        // A week shifted a century on walks only the calendar's weeks; the last repeats clamped.
        {K::drWeek, 202411, 5200, C::dcYearToDate, 1, "202401..209953 (3967)"},
        // Months.
        {K::drMonth, 202403, 0, C::dcRolling, 1, "202304..202403 (12)"},
        {K::drMonth, 202403, 0, C::dcYear, 1, "202401..202412 (12)"},
        {K::drMonth, 202403, 0, C::dcYearToDate, 1, "202401,202402,202403"},
        {K::drMonth, 202403, 0, C::dcEndOfYear, 1, "202412"},
        {K::drMonth, 202403, -3, C::dcNone, 1, "202312"},
        {K::drMonth, 202403, 0, C::dcOffsetYearToDate, 4, "202304..202403 (12)"},
        {K::drMonth, 202403, 0, C::dcEndOfOffsetYear, 10, "202409"},
        {K::drMonth, 202413, 0, C::dcNone, 1, "none"},
        // Quarters and half years: the offset-year rules only for offset years of whole quarters
        // (half years).
        {K::drQuarter, 20242, 0, C::dcOffsetYear, 4, "20242,20243,20244,20251"},
        {K::drQuarter, 20242, 0, C::dcOffsetYear, 3, "20242"},
        {K::drQuarter, 20242, 0, C::dcOffsetYearToDate, 10, "20234,20241,20242"},
        {K::drQuarter, 20242, 0, C::dcEndOfOffsetYear, 7, "20242"},
        {K::drQuarter, 20243, 0, C::dcYearToDate, 1, "20241,20242,20243"},
        {K::drQuarter, 20243, 0, C::dcRolling, 1, "20234,20241,20242,20243"},
        {K::drQuarter, 20243, 0, C::dcEndOfYear, 1, "20244"},
        {K::drQuarter, 20241, -1, C::dcNone, 1, "20234"},
        {K::drHalfYear, 20242, 0, C::dcEndOfYear, 1, "20242"},
        {K::drHalfYear, 20242, 0, C::dcYear, 1, "20241,20242"},
        {K::drHalfYear, 20241, 0, C::dcRolling, 1, "20232,20241"},
        {K::drHalfYear, 20241, 0, C::dcOffsetYear, 7, "20232,20241"},
        {K::drHalfYear, 20241, 0, C::dcOffsetYear, 4, "20241"},
        {K::drHalfYear, 20241, 3, C::dcNone, 1, "20252"},
        // Years and offset years take the shift and no rule.
        {K::drYear, 2024, -1, C::dcNone, 1, "2023"},
        {K::drYear, 2024, -1, C::dcYear, 1, "2023"},
        {K::drYear, 2024, -1, C::dcRolling, 1, "2023"},
        {K::drYear, 2024, -1, C::dcEndOfOffsetYear, 4, "2023"},
        {K::drOffsetYear, 2024, 1, C::dcYearToDate, 4, "2025"},
        {K::drYear, 1980, 0, C::dcNone, 1, "1990"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(entry.Kind)) + " " + std::to_string(entry.Number) + " " +
                     std::to_string(entry.Offset) + " " + std::to_string(static_cast<int>(entry.Calc)) + " " +
                     std::to_string(entry.OffsetMonth));
        std::vector<int32_t> numbers;
        const bool valid =
            DateRangeNumbers(entry.Kind, entry.Number, entry.Offset, entry.Calc, entry.OffsetMonth, numbers);
        EXPECT_EQ(Summary(valid, numbers), entry.Expected);
    }
}

// The planner's form: items of the database's calendar, each once in the order found, keys
// without an item left out, and an item of another dimension standing for itself.
TEST(DateRange, ItemsOfThePeriods) {
    test::TModelDatabase database("date_range_items");
    TDimensionList& dimensions = database.Dimensions();
    TDimension& region = database.AddDimension(u"Region");
    TItem& north = region.Items().NewItem(u"North");
    const auto item = [&](TDimension* dimension, int32_t number) {
        TItem* found = dimension->Items().FindItem(number);
        EXPECT_NE(found, nullptr) << number;
        return found;
    };
    const auto names = [](const TItemArray& items) {
        std::string text;
        for (const TItem* entry : items) text += (text.empty() ? "" : ",") + StrToUtf8(entry->Name());
        return text;
    };
    TItemArray result;
    // Two months whose rolling years overlap give each month of the overlap once, in the order
    // found; the region's item comes through as it is.
    DateCalcItems({item(dimensions.MonthDimension(), 202402), &north, item(dimensions.MonthDimension(), 202403)}, 0,
                  TDateCalc::dcRolling, 1, result);
    EXPECT_EQ(names(result),
              "2023-03,2023-04,2023-05,2023-06,2023-07,2023-08,2023-09,2023-10,2023-11,2023-12,2024-01,2024-02,"
              "North,2024-03");
    // The offset year starts in the offset month given (the database's, from the caller).
    DateCalcItems({item(dimensions.QuarterDimension(), 20242)}, 0, TDateCalc::dcOffsetYear, 4, result);
    EXPECT_EQ(names(result), "2024-2,2024-3,2024-4,2025-1");
    // Days before the calendar map to its first day when it has one.
    DateCalcItems({item(dimensions.DayDimension(), 19900105)}, -10, TDateCalc::dcNone, 1, result);
    EXPECT_EQ(names(result), "1990-01-01");
}

}  // namespace
}  // namespace molvex
